// The opening's 108-frame sequence, its silencing of the music, late frames,
// and its pictures read back off-screen.
#include "screens/opening.h"

#include <gtest/gtest.h>

#include <vector>

#include "data/content.h"
#include "game/game.h"
#include "mode/mode_request.h"
#include "offscreen_rig.h"
#include "platform/draw.h"
#include "platform/main_loop.h"
#include "platform/tune.h"

namespace {

struct Step {
    int phase, level;
};

// Runs the opening from its entry with late_frame fixed; returns the state
// after each frame, until the frame that hands over to the title.
std::vector<Step> run_opening(int late) {
    game_mode = MODE_OPENING;
    mode_enter_pending = 1;
    late_frame = late;
    std::vector<Step> steps;
    while (game_mode == MODE_OPENING && steps.size() < 1000) {
        opening_frame();
        apply_mode_request();
        steps.push_back(Step{opening_phase, opening_level});
    }
    late_frame = 0;
    return steps;
}

}  // namespace

TEST(Opening, SequenceTakes108FramesAndSilencesTheTune) {
    tune_playing = 1;  // a tune left over from the ending
    std::vector<Step> s = run_opening(1);
    EXPECT_EQ(tune_playing, 0);
    ASSERT_EQ(s.size(), 108u);
    EXPECT_EQ(game_mode, MODE_TITLE);
    EXPECT_EQ(mode_enter_pending, 1);
    // Frame numbers from 1 (the entry frame): (frame, phase, level).
    // clang-format off
    const int table[][3] = {
        {1, 0, 0},    {15, 0, 0},   {16, 0, 16},  {30, 0, 240}, {31, 1, 0},  {32, 1, 16},
        {46, 1, 240}, {47, 2, 0},   {92, 2, 0},   {93, 2, 16},  {107, 2, 240}, {108, 2, 255},
    };
    // clang-format on
    for (auto& t : table) {
        EXPECT_EQ(s[t[0] - 1].phase, t[1]) << "frame " << t[0];
        EXPECT_EQ(s[t[0] - 1].level, t[2]) << "frame " << t[0];
    }
    // Drawn frames run the same sequence.
    ASSERT_TRUE(offscreen_ready());
    std::vector<Step> drawn = run_opening(0);
    ASSERT_EQ(drawn.size(), s.size());
    for (size_t i = 0; i < s.size(); i++) {
        EXPECT_EQ(drawn[i].phase, s[i].phase);
        EXPECT_EQ(drawn[i].level, s[i].level);
    }
}

TEST(Opening, PicturesOfTheWhiteInTheLogoAndTheFadeOut) {
    ASSERT_TRUE(offscreen_ready());
    // A 128 x 42 logo: red, its top-left pixel keyed out.
    std::vector<uint8_t> px(128 * 42, 1);
    px[0] = 0;
    load_test_texture(TEX_VESTRIL, 128, 42, {0, 0xFF0000}, px, COLOR_KEY);
    game_mode = MODE_OPENING;
    mode_enter_pending = 1;
    late_frame = 0;
    std::vector<Picture> frames;
    for (int f = 1; f <= 107; f++) {
        opening_frame();
        frames.push_back(read_picture());
    }
    auto at = [&](int frame, int x, int y) { return frames[frame - 1].at(x, y); };
    EXPECT_EQ(at(10, 160, 120), 0x000000u);  // black
    EXPECT_EQ(at(20, 0, 0), 0x505050u);      // grey 80
    EXPECT_EQ(at(30, 319, 239), 0xF0F0F0u);  // grey 240
    EXPECT_EQ(at(31, 160, 120), 0xFFFFFFu);  // white, logo at alpha 0
    uint32_t half = at(39, 160, 120);        // logo at alpha 128 over white
    EXPECT_EQ(half >> 16, 0xFFu);
    EXPECT_NEAR((int)(half >> 8 & 0xff), 127, 1);
    EXPECT_EQ(at(60, 160, 120), 0xFF0000u);  // the logo, centred
    EXPECT_EQ(at(60, 96, 99), 0xFFFFFFu);    // its keyed corner
    EXPECT_EQ(at(60, 96, 100), 0xFF0000u);
    EXPECT_EQ(at(60, 95, 120), 0xFFFFFFu);   // left of it
    EXPECT_EQ(at(60, 224, 120), 0xFFFFFFu);  // right of it (x 96..223)
    EXPECT_EQ(at(60, 160, 141), 0xFFFFFFu);  // below it (y 99..140)
    uint32_t dim = at(100, 0, 0);            // black at alpha 128 over white
    EXPECT_NEAR((int)(dim & 0xff), 127, 1);
}

TEST(Opening, LateFramesDrawNothing) {
    ASSERT_TRUE(offscreen_ready());
    set_texturing(0);
    set_color(0, 0, 255, 255);
    fill_rect(0, 0, 320, 240);
    game_mode = MODE_OPENING;
    mode_enter_pending = 1;
    late_frame = 1;
    for (int f = 0; f < 40; f++) opening_frame();
    late_frame = 0;
    EXPECT_EQ(read_picture().at(160, 120), 0x0000FFu);  // the old picture stays
    EXPECT_EQ(opening_phase, 1);
}
