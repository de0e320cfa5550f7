// The music changes over the tune library, without an audio device: the
// playing flag, the record of changes, and tune files that are missing or
// do not parse (silence, no crash).
#include "platform/tune.h"

#include <gtest/gtest.h>

#include <string>

#include "temp_dir.h"
#include "tunelib/tunelib.h"

TEST(Tune, ChangeAndSilence) {
    TempDir dir;
    tune_playing = 0;
    int changes = tune_change_count;
    change_tune(dir.file("missing.pttune").c_str());
    EXPECT_EQ(tune_playing, 1);  // marked as playing even though nothing loaded
    EXPECT_EQ(tune_change_count, changes + 1);
    EXPECT_EQ(std::string(tune_change_path), dir.file("missing.pttune").substr(0, 63));

    std::string garbage = dir.write("bad.pttune", std::string("\x01\xff not a tune {{{ \n\n\0\0\0", 24));
    change_tune(garbage.c_str());
    EXPECT_EQ(tune_playing, 1);
    EXPECT_EQ(tunelib_tune_playing(), 0);  // nothing valid was started

    silence_tune();
    EXPECT_EQ(tune_playing, 0);
    EXPECT_STREQ(tune_change_path, "");
    silence_tune();  // silencing when nothing plays is harmless
    EXPECT_EQ(tune_playing, 0);
    EXPECT_EQ(tune_change_count, changes + 4);

    // An over-long path is kept cut to 63 bytes.
    std::string long_path(200, 'a');
    change_tune(long_path.c_str());
    EXPECT_EQ(std::string(tune_change_path), long_path.substr(0, 63));
    silence_tune();
}
