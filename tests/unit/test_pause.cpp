// The pause's rules: only stage play pauses, a pause asked for waits until
// the stage has run its entry step, a pause key ends it, a lost focus never
// does, and a request made as the game leaves stage play is dropped.
#include "game/pause.h"

#include <gtest/gtest.h>

#include "mode/mode_request.h"
#include "platform/main_loop.h"

namespace {

void in_mode(GameMode mode, int entering) {
    game_mode = mode;
    mode_enter_pending = entering;
}

}  // namespace

TEST(Pause, OnlyStagePlayPausesAndOnlyAKeyResumes) {
    in_mode(MODE_TITLE, 0);
    pause_key_pressed();
    focus_lost();
    EXPECT_EQ(update_pause(), 0);

    // Asked for as the stage is about to start: it waits for the entry step.
    in_mode(MODE_STAGE, 1);
    pause_key_pressed();
    EXPECT_EQ(update_pause(), 0);
    mode_enter_pending = 0;
    EXPECT_EQ(update_pause(), 1);
    EXPECT_EQ(update_pause(), 1);  // stays paused pass after pass

    focus_lost();  // a lost focus while paused changes nothing
    EXPECT_EQ(update_pause(), 1);
    pause_key_pressed();
    EXPECT_EQ(update_pause(), 0);

    focus_lost();
    EXPECT_EQ(update_pause(), 1);
    pause_key_pressed();
    EXPECT_EQ(update_pause(), 0);

    // Asked for in the stage's last frame, but the game moved on: dropped.
    pause_key_pressed();
    in_mode(MODE_ENDING, 1);
    EXPECT_EQ(update_pause(), 0);
    in_mode(MODE_STAGE, 0);
    EXPECT_EQ(update_pause(), 0);
}
