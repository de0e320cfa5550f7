// Boss, summoner, boss bullets.
#include "actors_world.h"

#include <cmath>
#include <vector>

#include "stage/actors/boss.h"

using namespace actors_world;

namespace {

// Drives the boss, its summoner form and its bullets step by step in a small test world and checks
// timers, speeds, hit points and what they spawn. A test places an actor with spawn, or takes one
// already in its fighting phase from the fixture's helper, then advances either the whole world
// with world_frame or that one slot with enemy_step. Results are read straight from the shared
// globals such as enemies, effects, player and score. Tests that loop over cases call SetUp again,
// so that one pass does not leak into the next.
class Boss : public ActorsWorld {
  protected:
    // A boss already home at (300, 100) and fighting, at a quiet timer.
    int fighting_boss(int kind = EK_BOSS) {
        int s = spawn(kind, 300, 100);
        EnemySlot& e = enemies[s];
        // Spawning leaves the boss 320 px below its home, so the height is put back by hand.
        e.y = 100;
        e.iwork[BOSS_PHASE] = 1;
        // Hits are noticed by comparing hit points with this remembered value. Left out of step
        // with hp, it could pass for a hit on the first step.
        e.iwork[BOSS_LAST_HP] = e.hp;
        // 200 lies before the first volley at 240 and between the summons at 180 and 240, so one
        // step from here spawns nothing by itself.
        e.timer = 200;
        e.vx = e.vy = 0.0;
        e.facing = 0;
        return s;
    }
};

TEST_F(Boss, TurnsIntoTheSummonerOnlyWithAllNineTreasures) {
    // Any one flag missing keeps the plain boss.
    for (int missing = 0; missing < 9; ++missing) {
        SetUp();
        // The nine flags form a 3 x 3 table: missing = 5 clears treasure[1][2] and sets the other
        // eight.
        for (int i = 0; i < 9; ++i) save_data.treasure[i / 3][i % 3] = i == missing ? 0 : 1;
        int s = spawn(EK_BOSS, 300, 100);
        EXPECT_EQ(enemies[s].kind, EK_BOSS) << missing;
        EXPECT_EQ(enemies[s].hp, 20);
        EXPECT_EQ(enemies[s].src_y, 240);
        EXPECT_EQ(background_kind, 1);
    }
    SetUp();
    for (int i = 0; i < 9; ++i) save_data.treasure[i / 3][i % 3] = i == 4 ? 2 : 1;  // any non-zero value counts
    // Set before the spawn, so that a background change that restarted the counter would show.
    background_frame = 55;
    int s = spawn(EK_BOSS, 300, 100);
    EXPECT_EQ(enemies[s].kind, EK_BOSS_SUMMONER);
    EXPECT_EQ(enemies[s].hp, 30);
    EXPECT_EQ(enemies[s].src_y, 320);
    EXPECT_EQ(background_kind, 7);
    EXPECT_EQ(background_frame, 55) << "the background's counter runs on";
    // A summoner placed as such keeps 20 hit points and the stage's background.
    SetUp();
    // The treasures are complete here too, which shows that the 30 hit points and background 7
    // come from the change of kind and not from the treasures alone.
    for (int i = 0; i < 9; ++i) save_data.treasure[i / 3][i % 3] = 1;
    int placed = spawn(EK_BOSS_SUMMONER, 300, 100);
    EXPECT_EQ(enemies[placed].hp, 20);
    EXPECT_EQ(background_kind, 1);
}

TEST_F(Boss, RisesFrom320BelowAndFightsFromTimer109) {
    const int kinds[] = {EK_BOSS, EK_BOSS_SUMMONER};
    for (int kind : kinds) {
        SetUp();
        int s = spawn(kind, 300, 100);
        EnemySlot& e = enemies[s];
        EXPECT_DOUBLE_EQ(e.y, 420.0);
        EXPECT_DOUBLE_EQ(e.dwork[BOSS_HOME], 100.0);
        int fight_from = -1;
        for (int f = 0; f < 200 && fight_from < 0; ++f) {
            // Read before the frame, because the step advances it. The phase changes in the step
            // that begins with timer 108, so t + 1 gives 109.
            int t = e.timer;
            world_frame();
            // The boss waits at 420 through timer 59, which leaves the steps from 60 to 108 for
            // the climb of 320 px.
            if (t < 60) {
                ASSERT_DOUBLE_EQ(e.y, 420.0);
            }
            if (e.iwork[BOSS_PHASE] == 1) fight_from = t + 1;
        }
        SCOPED_TRACE(kind);
        EXPECT_EQ(fight_from, 109);
        EXPECT_LT(std::fabs(e.y - 100.0), 2.0);
        EXPECT_EQ(e.collide_flags, kind == EK_BOSS ? -1 : (COLLIDE_SOLID_BOXES | COLLIDE_ONE_WAY));
    }
}

TEST_F(Boss, RecoilsFromHitsAndStopsEveryShotButTheBlast) {
    struct Case {
        int shot_kind;
        int hp;
        double vx, vy;  // facing 0 before the step: it backs away to the right
        bool stopped;
    };
    // A large shot takes two hit points, 20 to 18, and the blast takes none. The blast's small vx
    // of 0.02 is therefore movement without recoil.
    const Case cases[] = {
        {SHOT_SMALL, 19, 0.4, -0.03, true},
        {SHOT_MEDIUM, 19, 0.4, -0.03, true},
        {SHOT_LARGE, 18, 1.2, -2.0, true},
        {SHOT_BLAST, 20, 0.02, -0.03, false},
    };
    for (const Case& k : cases) {
        SetUp();
        int s = fighting_boss();
        // The cat stands to the right, so the boss ends the step with facing 1 although the recoil
        // was worked out from facing 0.
        player.x = 600;
        player.y = 40;
        int shot = fire(k.shot_kind, 300, 100, 1);
        // The trail's index is saved before the step, since the shot may be gone afterwards. A
        // negative effect kind then means that the trail's slot was freed.
        int body = k.shot_kind == SHOT_BLAST ? -1 : shots[shot].trail_effect;
        enemy_step(s, 0);
        SCOPED_TRACE(k.shot_kind);
        EnemySlot& e = enemies[s];
        EXPECT_EQ(e.hp, k.hp);
        EXPECT_NEAR(e.vx, k.vx, 1e-12);
        EXPECT_NEAR(e.vy, k.vy, 1e-12);
        EXPECT_EQ(e.iwork[BOSS_LAST_HP], k.hp);
        EXPECT_EQ(e.facing, 1);
        if (body >= 0) {
            EXPECT_EQ(effects[body].kind < 0, k.stopped);
            EXPECT_EQ(player.gauge, (k.shot_kind + 1) * 640) << "a stopped shot refills the gauge";
        }
        EXPECT_EQ(score, 0);
    }
}

TEST_F(Boss, FacingRightItBacksAwayToTheLeft) {
    int s = fighting_boss();
    enemies[s].facing = 1;
    fire(SHOT_SMALL, 300, 100, 0);
    enemy_step(s, 0);
    EXPECT_NEAR(enemies[s].vx, -0.4, 1e-12);
}

TEST_F(Boss, FiresVolleysOfFiveEvery240StepsFrom240) {
    int s = spawn(EK_BOSS, 300, 100);
    std::vector<int> fired;
    // 500 frames take in the volleys at 240 and 480 and end before a third could start at 720.
    for (int f = 0; f < 500; ++f) {
        int t = enemies[s].timer;
        int before = live_enemies(EK_BOSS_BULLET);
        world_frame();
        // The timer is stored once per new bullet, so two bullets in one frame would appear as a
        // repeated entry and fail the comparison.
        for (int n = live_enemies(EK_BOSS_BULLET) - before; n > 0; --n) fired.push_back(t);
        if (t == 240) {
            int b = slot_of_kind(EK_BOSS_BULLET);
            ASSERT_GE(b, 0);
            // Launched at 4 px/frame along the fan; slowed by its first step
            // inside the spawn and by a second one later in the same pass
            // (its slot lies after the boss's).
            EXPECT_NEAR(enemies[b].vx, 0.81 * 4 * std::cos(240 * 0.2), 1e-9);
            EXPECT_NEAR(enemies[b].vy, 0.81 * 4 * std::sin(240 * 0.2), 1e-9);
        }
    }
    const std::vector<int> expected = {240, 243, 246, 249, 252, 480, 483, 486, 489, 492};
    EXPECT_EQ(fired, expected);
}

TEST_F(Boss, SummonerSendsAMinionEvery60StepsFrom120) {
    int s = spawn(EK_BOSS_SUMMONER, 300, 100);
    std::vector<int> at, kinds;
    for (int f = 0; f < 430; ++f) {
        int t = enemies[s].timer;
        // The two kinds are counted apart, so the lists record both when a minion came and which
        // kind it was. The shelled ones come at 180 and 420, 240 steps apart.
        int chasers = live_enemies(EK_CHASER), shelled = live_enemies(EK_SHELLED);
        world_frame();
        if (live_enemies(EK_CHASER) > chasers) at.push_back(t), kinds.push_back(EK_CHASER);
        if (live_enemies(EK_SHELLED) > shelled) at.push_back(t), kinds.push_back(EK_SHELLED);
    }
    EXPECT_EQ(at, (std::vector<int>{120, 180, 240, 300, 360, 420}));
    EXPECT_EQ(kinds, (std::vector<int>{EK_CHASER, EK_SHELLED, EK_CHASER, EK_CHASER, EK_CHASER, EK_SHELLED}));
    EXPECT_EQ(live_enemies(EK_BOSS_BULLET), 0);
}

TEST_F(Boss, DefeatBringsTheGoalToTheMapsCentre) {
    int s = fighting_boss();
    // Exactly what a large shot takes, so the hit brings the boss to zero.
    enemies[s].hp = 2;
    fire(SHOT_LARGE, 300, 100, 1);
    // Cleared after firing, so that only sounds requested by the boss's step are counted.
    clear_sound_requests();
    enemy_step(s, 0);
    EXPECT_EQ(enemies[s].dying, 1);
    EXPECT_EQ(flash_alpha, 255);
    EXPECT_EQ(flash_dark, 0);
    EXPECT_EQ(sound_request[6], 1);
    EXPECT_EQ(sound_request[5], 0);
    int g = slot_of_kind(EK_GOAL);
    ASSERT_GE(g, 0);
    EXPECT_DOUBLE_EQ(enemies[g].x, MAP_W * 16 / 2);
    EXPECT_DOUBLE_EQ(enemies[g].y, MAP_H * 16 / 2);
    EXPECT_NEAR(enemies[g].vy, -2.0 + 0.1, 1e-12) << "thrown up, one step of gravity";
}

TEST_F(Boss, BulletSlowsAimsAtTheCatAndAcceleratesToFour) {
    struct Case {
        double cat_dx, cat_dy;
        double angle;
    };
    // clang-format off
    const Case cases[] = {
        {0.0, -50.0, 4.7124},          // exactly above: straight up
        {0.0, 50.0, 1.5708},           // exactly below: straight down
        {0.0, 0.0, 1.5708},            // right on it: down
        {-30.0, 40.0, std::atan2(40.0, -30.0)},
    };
    // clang-format on
    for (const Case& k : cases) {
        SetUp();
        int s = spawn(EK_BOSS_BULLET, 300, 100, 0, 0, 4.0, 0.0);
        EnemySlot& e = enemies[s];
        EXPECT_NEAR(e.vx, 3.6, 1e-12);
        while (e.timer < 60) world_frame();
        // The steps with timers 0 to 59 make 60 slow-downs, the first of them inside spawn, which
        // leaves about 0.007 px/frame.
        EXPECT_NEAR(e.vx, 4.0 * std::pow(0.9, 60), 1e-12);
        // Where the bullet will be when it aims, after this step's move.
        player.x = e.x + e.vx + k.cat_dx;
        player.y = e.y + e.vy + k.cat_dy;
        world_frame();  // the step with timer 60
        SCOPED_TRACE(k.angle);
        EXPECT_NEAR(e.dwork[BULLET_ANGLE], k.angle, 1e-9);
        EXPECT_NEAR(e.dwork[BULLET_SPEED], 0.08, 1e-12);
        for (int f = 0; f < 60; ++f) world_frame();
        EXPECT_DOUBLE_EQ(e.dwork[BULLET_SPEED], 4.0);
        EXPECT_NEAR(e.vx, std::cos(k.angle) * 4.0, 1e-12);
        EXPECT_NEAR(e.vy, std::sin(k.angle) * 4.0, 1e-12);
    }
}

TEST_F(Boss, BulletShotDuringItsSlowDownIsAKill) {
    int s = spawn(EK_BOSS_BULLET, 300, 100, 0, 0, 4.0, 0.0);
    // Ten frames keep the timer well below 60, so the bullet has not aimed yet.
    for (int f = 0; f < 10; ++f) world_frame();
    fire(SHOT_SMALL, enemies[s].x, enemies[s].y, 1);
    enemy_step(s, 0);
    EXPECT_EQ(enemies[s].dying, 1);
    EXPECT_EQ(score, 400);
    EXPECT_EQ(player.combo, 1);
    EXPECT_EQ(live_effects(EFFECT_DEFEAT_SPARK), 8);
}

}  // namespace
