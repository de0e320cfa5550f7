// The common enemy step: wake-up distance, the first step, contact damage,
// the shot scan (damage, absorb levels, the boss and the blast), kills with
// the combo award and pop-up, fever, the bonus treasure, the fall of a
// killed actor and the fall removal.
#include <gtest/gtest.h>

#include "actors_world.h"

using namespace actors_world;

namespace {
// A kind without a row in the kind table has no behaviour of its own, so whatever happens to such
// an actor comes from the common step.
const int INERT = kind_without_row(0);

// Steps slot 0 once through the common step.
void step0() { enemy_step(0, 0); }
}  // namespace

TEST(EnemyStep, WakeUpAtLessThan192Pixels) {
    struct Case {
        double dx;
        int wakes;
    } cases[] = {{192.0, 0}, {191.9, 1}, {-191.9, 1}, {-192.0, 0}, {0.0, 1}};
    for (const Case& k : cases) {
        reset(400, 200);
        // spawn_enemy already runs the first step, so the wake-up is decided before it returns.
        // The limit is strict: 191.9 wakes the actor and 192.0 does not.
        spawn_enemy(INERT, 400 + k.dx, 180, 1.0, 0.0, 0, 0);
        EXPECT_EQ(enemies[0].active, k.wakes) << k.dx;
        // It does not move in the step it wakes; from the next one on it does.
        EXPECT_DOUBLE_EQ(enemies[0].x, 400 + k.dx);
        step0();
        // A sleeping actor keeps its velocity but does not use it: the one at 592 stays there,
        // while the one woken at 591.9 is at 592.9 after this step.
        EXPECT_DOUBLE_EQ(enemies[0].x, 400 + k.dx + (k.wakes ? 1.0 : 0.0));
    }
}

TEST(EnemyStep, FirstStepNeitherHurtsNorIsShot) {
    reset(400, 200);
    place_shot(0, SHOT_LARGE, 400, 200, 1);
    spawn_enemy(INERT, 400, 200, 0, 0, 0, 0);  // right on the cat and the shot
    EnemySlot& e = enemies[0];
    // Spawning sets hurts_player to 1 but shot_response to 0 for this kind, so only the response
    // has to be switched on for the second step.
    e.shot_response = 1;
    EXPECT_EQ(player.hit_points, 3);
    EXPECT_EQ(e.dying, 0);
    step0();  // second step: now it touches
    EXPECT_EQ(player.hit_points, 2);
    EXPECT_EQ(e.dying, 1);
}

// Half the summed sizes would be 15 across and 18 down; the hit box is 2 pixels tighter on each
// axis, giving 13 and 16. Both limits are strict and both axes must overlap, so 12.9 with 0 hits
// and 13.0 with 0 does not.
TEST(EnemyStep, ContactDamageBox) {
    // Cat 14 x 20, actor 16 x 16: a hit needs |dx| < 13 and |dy| < 16.
    struct Case {
        double dx, dy;
        int hit;
    } cases[] = {{12.9, 0, 1}, {13.0, 0, 0}, {-12.9, 15.9, 1}, {0, 16.0, 0}, {0, -15.9, 1}};
    for (const Case& k : cases) {
        reset(400, 200);
        EnemySlot& e = place_target(0, 400 + k.dx, 200 + k.dy, 0);
        e.hurts_player = 1;
        e.shot_response = 0;
        step0();
        EXPECT_EQ(player.hit_points, 3 - k.hit) << k.dx << "," << k.dy;
        // A hit costs one point and starts 90 steps' worth of invincibility, which stops the same
        // overlap from hurting again in the next step.
        EXPECT_EQ(player.invincible_timer, k.hit ? 90 : 0);
        EXPECT_EQ(sound_request[4], k.hit);
        EXPECT_EQ(live_effects(EFFECT_HURT_SPARK), k.hit ? 16 : 0);
    }
}

TEST(EnemyStep, NoContactDamageWhileInvincibleOrCleared) {
    for (int which = 0; which < 3; ++which) {
        reset(400, 200);
        EnemySlot& e = place_target(0, 400, 200, 0);
        e.hurts_player = which == 2 ? 0 : 1;
        // A timer of 1 is the smallest that still protects. The other two rounds leave the timer
        // alone and test the cleared flag and an actor that does not hurt.
        if (which == 0) player.invincible_timer = 1;
        if (which == 1) player.cleared = 1;
        step0();
        EXPECT_EQ(player.hit_points, 3) << which;
    }
}

