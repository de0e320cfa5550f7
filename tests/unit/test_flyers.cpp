// Fever flyer, bobbers, chaser.
#include "actors_world.h"

#include <cmath>
#include <vector>

#include "stage/actors/flyers.h"

using namespace actors_world;

namespace {

class Flyers : public ActorsWorld {};

// The generator's next draw, without drawing.
int peek_random() {
    uint32_t s = random_state * 22695477u + 1u;
    return (int)((s >> 16) & 0x7fff);
}

TEST_F(Flyers, FeverFlyerShowsUpWithARandomPhaseASoundAndSmoke) {
    int r = peek_random();
    int s = spawn(EK_FEVER_FLYER, 300, 60);
    EXPECT_EQ(enemies[s].active, 1);
    EXPECT_EQ(enemies[s].timer, r % 24 + 1);
    EXPECT_EQ(sound_request[13], 1);
    EXPECT_EQ(live_effects(EFFECT_SMOKE), 8);
}

struct ChaseCase {
    const char* what;
    int power_level;
    double cat_dx, cat_dy;  // cat relative to the flyer
    double dvx, dvy;        // expected change of velocity in one step
    int facing;
};

TEST_F(Flyers, FeverFlyerHomesDuringFeverAndFleesOtherwise) {
    const ChaseCase cases[] = {
        {"fever: towards the cat", 2, 50, 30, 0.01, 0.01, 1},
        {"fever, cat up-left", 2, -50, -30, -0.01, -0.01, 0},
        {"no power: away", 0, 50, 30, -0.04, -0.04, 0},
        {"powered without fever: away", 1, -50, 30, 0.04, -0.04, 1},
        {"cat level: no vertical change", 0, 50, 0, -0.04, 0.0, 0},
        {"cat exactly above, fever: faces left", 2, 0, -30, 0.0, -0.01, 0},
        {"cat exactly above, fleeing: faces left", 0, 0, -30, 0.0, 0.04, 0},
    };
    for (const ChaseCase& k : cases) {
        SetUp();
        int s = spawn(EK_FEVER_FLYER, 300, 100);
        EnemySlot& e = enemies[s];
        e.vx = 0.5;
        e.vy = -0.5;
        player.power_level = k.power_level;
        player.x = e.x + k.cat_dx;
        player.y = e.y + k.cat_dy;
        EnemyStepContext c = contact(s, 0, 0);
        step_fever_flyer(e, c);
        SCOPED_TRACE(k.what);
        EXPECT_NEAR(e.vx, 0.5 + k.dvx, 1e-12);
        EXPECT_NEAR(e.vy, -0.5 + k.dvy, 1e-12);
        EXPECT_EQ(e.facing, k.facing);
    }
}

TEST_F(Flyers, FeverFlyerNeverExceedsTwoPerAxis) {
    int s = spawn(EK_FEVER_FLYER, 300, 100);
    EnemySlot& e = enemies[s];
    player.x = 100;  // up-left: it flees down-right
    player.y = 20;
    camera.x = 300;
    camera.y = 100;
    for (int f = 0; f < 200; ++f) {
        e.x = 300;  // held in its window
        e.y = 100;
        EnemyStepContext c = contact(s, 0, 0);
        step_fever_flyer(e, c);
        ASSERT_LE(std::fabs(e.vx), 2.0);
        ASSERT_LE(std::fabs(e.vy), 2.0);
    }
    EXPECT_DOUBLE_EQ(e.vx, 2.0);
    EXPECT_DOUBLE_EQ(e.vy, 2.0);
}

TEST_F(Flyers, FeverFlyerIsFreedOutsideItsWindow) {
    struct Case {
        double dx, dy;
        bool kept;
    };
    const Case cases[] = {
        {180.0, 0, true}, {180.5, 0, false},  {-180.5, 0, false},
        {0, 140.0, true}, {0, -140.5, false}, {0, 140.5, false},
    };
    for (const Case& k : cases) {
        SetUp();
        int s = spawn(EK_FEVER_FLYER, camera.x, camera.y);
        EnemySlot& e = enemies[s];
        e.x = camera.x + k.dx;
        e.y = camera.y + k.dy;
        EnemyStepContext c = contact(s, 0, 0);
        step_fever_flyer(e, c);
        EXPECT_EQ(e.kind >= 0, k.kept) << k.dx << "," << k.dy;
    }
}

TEST_F(Flyers, BobberAtXZeroStartsAtItsCentreGoingDown) {
    camera.x = 100;  // within 192 px: it wakes in its first step
    int s = spawn(EK_BOBBER, 0, 100);
    EnemySlot& e = enemies[s];
    EXPECT_DOUBLE_EQ(e.dwork[BOBBER_CENTRE], 100.0);
    EXPECT_DOUBLE_EQ(e.y, 100.0);
    world_frame();
    EXPECT_DOUBLE_EQ(e.y, 100.0 + 16 * std::sin(1 * 0.04));
    for (int f = 0; f < 40; ++f) world_frame();
    EXPECT_DOUBLE_EQ(e.y, 100.0 + 16 * std::sin(41 * 0.04));
    EXPECT_GT(e.y, 110.0);
}

TEST_F(Flyers, WideBobberSwingsFromItsPhaseAndHangsStillWhileAsleep) {
    int s = spawn(EK_WIDE_BOBBER, 600, 80);  // 280 px from the camera: asleep
    EnemySlot& e = enemies[s];
    EXPECT_EQ(e.timer, 601);
    for (int f = 0; f < 5; ++f) world_frame();
    EXPECT_DOUBLE_EQ(e.y, 80.0);
    camera.x = 500;
    world_frame();  // wakes and jumps to the sine's current value at once
    EXPECT_EQ(e.active, 1);
    EXPECT_DOUBLE_EQ(e.y, 80.0 + 64 * std::sin(606 * 0.024));
    world_frame();
    EXPECT_DOUBLE_EQ(e.y, 80.0 + 64 * std::sin(607 * 0.024));
}

TEST_F(Flyers, ChaserPressingAgainstAWallNeverPassesIt) {
    for (int r = 0; r < FLOOR_ROW; ++r) set_tile(20, r, 128);  // a wall at x 320..336
    camera.x = 300;
    player.x = 400;  // beyond the wall
    player.y = 100;
    int s = spawn(EK_CHASER, 290, 100);
    EnemySlot& e = enemies[s];
    int stopped_steps = 0;
    for (int f = 0; f < 400; ++f) {
        world_frame();
        ASSERT_LE(e.x + 14, 320.0) << "frame " << f;
        if (e.x + 14 == 320.0 && e.vx == 0.0) ++stopped_steps;
        ASSERT_LE(e.vx, 2.0);
    }
    EXPECT_GT(stopped_steps, 100);
}

TEST_F(Flyers, ChaserTakesTheContactVelocityOnlyOnTheTouchedAxis) {
    int s = spawn(EK_CHASER, 300, 100);
    EnemySlot& e = enemies[s];
    e.active = 1;
    e.vx = 1.0;
    e.vy = 1.0;
    player.x = 400;
    player.y = 200;
    EnemyStepContext c = contact(s, 0, 1, 0.0, -1.5);  // landed on a rising box
    step_chaser(e, c);
    EXPECT_DOUBLE_EQ(e.vx, 1.01);
    EXPECT_DOUBLE_EQ(e.vy, -1.5);
    EXPECT_EQ(e.facing, 1);
}

// In fever the gauge drains 4 points a frame and the cat rains a fever flyer,
// which shows up with its sound, whenever a quarter of the gauge is a multiple
// of 6 and the gauge is at least 1280: from 1920 the first is at 1896 in the
// sixth frame, then one every 6 frames down to 1296.
TEST_F(Flyers, FeverRainsAFlyerEvery24PointsOfGaugeDownTo1280) {
    // The cat standing on the floor in fever with a full gauge.
    player.x = 320;
    player.y = FLOOR_TOP - 10;
    player.in_control = 1;
    player.airborne = 0;
    player.hit_points = 100;  // the flyers home in on it; it must stay in play
    player.power_level = 2;
    player.gauge = 1920;
    std::vector<int> frames, gauges;
    for (int f = 0; f < 200; ++f) {
        const int before = live_enemies(EK_FEVER_FLYER);
        stage_frame_logic();
        const int spawned = live_enemies(EK_FEVER_FLYER) - before;
        ASSERT_EQ(spawned > 0, sound_request[13] != 0) << "frame " << f;
        if (spawned > 0) {
            EXPECT_EQ(spawned, 1) << "frame " << f;
            frames.push_back(f);
            gauges.push_back(player.gauge);
        }
    }
    ASSERT_EQ(gauges.size(), 26u);
    for (size_t i = 0; i < gauges.size(); ++i) {
        EXPECT_EQ(frames[i], 5 + 6 * (int)i);
        EXPECT_EQ(gauges[i], 1896 - 24 * (int)i);
    }
    EXPECT_EQ(gauges.back(), 1296);
    EXPECT_EQ(player.power_level, 2);
}

}  // namespace
