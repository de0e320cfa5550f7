// Goal item, exit ride, treasures.
#include "actors_world.h"

#include <cmath>

#include "stage/actors/goal.h"

using namespace actors_world;

namespace {

class Goal : public ActorsWorld {
  protected:
    // A goal hanging still in the air at (200, 100), awake, with the cat at an offset.
    int still_goal(double cat_dx, double cat_dy) {
        camera.x = 200;
        int s = spawn(EK_GOAL, 200, 100);
        spawn(EK_HAZARD, 20, 20);  // the goal is not the newest slot: the ride gets its own
        EnemySlot& e = enemies[s];
        e.vx = e.vy = 0.0;
        e.y = 100;
        player.x = 200 + cat_dx;
        player.y = 100 + cat_dy;
        return s;
    }
};

TEST_F(Goal, IsTakenWithTheCatCloserThan24OnBothAxes) {
    struct Case {
        double dx, dy;
        bool taken;
    };
    const Case cases[] = {
        {23.9, 23.9, true}, {-23.9, -23.9, true}, {24.0, 0.0, false}, {0.0, -24.0, false}, {23.9, 24.0, false},
    };
    for (const Case& k : cases) {
        SetUp();
        int s = still_goal(k.dx, k.dy);
        world_frame();
        EXPECT_EQ(enemies[s].kind < 0, k.taken) << k.dx << "," << k.dy;
        EXPECT_EQ(player.cleared == 1, k.taken);
    }
}

TEST_F(Goal, TakingItClearsTheStageFlashesAndLeavesTheExitRide) {
    int s = still_goal(10, 5);
    player.combo = 12;
    world_frame();
    EXPECT_EQ(enemies[s].kind, -1);
    EXPECT_EQ(player.cleared, 1);
    EXPECT_EQ(flash_alpha, 255);
    EXPECT_EQ(flash_dark, 0);
    EXPECT_EQ(sound_request[3], 1);
    EXPECT_EQ(sound_pan[3], 0);
    EXPECT_EQ(player.combo, 0);
    EXPECT_EQ(player.combo_shown, 12) << "a chain of 10 or more shows its banner";
    EXPECT_EQ(live_effects(EFFECT_BIG_SPARK), 16 + 1) << "the burst and the ride's first spark";
    int ride = slot_of_kind(EK_EXIT_RIDE);
    ASSERT_GE(ride, 0);
    EXPECT_DOUBLE_EQ(enemies[ride].x, 200.0);
    EXPECT_DOUBLE_EQ(enemies[ride].y, 100.0 - 12);
}

TEST_F(Goal, TakenGoalSharingItsSlotWithTheRideLeavesTheRideAlone) {
    camera.x = 200;
    int s = spawn(EK_GOAL, 200, 100);  // the newest slot: the ride will get it
    enemies[s].vy = 0.0;
    enemies[s].iwork[SHOT_TOUCHED] = 1;  // a shot touched it in this step
    enemies[s].timer = 3;                // a goal would show frame 1 now
    player.x = 205;
    player.y = 100;
    enemy_step(s, 0);
    ASSERT_EQ(enemies[s].kind, EK_EXIT_RIDE);
    EXPECT_DOUBLE_EQ(enemies[s].vy, 0.0) << "the goal's hop and gravity went to the taken item";
    EXPECT_EQ(enemies[s].frame, 0) << "the goal's frame went to the taken item";
    EXPECT_DOUBLE_EQ(enemies[s].y, 88.0);
    EXPECT_EQ(enemies[s].timer, 1) << "the goal's step adds nothing to the ride's own first step";
}

// The ride's own steps decide when it rises, whichever slot it was given. In
// the goal's own slot it has had just its first step by the end of the take
// frame; in a later slot update_enemies steps it once more in that frame.
TEST_F(Goal, ExitRideRisesAfterItsOwnThirtyStepsInAnySlot) {
    struct Case {
        const char* what;
        bool goal_newest;      // the ride is given the goal's own slot
        int timer_after_take;  // ride's timer at the end of the take frame
        int first_rising;      // frames after the take frame until vy < 0
    };
    const Case cases[] = {
        {"ride in the goal's slot", true, 1, 30},
        {"ride in a later slot, stepped twice", false, 2, 29},
    };
    for (const Case& k : cases) {
        SetUp();
        SCOPED_TRACE(k.what);
        camera.x = 200;
        int goal = spawn(EK_GOAL, 200, 100);
        if (!k.goal_newest) spawn(EK_HAZARD, 20, 20);
        enemies[goal].vy = 0.0;
        player.x = 205;
        player.y = 100;
        world_frame();
        ASSERT_EQ(player.cleared, 1);
        int ride = slot_of_kind(EK_EXIT_RIDE);
        ASSERT_GE(ride, 0);
        EXPECT_EQ(ride == goal, k.goal_newest);
        EXPECT_EQ(enemies[ride].timer, k.timer_after_take);
        int rising = -1;
        for (int f = 1; f <= 40 && rising < 0; ++f) {
            world_frame();
            if (enemies[ride].vy < 0) rising = f;
        }
        EXPECT_EQ(rising, k.first_rising);
    }
}

TEST_F(Goal, CatRidesAwayStillFor30StepsThenRisingAtPointTwoPerFrameSquared) {
    still_goal(0, 0);
    spawn(EK_HAZARD, 200, 300);
    player.in_control = 1;
    player.hit_points = 3;
    stage_frame_logic();
    ASSERT_EQ(player.cleared, 1);
    int ride = slot_of_kind(EK_EXIT_RIDE);
    ASSERT_GE(ride, 0);
    EnemySlot& r = enemies[ride];
    double home = r.y;
    int hazard = slot_of_kind(EK_HAZARD);
    for (int f = 0; f < 80; ++f) {
        // A hazard right on the cat: nothing hurts it any more.
        enemies[hazard].x = player.x;
        enemies[hazard].y = player.y;
        stage_frame_logic();
        int t = r.timer - 1;  // the timer of the step just run
        double vy = t < 30 ? 0.0 : -0.2 * (t - 29);
        ASSERT_NEAR(r.vy, vy, 1e-9) << "step " << t;
        if (t <= 30) {
            ASSERT_DOUBLE_EQ(r.y, home);
        }
        ASSERT_DOUBLE_EQ(player.x, r.x + 8);
        ASSERT_DOUBLE_EQ(player.y, r.y + 16);
    }
    EXPECT_LT(r.y, home - 100);
    EXPECT_EQ(player.hit_points, 3);
}

TEST_F(Goal, BouncesAtHalfItsLandingSpeedEachBounceLower) {
    camera.x = 200;
    int s = spawn(EK_GOAL, 200, 100);
    EnemySlot& e = enemies[s];
    double last_apex = 1e9, apex = e.y;
    int bounces = 0;
    for (int f = 0; f < 400; ++f) {
        double v = e.vy;
        world_frame();
        apex = std::min(apex, e.y);
        if (v > 0 && e.vy < 0) {
            ++bounces;
            ASSERT_NEAR(e.vy, -0.5 * v + 0.1, 1e-9);
            ASSERT_DOUBLE_EQ(e.y, FLOOR_TOP - 8);
            if (bounces > 1) {
                EXPECT_LT(FLOOR_TOP - apex, FLOOR_TOP - last_apex + 1e-9);
            }
            last_apex = apex;
            apex = e.y;
        }
    }
    EXPECT_GE(bounces, 3);
}

TEST_F(Goal, ShotMakesItHopButNeverDestroysIt) {
    int s = still_goal(100, 0);
    int shot = fire(SHOT_LARGE, 200, 100, 1);
    int body = shots[shot].trail_effect;
    world_frame();
    EXPECT_EQ(enemies[s].kind, EK_GOAL);
    EXPECT_EQ(enemies[s].dying, 0);
    EXPECT_DOUBLE_EQ(enemies[s].vy, -2.0);
    EXPECT_EQ(enemies[s].iwork[SHOT_TOUCHED], 0);
    EXPECT_EQ(effects[body].value, SHOT_MARKER) << "the shot flies on";
    EXPECT_EQ(score, 0);
}

TEST_F(Goal, TreasureFlagsArePerDifficultyAndOwnedOnesSkipThemselves) {
    // Taken on NORMAL.
    difficulty = DIFF_NORMAL;
    camera.x = 200;
    player.x = 200;
    player.y = 100;
    int s = spawn(EK_TREASURE_A, 205, 105);
    EXPECT_EQ(enemies[s].kind, -1);
    EXPECT_EQ(save_data.treasure[DIFF_NORMAL][0], 1);
    EXPECT_EQ(save_data.treasure[DIFF_EASY][0], 0);
    EXPECT_EQ(save_data.treasure[DIFF_HARD][0], 0);
    EXPECT_EQ(sound_request[0], 1);
    // Later, anywhere: gone at once on NORMAL, still there on EASY and HARD.
    player.x = 600;
    const int diffs[] = {DIFF_EASY, DIFF_NORMAL, DIFF_HARD};
    for (int d : diffs) {
        reset_enemies();
        difficulty = d;
        int t = spawn(EK_TREASURE_A, 300, 100);
        EXPECT_EQ(enemies[t].kind >= 0, d != DIFF_NORMAL) << d;
    }
}

TEST_F(Goal, EachFlaggedTreasureHasItsOwnFlagAndTreasureDHasNone) {
    camera.x = 200;
    player.x = 200;
    player.y = 100;
    difficulty = DIFF_HARD;
    for (int kind = EK_TREASURE_A; kind <= EK_TREASURE_D; ++kind) {
        clear_sound_requests();
        SaveData before = save_data;
        int s = spawn(kind, 200, 100);
        EXPECT_EQ(enemies[s].kind, -1) << kind;
        if (kind < EK_TREASURE_D) {
            EXPECT_EQ(save_data.treasure[DIFF_HARD][kind - EK_TREASURE_A], 1);
            EXPECT_EQ(sound_request[0], 1);
        } else {
            EXPECT_EQ(std::memcmp(&before, &save_data, sizeof save_data), 0);
            EXPECT_EQ(sound_request[0], 0);
        }
    }
    // Treasure D shows up and can be taken every time.
    clear_sound_requests();
    int again = spawn(EK_TREASURE_D, 300, 100);
    EXPECT_EQ(enemies[again].kind, EK_TREASURE_D);
}

TEST_F(Goal, TreasureUsesSolidBoxesFromItsThirdStepAndHopsWhenShot) {
    int s = spawn(EK_TREASURE_C, 300, 100);
    EnemySlot& e = enemies[s];
    EXPECT_EQ(e.collide_flags, COLLIDE_ONE_WAY);
    world_frame();
    world_frame();
    EXPECT_EQ(e.collide_flags, COLLIDE_ONE_WAY);
    world_frame();  // the step with timer 3
    EXPECT_EQ(e.collide_flags, COLLIDE_SOLID_BOXES | COLLIDE_ONE_WAY);
    fire(SHOT_SMALL, e.x, e.y, 1);
    world_frame();
    EXPECT_DOUBLE_EQ(e.vy, -2.0);
    EXPECT_EQ(e.kind, EK_TREASURE_C);
}

}  // namespace