// Large shots take 2 hit points and the other kinds 1. An actor dies when the result is 0 or less,
// and the result is not clamped: a small shot on 0 hit points leaves -1 and still kills.
TEST(EnemyStep, ShotDamageByKind) {
    struct Case {
        int shot;
        int hp;
        int killed;
        int hp_after;
    } cases[] = {{SHOT_SMALL, 2, 0, 1}, {SHOT_MEDIUM, 2, 0, 1}, {SHOT_LARGE, 2, 1, 0},
                 {SHOT_BLAST, 1, 1, 0}, {SHOT_SMALL, 1, 1, 0},  {SHOT_SMALL, 0, 1, -1}};
    for (const Case& k : cases) {
        reset(400, 200);
        place_target(0, 300, 200, k.hp);
        place_shot(0, k.shot, 300, 200, 1);
        step0();
        EXPECT_EQ(enemies[0].dying, k.killed) << "shot " << k.shot << " hp " << k.hp;
        EXPECT_EQ(enemies[0].hp, k.hp_after);
    }
}

TEST(EnemyStep, ShotReachUsesTheBoxHeight) {
    // Small shot: reach (16 - 4) + 8 = 20 for a 16 px box.
    for (double d : {19.9, 20.0}) {
        reset(400, 200);
        place_target(0, 300, 200, 1);
        // The factors 0.6 and 0.8 put the shot at exactly distance d on a slant, so the reach is
        // checked as a circle: 20.0 gives offsets of 12 and 16 and must miss.
        place_shot(0, SHOT_SMALL, 300 + d * 0.6, 200 + d * 0.8, 1);
        step0();
        EXPECT_EQ(enemies[0].dying, d < 20.0 ? 1 : 0) << d;
    }
}

// absorb_level 1 (the shelled walker's): small and medium shots are stopped,
// large ones pass; a surviving absorbing actor shows hit sparks.
TEST(EnemyStep, AbsorbLevels) {
    // A shot is stopped when its kind number is not above absorb_level. Small, medium and large
    // are 0, 1 and 2, so level 1 lets only the large one through, level 3 stops all three and -1
    // stops none.
    struct Case {
        int shot;
        int absorb;
        int stopped;
    } cases[] = {{SHOT_SMALL, 1, 1}, {SHOT_MEDIUM, 1, 1}, {SHOT_LARGE, 1, 0}, {SHOT_SMALL, -1, 0}, {SHOT_LARGE, 3, 1}};
    for (const Case& k : cases) {
        reset(400, 200);
        // Five hit points let the target survive even the large shot, which takes 2; the hit
        // sparks are expected of a surviving actor.
        EnemySlot& e = place_target(0, 300, 200, 5);
        e.absorb_level = k.absorb;
        ShotSlot& s = place_shot(0, k.shot, 300, 200, 1);
        step0();
        // A stop is passed on through the shot's body effect: the scan frees the body and its
        // marker goes, while the shot's own slot is only emptied by update_shots. A shot that
        // passes keeps both.
        const EffectSlot& body = effects[s.trail_effect];
        EXPECT_EQ(body.value == SHOT_MARKER, !k.stopped) << k.shot << " vs " << k.absorb;
        EXPECT_EQ(body.kind < 0, k.stopped != 0);
        // The sparks depend on the actor having an absorb level, not on the shot being stopped:
        // the large shot that passes level 1 also gives 4.
        EXPECT_EQ(live_effects(EFFECT_HIT_SPARK), k.absorb >= 0 ? 4 : 0);
        // The stopped shot ends at its next update.
        update_shots();
        EXPECT_EQ(shots[0].kind < 0, k.stopped != 0);
    }
}

