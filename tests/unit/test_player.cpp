// The cat's frame on a flat test floor: run friction and turning, landings,
// shots and the blast, the power level's end and the fever rain, the death
// and clear sequences' hand-overs.
#include "data/stage_file.h"
#include "game/game.h"
#include "platform/input.h"
#include "platform/main_loop.h"
#include "platform/sound.h"
#include "platform/tune.h"
#include "stage/actors/enemy_pool.h"
#include "stage/camera.h"
#include "stage/collision.h"
#include "stage/effects.h"
#include "stage/fade.h"
#include "stage/flow.h"
#include "stage/mode_request.h"
#include "stage/player.h"
#include "stage/shots.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class Cat : public ::testing::Test {
protected:
    void SetUp() override {
        std::memset(&current_stage, 0, sizeof current_stage);
        current_stage.width = 60;
        current_stage.height = 15;
        for (int r = 10; r < 15; r++)
            for (int c = 0; c < 60; c++) current_stage.tiles[r * 60 + c] = 128;
        clear_solid_boxes();
        reset_shots();
        shot_count = 0;
        reset_effects();
        reset_enemies();
        for (int b = 0; b < BUTTON_COUNT; b++) button_hold[b] = -1;
        std::memset(&player, 0, sizeof player);
        player.x = 400;
        player.y = 150;  // standing on the floor
        player.width = 14;
        player.height = 20;
        player.facing = 1;
        player.hit_points = 3;
        player.lives = 2;
        player.in_control = 1;
        camera.x = 400;
        camera.y = 116;
        time_left = 4000;
        score = 0;
        stage_start_score = 0;
        fade_closing = 0;
        fade_value = 0;
        game_mode = MODE_STAGE;
        mode_enter_pending = 0;
        clear_sound_requests();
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

TEST_F(Cat, FeverRainsAFlyerEvery24GaugePointsAbove1280) {
    player.power_level = 2;
    player.gauge = 1920;
    int frames_with_spawn = 0, first = -1;
    for (int i = 0; i < 200; i++) {
        int before = 0, after = 0;
        for (const EnemySlot& e : enemies) before += e.kind == EK_FEVER_FLYER;
        frame();
        for (const EnemySlot& e : enemies) after += e.kind == EK_FEVER_FLYER;
        if (after > before) {
            frames_with_spawn++;
            if (first < 0) first = i;
            EXPECT_EQ((player.gauge / 4) % 6, 0);
            EXPECT_GE(player.gauge, 1280);
        }
    }
    // 1916, 1912, ... : the first drained value whose quarter is a multiple
    // of 6 is 1896, in the sixth frame; then 1872, ..., 1296.
    EXPECT_EQ(first, 5);
    EXPECT_EQ(frames_with_spawn, 26);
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
