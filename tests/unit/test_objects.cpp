// Springs, lift, hard and bonus blocks, hazard.
#include "actors_world.h"

#include <cmath>

#include "stage/actors/objects.h"

using namespace actors_world;

namespace {

// Gives each test the world that ActorsWorld sets up. The pools and counters the tests read are
// globals, so a test that loops over several cases calls SetUp() itself before each one, because
// the framework runs it once per test and not once per case.
class Objects : public ActorsWorld {};

// One touch drives the whole bounce: frame 1 lasts a single step, frames 2 to 5 last two steps
// each, and the tenth step is back at rest on frame 0. The touch bits must be cleared by every
// step, or the bounce would start again.
TEST_F(Objects, SpringBouncePlaysFramesOneToFiveWithOneSound) {
    int s = spawn(EK_SPRING, 200, FLOOR_TOP - 6);
    EnemySlot& e = enemies[s];
    EXPECT_EQ(e.frame, 0);
    e.iwork[TOUCH_BITS] = TOUCHED_VERTICAL;
    const int frames[] = {1, 2, 2, 3, 3, 4, 4, 5, 5, 0, 0};
    int sounds = 0;
    for (int expected : frames) {
        // Clearing before each step makes the sum count the steps that asked for the sound, not a
        // request left standing from an earlier step.
        clear_sound_requests();
        EnemyStepContext c = contact(s, 0, 0);
        step_spring(e, c);
        EXPECT_EQ(e.frame, expected);
        EXPECT_EQ(e.iwork[TOUCH_BITS], 0);
        sounds += sound_request[18];
    }
    EXPECT_EQ(sounds, 1);
}

TEST_F(Objects, SpringTouchedFromTheSideDoesNotBounceAndANewTouchRestarts) {
    int s = spawn(EK_SPRING, 200, FLOOR_TOP - 6);
    EnemySlot& e = enemies[s];
    e.iwork[TOUCH_BITS] = TOUCHED_SIDE;
    EnemyStepContext c = contact(s, 0, 0);
    step_spring(e, c);
    EXPECT_EQ(e.frame, 0);
    EXPECT_EQ(sound_request[18], 0);
    // The touch is set for the first pass only, so the five steps show frames 1, 2, 2, 3, 3.
    for (int i = 0; i < 5; ++i) {
        if (i == 0) e.iwork[TOUCH_BITS] = TOUCHED_VERTICAL;
        step_spring(e, c);
    }
    EXPECT_EQ(e.frame, 3);
    clear_sound_requests();
    // The vertical bit decides even with the side bit beside it, and it restarts a bounce that is
    // still at frame 3.
    e.iwork[TOUCH_BITS] = TOUCHED_VERTICAL | TOUCHED_SIDE;
    step_spring(e, c);
    EXPECT_EQ(e.frame, 1);
    EXPECT_EQ(sound_request[18], 1);
}

TEST_F(Objects, CatLandingOnASpringIsThrownUp) {
    struct Case {
        int kind;
        double vy;
    };
    const Case cases[] = {{EK_SPRING, -3.0}, {EK_HIGH_SPRING, -6.0}};
    for (const Case& k : cases) {
        SetUp();
        int s = spawn(k.kind, 200, FLOOR_TOP - 6);
        player.x = 200;
        player.y = 110;
        player.in_control = 1;
        int landed = -1;
        // Stops at the first upward speed, so the values below are those of the landing frame
        // itself. The limit of 60 frames leaves landed at -1 if the cat never bounces.
        for (int f = 0; f < 60 && landed < 0; ++f) {
            stage_frame_logic();
            if (player.vy < 0) landed = f;
        }
        SCOPED_TRACE(k.kind);
        ASSERT_GE(landed, 0);
        EXPECT_DOUBLE_EQ(player.vy, k.vy);
        EXPECT_DOUBLE_EQ(player.y, FLOOR_TOP - 12 - 10);  // on the spring's top
        EXPECT_EQ(enemies[s].frame, 0) << "the spring sees the touch in its next step";
        stage_frame_logic();
        EXPECT_EQ(enemies[s].frame, 1);
        EXPECT_EQ(sound_request[18], 1);
    }
}

// The height is centre + 64 * cos(timer * 0.02). Placed at 400 the lift starts at timer 100, so y
// = 400 + 64 * cos(2.0), about 373.4, and the timer has already moved on to 101 for the next
// frame. The lift sets y directly, which is why vy stays 0.
TEST_F(Objects, LiftTakesItsPhaseFromItsPlacedHeight) {
    int s = spawn(EK_LIFT, 200, 400);
    EnemySlot& e = enemies[s];
    EXPECT_DOUBLE_EQ(e.dwork[LIFT_CENTRE], 400.0);
    EXPECT_DOUBLE_EQ(e.y, 400.0 + 64 * std::cos(2.0));
    EXPECT_NEAR(e.y, 373.4, 0.05);
    EXPECT_EQ(e.timer, 101);
    world_frame();
    EXPECT_DOUBLE_EQ(e.y, 400.0 + 64 * std::cos(101 * 0.02));
    EXPECT_DOUBLE_EQ(e.vy, 0.0);
}

TEST_F(Objects, WalkerOnALiftTakesTheLiftsMotionAsItsSpeed) {
    // Without the floor row the lift is the only thing that can carry the walker at this height.
    for (int c = 0; c < MAP_W; ++c) set_tile(c, FLOOR_ROW, 0);
    camera.x = 200;
    int lift = spawn(EK_LIFT, 200, 100);
    // 8 and 24 are the distances from the lift's and the walker's centres to the faces that meet;
    // the extra 2 starts the walker just above the lift, so it has to land first.
    int w = spawn(EK_WALKER, 200, enemies[lift].y - 8 - 24 - 2);
    enemies[w].vx = 0.0;
    int riding = 0;
    for (int f = 0; f < 300; ++f) {
        world_frame();
        const SolidBox& box = solid_boxes[0];  // the lift as it stood at the end of the last frame
        if (enemies[w].y == box.y - 8 - 24) {
            ++riding;
            ASSERT_NEAR(enemies[w].vy, (box.y - box.prev_y) + 0.14, 1e-9) << "frame " << f;
        }
    }
    // The speed check runs only in frames where the walker stands exactly on the box, so this
    // count keeps the test from passing with hardly a check made.
    EXPECT_GT(riding, 150);
    EXPECT_EQ(enemies[lift].kind, EK_LIFT);
}

// One case of two volleys, each given its own world frame; -1 leaves a place in a volley empty.
struct BlockHits {
    const char* what;
    int first[2];   // shots (kind, or -1) in the first step
    int second[2];  // shots in a later step
    bool destroyed;
};

// Damage does not add up over steps: a block that survives a volley has its hp at 2 again, so a
// small shot now and another later never break it, while both together do.
TEST_F(Objects, HardBlocksBreakOnlyByTwoPointsInOneStep) {
    const BlockHits cases[] = {
        {"two small shots in different steps", {SHOT_SMALL, -1}, {SHOT_SMALL, -1}, false},
        {"medium then small", {SHOT_MEDIUM, -1}, {SHOT_SMALL, -1}, false},
        {"one large shot", {SHOT_LARGE, -1}, {-1, -1}, true},
        {"two small shots in the same step", {SHOT_SMALL, SHOT_SMALL}, {-1, -1}, true},
    };
    const int kinds[] = {EK_BLOCK_A, EK_BLOCK_B, EK_BONUS_BLOCK};
    for (int kind : kinds)
        for (const BlockHits& k : cases) {
            SetUp();
            int s = spawn(kind, 200, FLOOR_TOP - 24);
            EnemySlot& e = enemies[s];
            const int* volleys[2] = {k.first, k.second};
            int bodies_left = 0, shots_fired = 0;
            for (const int* volley : volleys) {
                // Removes the first volley's shots, which would otherwise still be there to hit
                // the block in the second step.
                reset_shots();
                int bodies[2] = {-1, -1};
                for (int i = 0; i < 2; ++i)
                    if (volley[i] >= 0) {
                        // Keeps the index of the effect that belongs to the shot, so that the loop
                        // after the frame can tell by its marker whether the shot is still there.
                        bodies[i] = shots[fire(volley[i], 200 + 4 * i, FLOOR_TOP - 24, 1)].trail_effect;
                        ++shots_fired;
                    }
                world_frame();
                for (int b : bodies)
                    if (b >= 0 && effects[b].value == SHOT_MARKER) ++bodies_left;
            }
            SCOPED_TRACE(k.what);
            SCOPED_TRACE(kind);
            EXPECT_EQ(e.dying == 1, k.destroyed);
            EXPECT_EQ(score, k.destroyed ? 400 : 0);
            EXPECT_EQ(bodies_left, shots_fired) << "shots pass through blocks";
            EXPECT_EQ(live_effects(EFFECT_HIT_SPARK), 0);
            if (!k.destroyed) {
                EXPECT_EQ(e.hp, 2);
            } else {
                // The box is looked for one frame after the kill, not in the frame of the kill
                // itself.
                world_frame();
                EXPECT_EQ(solid_box_count, 0) << "its box is gone once it tumbles";
            }
        }
}

// The threshold is compared with the score before the block's own 400 points: 49999 ends at 50399
// and still gives nothing. An owned treasure is not given again, yet the eight big sparks appear
// all the same, since they depend on the score alone.
TEST_F(Objects, BonusBlockGivesTreasureBFromFiftyThousandPoints) {
    struct Case {
        int score;
        int owned;
        int treasures;
    };
    const Case cases[] = {{49999, 0, 0}, {50000, 0, 1}, {50000, 1, 0}, {123456, 0, 1}};
    for (const Case& k : cases) {
        SetUp();
        difficulty = DIFF_NORMAL;
        save_data.treasure[DIFF_NORMAL][1] = k.owned;
        score = k.score;
        int s = spawn(EK_BONUS_BLOCK, 200, FLOOR_TOP - 24);
        enemies[s].timer = 5;
        fire(SHOT_LARGE, 200, FLOOR_TOP - 24, 1);
        enemy_step(s, 0);
        SCOPED_TRACE(k.score);
        EXPECT_EQ(enemies[s].dying, 1);
        EXPECT_EQ(live_enemies(EK_TREASURE_B), k.treasures);
        EXPECT_EQ(live_effects(EFFECT_BIG_SPARK), k.score >= 50000 ? 8 : 0);
        EXPECT_EQ(score, k.score + 400);
    }
}

TEST_F(Objects, PlainBlocksNeverGiveATreasure) {
    // Well above the 50000 a bonus block asks for, so the missing treasure can only be due to the
    // block's kind.
    score = 90000;
    int s = spawn(EK_BLOCK_A, 200, FLOOR_TOP - 24);
    enemies[s].timer = 5;
    fire(SHOT_LARGE, 200, FLOOR_TOP - 24, 1);
    enemy_step(s, 0);
    EXPECT_EQ(enemies[s].dying, 1);
    EXPECT_EQ(live_enemies(EK_TREASURE_B), 0);
}

TEST_F(Objects, HazardStaysPutHurtsOnTouchAndIgnoresShots) {
    camera.x = 200;
    player.x = 200;
    player.y = 100;
    int s = spawn(EK_HAZARD, 205, 100);
    fire(SHOT_LARGE, 205, 100, 1);
    world_frame();
    EXPECT_EQ(player.hit_points, 2);
    EXPECT_EQ(player.invincible_timer, 90);
    // Ten more frames give a late death or a drift time to show before the checks below.
    for (int f = 0; f < 10; ++f) world_frame();
    EXPECT_EQ(enemies[s].kind, EK_HAZARD);
    EXPECT_EQ(enemies[s].dying, 0);
    EXPECT_DOUBLE_EQ(enemies[s].x, 205.0);
    EXPECT_DOUBLE_EQ(enemies[s].y, 100.0);
    EXPECT_EQ(score, 0);
}

}  // namespace
