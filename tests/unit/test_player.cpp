// The cat's frame on a flat test floor: run friction and turning, landings,
// shots and the blast, the power level's end, the death and clear sequences'
// hand-overs. The fever rain is tested with the flyers it sends.
#include "data/stage_file.h"
#include "game/game.h"
#include "mode/fade.h"
#include "mode/mode_request.h"
#include "platform/input.h"
#include "platform/main_loop.h"
#include "platform/sound.h"
#include "platform/tune.h"
#include "stage/actors/enemy_pool.h"
#include "stage/camera.h"
#include "stage/collision.h"
#include "stage/effects.h"
#include "stage/flow.h"
#include "stage/player.h"
#include "stage/shots.h"

#include <gtest/gtest.h>

#include "actors_world.h"

#include <cstring>

namespace {

// A 60 x 15 map whose rows 10 to 14 are solid (the floor's top at y = 160),
// the cat standing on it at x 400 in control, two lives, the stage mode.
const actors_world::WorldShape CAT_FLOOR = {60, 15, 10, 5, 400.0, 150.0, 0, 400.0, 116.0, 1};

class Cat : public ::testing::Test {
  protected:
    void SetUp() override {
        actors_world::reset_world(CAT_FLOOR);
        player.lives = 2;
        player.in_control = 1;
        time_left = 4000;
        fade_closing = 0;
        fade_value = 0;
        game_mode = MODE_STAGE;
        mode_enter_pending = 0;
    }
    // One frame: input as the main loop counts it, then the cat alone and
    // the mode switch acting on what its sequences ask for.
    void frame(bool left = false, bool right = false, bool jump = false, bool shot = false, bool down = false) {
        count_held_buttons((left ? 1u : 0u) | (right ? 2u : 0u) | (down ? 8u : 0u) | (jump ? 16u : 0u) |
                           (shot ? 32u : 0u));
        clear_sound_requests();
        update_player();
        apply_mode_request();
    }
};

TEST_F(Cat, ReleasingFullSpeedStopsAfter25FramesAndTurningTakes15) {
    player.vx = 2.0;
    int frames = 0;
    while (player.vx != 0.0 && frames < 100) {
        frame();
        frames++;
    }
    EXPECT_EQ(frames, 25);

    player.vx = 2.0;
    frames = 0;
    while (player.vx > 0 && frames < 100) {
        frame(true);
        frames++;
    }
    // 0.14 per frame against the motion: 2.0 - 14 * 0.14 = 0.04, then the turn.
    EXPECT_EQ(frames, 15);
    EXPECT_EQ(player.facing, 0);
}

TEST_F(Cat, HardLandingIsAboveTwoPixelsPerFrame) {
    struct {
        double vy_at_contact;
        bool hard;
    } cases[] = {{2.5, true}, {2.0, false}};
    for (const auto& c : cases) {
        SetUp();
        // Falling, so that after gravity the contact speed is vy_at_contact.
        player.airborne = 1;
        player.vy = c.vy_at_contact - 0.1;
        player.y = 150 - c.vy_at_contact + 0.01;
        frame();
        EXPECT_EQ(player.airborne, 0);
        EXPECT_EQ(player.y, 150.0);
        EXPECT_EQ(sound_request[7] == 1, c.hard) << c.vy_at_contact;
        int dust = 0;
        for (const EffectSlot& e : effects) dust += e.kind == EFFECT_DUST;
        EXPECT_EQ(dust, c.hard ? 1 : 0);
    }
}

TEST_F(Cat, JumpThenAirJumpSpinsUntilLanding) {
    frame();
    frame(false, false, true);
    EXPECT_TRUE(sound_request[16]);
    EXPECT_EQ(player.jumps_left, 1);
    for (int i = 0; i < 5; i++) frame();
    frame(false, false, true);
    EXPECT_TRUE(sound_request[19]);
    EXPECT_EQ(player.jumps_left, 0);
    int guard = 0;
    while (player.airborne && guard++ < 300) {
        EXPECT_EQ(player.anim_state, ANIM_SPIN);
        EXPECT_GE(player.sprite_frame, 17);
        EXPECT_LE(player.sprite_frame, 22);
        frame();
    }
    EXPECT_EQ(player.anim_state, ANIM_STAND);
}

TEST_F(Cat, ShotLeavesFourFramesAfterThePressSizedByTheGauge) {
    player.gauge = 700;
    frame(false, false, false, true);
    EXPECT_EQ(player.shot_timer, 14);
    EXPECT_EQ(player.anim_state, ANIM_SHOOT);
    for (int i = 0; i < 3; i++) {
        frame(false, false, false, true);
        EXPECT_EQ(shots[0].kind, -1);
    }
    frame(false, false, false, true);  // fourth frame after the press
    EXPECT_TRUE(sound_request[10]);
    EXPECT_EQ(shots[0].kind, SHOT_MEDIUM);
    EXPECT_EQ(player.gauge, 0);
    // A second press while the shot lives does nothing.
    shot_count = 1;
    for (int i = 0; i < 10; i++) frame();
    frame(false, false, false, true);
    EXPECT_EQ(player.shot_timer, 0);
}

TEST_F(Cat, DownAndShotBlastsOnlyWhenPowered) {
    frame(false, false, false, true, true);
    EXPECT_EQ(player.shot_timer, 14);  // unpowered: a normal shot
    SetUp();
    player.power_level = 1;
    player.gauge = 1000;
    frame(false, false, false, true, true);
    EXPECT_EQ(player.shot_timer, 0);
    EXPECT_TRUE(sound_request[12]);
    EXPECT_EQ(shots[0].kind, SHOT_BLAST);
    EXPECT_EQ(player.gauge, 0);
}

TEST_F(Cat, PowerEndsWhenTheGaugeIsEmptyAndNoShotIsAlive) {
    player.power_level = 1;
    player.gauge = 8;
    frame();
    frame();
    EXPECT_EQ(player.gauge, 0);
    EXPECT_EQ(player.power_level, 1);
    shot_count = 1;
    frame();
    EXPECT_EQ(player.power_level, 1);
    shot_count = 0;
    frame();
    EXPECT_EQ(player.power_level, 0);
}

TEST_F(Cat, DeathSequenceRestartsWithALifeLessOrGoesToTheTitle) {
    score = 500;
    stage_start_score = 300;
    player.hit_points = 0;
    frame();
    EXPECT_EQ(player.dying, 1);
    EXPECT_TRUE(sound_request[2]);
    EXPECT_EQ(sound_pan[2], 0);
    EXPECT_STREQ(tune_change_path, "data/5.pttune");
    EXPECT_DOUBLE_EQ(player.vx, -1.4);  // facing right: thrown left
    const double y0 = player.y;
    for (int i = 0; i < 10; i++) frame();
    EXPECT_EQ(player.y, y0);  // frozen for 11 frames
    frame();
    EXPECT_LT(player.y, y0);
    while (player.sequence_timer < 180) frame();
    EXPECT_EQ(fade_closing, 1);
    EXPECT_EQ(fade_kind, FADE_FULL);
    fade_value = FADE_END;
    frame();
    EXPECT_EQ(player.lives, 1);
    EXPECT_EQ(mode_enter_pending, 1);
    EXPECT_EQ(score, 300);
    EXPECT_EQ(game_mode, MODE_STAGE);

    player.lives = 0;
    mode_enter_pending = 0;
    frame();
    EXPECT_EQ(game_mode, MODE_TITLE);
    EXPECT_EQ(mode_enter_pending, 1);
}

TEST_F(Cat, ClearSequenceHandsOverToTheNextStageOrTheEnding) {
    for (int index : {0, 2}) {
        SetUp();
        stage_index = index;
        player.cleared = 1;
        frame(true, false, true);
        EXPECT_STREQ(tune_change_path, "data/4.pttune");
        EXPECT_EQ(player.sprite_frame, 11);
        EXPECT_EQ(player.facing, 0);
        const double x0 = player.x;
        while (player.sequence_timer < 180) frame(true);
        EXPECT_EQ(player.x, x0);  // no input, no physics
        EXPECT_EQ(fade_closing, 1);
        EXPECT_EQ(fade_kind, FADE_BARS);
        EXPECT_EQ(mode_enter_pending, 0);
        fade_value = FADE_END;
        frame();
        EXPECT_EQ(mode_enter_pending, 1);
        EXPECT_EQ(stage_index, index + 1);
        EXPECT_EQ(game_mode, index == 2 ? MODE_ENDING : MODE_STAGE);
    }
}

}  // namespace