TEST(EnemyStep, ComboAwardsAndPopups) {
    reset(400, 200);
    // The award is 300 plus 100 for each kill in the chain, capped at 1000: the first gives 400,
    // the seventh reaches 1000 and the eighth and ninth stay there.
    const int award[] = {400, 500, 600, 700, 800, 900, 1000, 1000, 1000};
    int total = 0;
    for (int kill = 0; kill < 9; ++kill) {
        // Emptying the pool each round limits the counts below to this kill and puts the shot's
        // body in slot 0 and the digit in slot 1.
        reset_effects();
        place_target(0, 300, 200, 0);
        place_shot(0, SHOT_SMALL, 300, 200, 1);
        hit_stop = 0;
        step0();
        total += award[kill];
        EXPECT_EQ(player.combo, kill + 1);
        EXPECT_EQ(combo_award(kill + 1), award[kill]);
        EXPECT_EQ(score, total) << "kill " << kill + 1;
        EXPECT_EQ(hit_stop, 3);
        int digits = live_effects(EFFECT_DIGIT);
        // The first kill of a chain shows no number. From the second on there is one digit, as the
        // chain stays below 10 here.
        EXPECT_EQ(digits, kill == 0 ? 0 : 1) << "pop-up of the chain count";
        if (digits) {
            // The body was spawned first, the digit right after it.
            EXPECT_EQ(effects[1].kind, EFFECT_DIGIT);
            // No effect update has run since the spawn, so the digit is still in flip.
            EXPECT_EQ(effects[1].flip, kill + 1);
        }
        EXPECT_EQ(live_effects(EFFECT_DEFEAT_SPARK), 8);
        EXPECT_EQ(sound_request[5], 1);
        EXPECT_EQ(player.gauge, 640);
    }
}

TEST(EnemyStep, TwoOverlappingShotsKillTwice) {
    reset(400, 200);
    place_target(0, 300, 200, 0);
    place_shot(0, SHOT_SMALL, 300, 200, 1);
    place_shot(1, SHOT_MEDIUM, 305, 200, 1);
    // The scan goes on after a kill, and each further shot in reach counts as another: 400 for the
    // first and 500 for the second make 900.
    step0();
    EXPECT_EQ(player.combo, 2);
    EXPECT_EQ(score, 900);
    EXPECT_EQ(player.gauge, 1280);
}

// Inside update_enemies the scans read the shots gathered once per pass;
// outside, one scan reads the slots. Both must hit the same shots in the same
// order: shots in scattered slots (past a block of four, the last slot), a
// blast that a boss ignores, reaches just short of and at the boundary.
TEST(EnemyStep, ScansInAndOutsideAPassAgree) {
    struct Arrangement {
        const char* what;
        int role;  // 1: the target is a boss
        int hp;
        // Rows left out of an initialiser are zero, which would read as a small shot in slot 0 at
        // distance 0, so each list needs its -1 row.
        int shots[6][3];  // slot, kind, distance along x (-1 slot ends)
        int hp_after, combo_after;
    };
    // Reaches for the 16 px target: small 20, medium 24, large 36, blast of 40: 44.
    const Arrangement cases[] = {
        {"scattered, three reach", 0, 9, {{3, 0, 5}, {9, 1, 100}, {17, 2, 27}, {31, 0, 19}, {-1}}, 5, 0},
        {"reach boundary", 0, 9, {{0, 0, 20}, {1, 1, 24}, {2, 0, 19}, {-1}}, 8, 0},
        {"boss ignores the blast", 1, 20, {{4, 4, 0}, {5, 0, 10}, {-1}}, 19, 0},
        {"plain actor feels the blast", 0, 1, {{4, 4, 0}, {30, 0, 10}, {-1}}, -1, 2},
        {"kills past zero hit points", 0, 1, {{0, 1, 1}, {6, 0, 2}, {7, 2, 3}, {8, 0, 4}, {-1}}, -4, 4},
    };
    struct Outcome {
        int hp, dying, combo, score, gauge, live_bodies;
    };
    for (const Arrangement& k : cases) {
        Outcome got[2];
        // Each arrangement is built afresh for both routes, first a direct enemy_step and then a
        // whole update_enemies pass, so nothing carries over between them.
        for (int in_pass = 0; in_pass < 2; ++in_pass) {
            reset(400, 200);
            EnemySlot& e = place_target(0, 300, 200, k.hp);
            e.role = k.role;
            e.absorb_level = k.role == 1 ? 3 : -1;
            for (const auto& sh : k.shots) {
                if (sh[0] < 0) break;
                place_shot(sh[0], sh[1], 300 + sh[2], 200, 1);
                // The blast's reach follows its radius, so it is fixed at 40 here to make the
                // reach of 44 given above hold.
                if (sh[1] == SHOT_BLAST) shots[sh[0]].radius = 40;
            }
            if (in_pass)
                update_enemies();
            else
                enemy_step(0, 0);
            // The count of live bodies shows which route stopped which shots, something the hit
            // points alone would not tell.
            got[in_pass] = {
                enemies[0].hp,
                enemies[0].dying,
                player.combo,
                score,
                player.gauge,
                live_effects(EFFECT_SHOT_SMALL) + live_effects(EFFECT_SHOT_MEDIUM) + live_effects(EFFECT_SHOT_LARGE)};
        }
        SCOPED_TRACE(k.what);
        EXPECT_EQ(got[0].hp, got[1].hp);
        EXPECT_EQ(got[0].dying, got[1].dying);
        EXPECT_EQ(got[0].combo, got[1].combo);
        EXPECT_EQ(got[0].score, got[1].score);
        EXPECT_EQ(got[0].gauge, got[1].gauge);
        EXPECT_EQ(got[0].live_bodies, got[1].live_bodies);
        // Two routes that agree could still both be wrong, so one is also held to numbers worked
        // out by hand. In the last case 1 - 1 - 1 - 2 - 1 is -4, and each of the four shots counts
        // as a kill.
        EXPECT_EQ(got[1].hp, k.hp_after);
        EXPECT_EQ(got[1].combo, k.combo_after);
    }
}

