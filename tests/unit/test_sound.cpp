// The pan rule and the request table (without an audio device: playing is
// a silent no-op, requests are still recorded and cleared).
#include "platform/sound.h"

#include <gtest/gtest.h>

TEST(Sound, PanVolumes) {
    struct Case {
        int pan, left, right;
    };
    // clang-format off
    const Case cases[] = {
        {0, 255, 255},   {80, 175, 255},  {255, 0, 255}, {256, 0, 255},   {300, 0, 211},
        {511, 0, 0},     {600, 0, 0},     {-300, 211, 0}, {-80, 255, 175}, {-511, 0, 0},
        {100000, 0, 0},  {-2147483647, 0, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        int l = -1, r = -1;
        pan_volumes(c.pan, &l, &r);
        EXPECT_EQ(l, c.left) << "pan " << c.pan;
        EXPECT_EQ(r, c.right) << "pan " << c.pan;
    }
}

TEST(Sound, RequestsKeepTheLastPanAndTruncate) {
    clear_sound_requests();
    request_sound(5, -3);
    EXPECT_EQ(sound_request[5], 1);
    EXPECT_EQ(sound_pan[5], -1);  // -3 / 2 truncates toward zero
    for (int i = 0; i < 10; i++) request_sound(16, 100 * i);
    EXPECT_EQ(sound_pan[16], 450);
    // Ids outside the table are ignored, not written past it.
    request_sound(32, 8);
    request_sound(-1, 8);
    int marked = 0;
    for (int i = 0; i < SOUND_REQUESTS; i++) marked += sound_request[i];
    EXPECT_EQ(marked, 2);
    // No audio: flushing plays nothing and keeps the table; the next frame clears the flags only.
    flush_sound_requests();
    clear_sound_requests();
    EXPECT_EQ(sound_request[5], 0);
    EXPECT_EQ(sound_request[16], 0);
    EXPECT_EQ(sound_pan[16], 450);
}

TEST(Sound, MissingFileLeavesTheSlotEmpty) {
    load_sound(3, "no/such/file.wav");
    EXPECT_EQ(sound_loaded[3], 0);
    EXPECT_EQ(sound_chunk[3], nullptr);
    load_sound(300, "no/such/file.wav");  // beyond the slots: nothing happens
    play_sound_panned(3, 0);
    play_sound_panned(-4, 0);
}