TEST(EnemyStep, KilledActorTumblesTheShotsWay) {
    for (int shot_facing = 0; shot_facing < 2; ++shot_facing) {
        // The launch speed is random, so many seeds are tried against its ranges: 2 up to 6 along
        // the shot's path and 2 up to 6 upwards.
        for (int seed = 1; seed < 40; ++seed) {
            reset(400, 200);
            seed_random(seed);
            // The target starts out facing the way the shot flies, so the turn to face against it
            // is visible for both directions.
            place_target(0, 300, 200, 0).facing = shot_facing;
            place_shot(0, SHOT_SMALL, 300, 200, shot_facing);
            step0();
            const EnemySlot& e = enemies[0];
            EXPECT_EQ(e.facing, 1 - shot_facing);
            // Facing 1 means towards larger x. Changing the sign for facing 0 gives a speed that
            // is positive along the shot's path in both rounds.
            double along = shot_facing ? e.vx : -e.vx;
            EXPECT_GE(along, 2.0);
            EXPECT_LT(along, 6.0);
            EXPECT_GE(e.vy, -6.0);
            EXPECT_LT(e.vy, -2.0);
        }
    }
}

TEST(EnemyStep, DyingActorFallsSpinsAndLeaves) {
    reset(400, 200);
    EnemySlot& e = place_target(0, 400, 200, 0);
    e.dying = 1;
    e.facing = 0;
    e.vx = 0;
    e.vy = -2.0;
    e.angle = 250;
    e.hurts_player = 1;
    place_shot(0, SHOT_LARGE, 400, 200, 1);
    step0();
    // Gravity adds 0.2 per step, taking -2.0 to -1.8. The angle grows by 16 and wraps at 256: 250
    // + 16 is 266, which becomes 10.
    EXPECT_DOUBLE_EQ(e.vy, -1.8);
    EXPECT_EQ(e.angle, 10);
    EXPECT_EQ(player.hit_points, 3) << "a dying actor touches nobody";
    EXPECT_EQ(score, 0) << "and is not shot";
    int steps = 0;
    // The limit of 200 steps ends the loop if the actor is never removed, and the check on its
    // kind then fails.
    while (e.kind >= 0 && steps < 200) {
        step0();
        ++steps;
    }
    EXPECT_LT(e.kind, 0);
    // Removal must wait until the actor is 240 below the centre at 200, so that it does not vanish
    // halfway down.
    EXPECT_GT(e.y, 200 + 240.0 - 1e-9);
}

TEST(EnemyStep, FallRemovalBelowTheMap) {
    reset(400, 200);
    // Map 20 tiles high: removal below 320 + 1280 = 1600.
    for (int removal = 0; removal < 2; ++removal) {
        // One step at speed 1.0 takes the actor from 1599.5 to 1600.5, so it is only removed at
        // once if the limit is checked after the move.
        EnemySlot& e = place_target(0, 400, 1599.5, 0);
        e.shot_response = 0;
        e.fall_removal = removal;
        e.vy = 1.0;
        step0();
        EXPECT_EQ(e.kind < 0, removal == 1);
    }
}

TEST(EnemyStep, BossIgnoresTheBlastAndItsKillBringsTheGoal) {
    reset(400, 200);
    // The goal item appears at x 512, which is 488 from this camera and well outside the wake-up
    // distance of 192.
    camera.x = 1000;  // the goal item stays asleep and keeps its launch velocity
    EnemySlot& boss = place_target(0, 300, 200, 1);
    boss.role = 1;
    boss.absorb_level = 3;
    place_shot(0, SHOT_BLAST, 300, 200, 1);
    step0();
    EXPECT_EQ(boss.hp, 1);
    EXPECT_EQ(boss.dying, 0);
    // The blast is taken out of its slot so that the next step tests the small shot alone.
    shots[0].kind = -1;
    ShotSlot& s = place_shot(1, SHOT_SMALL, 300, 200, 1);
    step0();
    EXPECT_EQ(boss.dying, 1);
    EXPECT_EQ(flash_alpha, 255);
    // A dark flash belongs to fever; the boss's defeat uses the same full alpha with the dark flag
    // at 0.
    EXPECT_EQ(flash_dark, 0);
    EXPECT_EQ(sound_request[6], 1);
    EXPECT_LT(effects[s.trail_effect].kind, 0) << "the boss stops every shot";
    // The goal item at the map's centre (64 x 20 tiles), moving up.
    int goal = -1;
    for (int i = 0; i < ENEMY_SLOTS; ++i)
        if (enemies[i].kind == EK_GOAL) goal = i;
    ASSERT_GE(goal, 0);
    // Tiles are 16 pixels, so the centre is 64 * 16 / 2 = 512 across and 20 * 16 / 2 = 160 down.
    EXPECT_DOUBLE_EQ(enemies[goal].x, 512);
    EXPECT_DOUBLE_EQ(enemies[goal].y, 160);
    EXPECT_DOUBLE_EQ(enemies[goal].vy, -2.0);
    EXPECT_EQ(live_effects(EFFECT_BIG_SPARK), 8);
}

TEST(EnemyStep, BonusBlockTreasureAtFiftyThousand) {
    for (int at : {49999, 50000}) {
        reset(400, 200);
        score = at;
        EnemySlot& block = place_target(0, 300, 200, 2);
        block.role = 2;
        place_shot(0, SHOT_LARGE, 300, 200, 1);
        step0();
        EXPECT_EQ(block.dying, 1);
        // The score is compared before this kill's 400 is added: 49999 ends at 50399 and still
        // gives no treasure.
        EXPECT_EQ(live_enemies(EK_TREASURE_B), at >= 50000 ? 1 : 0) << at;
        EXPECT_EQ(score, at + 400);
    }
}

// A trigger kill raises the power level only from 1 to 2. At 0 it does nothing, unless the same
// shot has first raised the cat to 1, so the gauge has to be filled before the trigger is looked
// at.
TEST(EnemyStep, FeverFromAFeverTriggerKill) {
    struct Case {
        int power;
        int shot;
        int trigger;
        int power_after;
        // clang-format off
    } cases[] = {
        {1, SHOT_SMALL, 1, 2},
        {1, SHOT_SMALL, 0, 1},
        {0, SHOT_SMALL, 1, 0},
        {2, SHOT_LARGE, 1, 2},
        {0, SHOT_LARGE, 1, 2},  // the large shot fills the gauge first, powering the cat
    };
    // clang-format on
    for (const Case& k : cases) {
        reset(400, 200);
        player.power_level = k.power;
        place_target(0, 300, 200, 0).fever_trigger = k.trigger;
        place_shot(0, k.shot, 300, 200, 1);
        step0();
        EXPECT_EQ(player.power_level, k.power_after) << k.power << "/" << k.shot << "/" << k.trigger;
        // The dark flash marks the change to level 2, so a cat that is already there gets none.
        EXPECT_EQ(flash_dark != 0 && flash_alpha == 255, k.power_after == 2 && k.power != 2);
    }
}

TEST(EnemyStep, ShotResponseTwoOnlyMarks) {
    reset(400, 200);
    EnemySlot& e = place_target(0, 300, 200, 0);
    e.shot_response = 2;
    place_shot(0, SHOT_LARGE, 300, 200, 1);
    step0();
    // With response 1 this large shot would kill a target without hit points; response 2 leaves
    // just the mark in iwork for the kind's own code to read.
    EXPECT_EQ(e.iwork[SHOT_TOUCHED], 1);
    EXPECT_EQ(e.dying, 0);
    EXPECT_EQ(score, 0);
}

TEST(EnemyStep, KindSetupFromTheTables) {
    // The actors spawn at x 100, 1900 from the camera, so an active value of 1 in the table can
    // only come from the kind's setup.
    reset(2000, 200);  // far away: nobody wakes by the camera
    struct Case {
        int kind;
        int src_y, src_w, src_h;
        // The box is separate from the picture: the walker is drawn 24 wide with a box of 20, and
        // the high spring is 24 tall with a box of 12.
        double box_w, box_h;
        int hp, shot_response, absorb, hurts, solid, solid_flags, collide, active, fall, role;
    } cases[] = {
        {EK_WALKER, 0, 24, 48, 20, 48, 0, 1, -1, 1, 0, 0, 6, 0, 1, 0},
        {EK_SHELLED, 156, 36, 36, 28, 36, 2, 1, 1, 1, 0, 0, 6, 0, 1, 0},
        {EK_HIGH_SPRING, 72, 32, 24, 32, 12, 0, 0, -1, 0, 1, BOX_REPEL_Y6, -1, 1, 0, 0},
        {EK_BONUS_BLOCK, 112, 48, 48, 48, 48, 2, 1, -1, 0, 1, 0, -1, 1, 0, 2},
        {EK_HAZARD, 224, 16, 16, 16, 16, 0, 0, -1, 1, 0, 0, -1, 1, 0, 0},
        {EK_TREASURE_C, 16, 16, 16, 16, 16, 0, 2, -1, 0, 0, 0, 4, 0, 0, 0},
    };
    for (const Case& k : cases) {
        reset_enemies();
        spawn_enemy(k.kind, 100, 100, 0, 0, 0, 0);
        const EnemySlot& e = enemies[0];
        EXPECT_EQ(e.src_y, k.src_y) << k.kind;
        EXPECT_EQ(e.src_w, k.src_w) << k.kind;
        EXPECT_EQ(e.src_h, k.src_h) << k.kind;
        EXPECT_EQ(e.box_w, k.box_w) << k.kind;
        EXPECT_EQ(e.box_h, k.box_h) << k.kind;
        EXPECT_EQ(e.hp, k.hp) << k.kind;
        EXPECT_EQ(e.shot_response, k.shot_response) << k.kind;
        EXPECT_EQ(e.absorb_level, k.absorb) << k.kind;
        EXPECT_EQ(e.hurts_player, k.hurts) << k.kind;
        EXPECT_EQ(e.solid, k.solid) << k.kind;
        EXPECT_EQ(e.solid_flags, k.solid_flags) << k.kind;
        EXPECT_EQ(e.collide_flags, k.collide) << k.kind;
        EXPECT_EQ(e.active, k.active) << k.kind;
        EXPECT_EQ(e.fall_removal, k.fall) << k.kind;
        EXPECT_EQ(e.role, k.role) << k.kind;
    }
    EXPECT_EQ(kind_has_behaviour(EK_BOSS_BULLET), 1);
    for (int n = 0; n < 3; n++) {
        EXPECT_EQ(kind_has_behaviour(kind_without_row(n)), 0) << n;
        // Strictly rising results prove that each n yields a different kind, so tests can ask for
        // several inert kinds without a clash.
        EXPECT_LT(kind_without_row(n), kind_without_row(n + 1));
    }
}

TEST(EnemyStep, SharedMoves) {
    reset(400, 200);
    EnemySlot& e = place_target(0, 400, 100, 0);
    face_player(e);
    EXPECT_EQ(e.facing, 0) << "a cat straight below gives 0";
    // With equal x both helpers give 0, so facing away is not simply the opposite of facing the
    // player.
    face_away(e);
    EXPECT_EQ(e.facing, 0);
    player.x = 401;
    face_player(e);
    EXPECT_EQ(e.facing, 1);
    face_away(e);
    EXPECT_EQ(e.facing, 0);
    double v = -2.5;
    clamp_speed(v, 2.0);
    EXPECT_EQ(v, -2.0);
    v = 1.99;
    clamp_speed(v, 2.0);
    EXPECT_EQ(v, 1.99);
    EnemyStepContext c = {0, 1, 0, 0, 0.0, 0.0};
    e.box_h = 36;
    stand_on_spot(e, c);
    // The actor is raised until the foot of its box meets the foot of a 16 pixel tile centred on
    // y: 100 + 8 - 36 / 2 = 90.
    EXPECT_DOUBLE_EQ(e.y, 90.0);
    c.from_map = 0;
    stand_on_spot(e, c);
    // Only an actor from the map is adjusted; without that check the second call would lift it
    // again, to 80.
    EXPECT_DOUBLE_EQ(e.y, 90.0);
}
