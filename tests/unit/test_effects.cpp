// Effect pool: ring cursor and overwrite, culling, the kinds' lifetimes, the
// number pop-up and the order of random draws in a burst.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "actors_world.h"
#include "platform/maths.h"

using namespace actors_world;

TEST(Effects, RingCursorFillsInOrderAndSkipsLiveSlots) {
    reset();
    // The cursor names the slot filled last, not the next free one: three spawns into an empty
    // pool fill 0, 1 and 2 and leave it at 2.
    for (int i = 0; i < 3; ++i) spawn_effect(EFFECT_BIG_SPARK, 400, 200, 0, 0, 0, 0);
    EXPECT_EQ(effect_cursor, 2);
    EXPECT_GE(effects[2].kind, 0);
    // A freed slot behind the cursor is not reused while free slots lie ahead.
    effects[0].kind = -1;
    spawn_effect(EFFECT_BIG_SPARK, 400, 200, 0, 0, 0, 0);
    EXPECT_EQ(effect_cursor, 3);
    EXPECT_LT(effects[0].kind, 0);
}

TEST(Effects, FullPoolOverwritesTheNewestSlot) {
    reset();
    for (int i = 0; i < MAX_EFFECTS; ++i) spawn_effect(EFFECT_SMOKE, 400, 200, 0, 0, 0, 0);
    // Each slot is tagged with its own index to show which one the extra spawn replaces: slot 7
    // loses its tag while slot 8 still holds 8.
    for (int i = 0; i < MAX_EFFECTS; ++i) effects[i].value = i;
    effect_cursor = 7;
    spawn_effect(EFFECT_DIGIT, 1.0, 2.0, 0, 0, 5, 0);
    EXPECT_EQ(effect_cursor, 7);
    EXPECT_EQ(effects[7].kind, EFFECT_DIGIT);
    // The 5 is not in value yet: a digit waits in flip until its first update, so the fresh slot
    // holds 0 here in place of the old tag 7.
    EXPECT_EQ(effects[7].value, 0);
    EXPECT_EQ(effects[8].value, 8);
    EXPECT_EQ(live_effects(), MAX_EFFECTS);
}

// The live count decides whether a spawn may skip the ring walk, so it must
// match the pool after every spawn, free and update, through a full pool,
// overwrites and frees of slots already free.
TEST(Effects, LiveCountFollowsTheSlotsThroughFillingAndEmptying) {
    reset(400, 200);
    EXPECT_EQ(live_effect_count, 0);
    for (int round = 0; round < 3; ++round) {
        // At least the last 40 spawns of a round meet a full pool, where replacing a live slot
        // must leave the count unchanged.
        for (int i = 0; i < MAX_EFFECTS + 40; ++i) {
            // Short pops (freed at age 12) among long sparks, some far out (culled).
            int kind = i % 3 == 0 ? EFFECT_POP : EFFECT_DEFEAT_SPARK;
            // x 1000 is 600 away from the centre at 400, past the limit of 320, so every fifth
            // spawn is culled by the next update.
            spawn_effect(kind, i % 5 == 0 ? 1000.0 : 400.0, 200, 0, 0, 0, 0);
            ASSERT_EQ(live_effect_count, live_effects()) << round << " spawn " << i;
        }
        free_effect(5);
        free_effect(5);  // already free: no change
        // -1 and MAX_EFFECTS lie just outside the valid slots 0 to MAX_EFFECTS - 1, and must leave
        // the count alone.
        free_effect(-1);
        free_effect(MAX_EFFECTS);
        ASSERT_EQ(live_effect_count, live_effects());
        // Thirteen updates see the ages 0 to 12, just enough for this round's pops to be freed by
        // the last one.
        for (int f = 0; f < 13; ++f) {
            update_effects();
            ASSERT_EQ(live_effect_count, live_effects()) << round << " update " << f;
        }
        EXPECT_LT(live_effect_count, MAX_EFFECTS);
    }
    reset_effects();
    EXPECT_EQ(live_effect_count, 0);
}

TEST(Effects, CullingAtThreeHundredTwentyAndTwoHundredForty) {
    struct Case {
        double dx, dy;
        bool survives;
    } cases[] = {
        {320.0, 0, true}, {320.5, 0, false}, {-320.0, 0, true}, {-320.5, 0, false},
        {0, 240.0, true}, {0, 240.5, false}, {0, -240.0, true}, {0, -240.5, false},
    };
    for (const Case& k : cases) {
        reset(400, 200);
        // The limits are inclusive and apply to the position before the move: gravity takes the
        // spark at 240.0 to 240.08 in this same update, yet it has to survive.
        spawn_effect(EFFECT_DEFEAT_SPARK, 400 + k.dx, 200 + k.dy, 0, 0, 0, 0);
        update_effects();
        EXPECT_EQ(effects[0].kind >= 0, k.survives) << k.dx << "," << k.dy;
        // The move still happens for a culled slot.
        EXPECT_EQ(effects[0].age, 1);
    }
}

// The update in which each kind is freed, as its age seen by that update.
TEST(Effects, LifetimesOfTheTimedKinds) {
    struct Case {
        int kind;
        int freed_at_age;
        // clang-format off
    } cases[] = {
        {EFFECT_SHOT_SMALL, 12}, {EFFECT_SHOT_MEDIUM, 18}, {EFFECT_SHOT_LARGE, 21},
        {EFFECT_DUST, 16},       {EFFECT_POP, 12},         {EFFECT_BLAST_FLASH, 8},
        {EFFECT_BIG_SPARK, 27},  // fades 16 per update from age 12: 255 - 16 * 16 < 0
    };
    // clang-format on
    for (const Case& k : cases) {
        reset();
        spawn_effect(k.kind, 400, 200, 0, 0, 0, 0);
        effects[0].value = SHOT_MARKER;
        int seen_age = -1;
        // The bound keeps a kind that is never freed from hanging the test; it would end with a
        // seen age of 199 and fail the comparison.
        for (int n = 0; n < 200 && effects[0].kind >= 0; ++n) {
            // The age is read before the update, since the update advances it even in a slot it
            // frees. A pop shows 12 on entering its thirteenth and last update.
            seen_age = effects[0].age;
            update_effects();
        }
        EXPECT_EQ(seen_age, k.freed_at_age) << "kind " << k.kind;
        if (k.kind <= EFFECT_SHOT_LARGE) {
            EXPECT_EQ(effects[0].value, 0) << "body keeps the marker";
        }
    }
}

TEST(Effects, BodiesAreTheOnlyFrontPassKinds) {
    const int kinds[] = {0, 1, 2, 10, 20, 21, 22, 23, 24, 25, 26, 27, 30, 31, 32, 100};
    for (int kind : kinds) {
        reset();
        spawn_effect(kind, 400, 200, 0, 0, 3, 0);
        update_effects();
        EXPECT_EQ(effects[0].front, kind <= 2 ? 1 : 0) << kind;
        // A source width above 0 shows that the kind has a picture to draw by the end of its first
        // update.
        EXPECT_GT(effects[0].src_w, 0) << kind;
    }
}

TEST(Effects, RingSparkAndHurtSparkDrawTheirStartingAge) {
    reset();
    seed_random(99);
    spawn_effect(EFFECT_RING_SPARK, 400, 200, 0, 0, 0, 0);
    spawn_effect(EFFECT_HURT_SPARK, 400, 200, 0, 0, 0, 0);
    // The starting ages are drawn in the update, not in the spawn. Saving the state after both
    // spawns and restoring it afterwards lets the test repeat the same two draws.
    uint32_t before = random_state;
    update_effects();
    random_state = before;
    // Slots are stepped in order, so slot 0 takes the first draw (0 to 5) and slot 1 the second (0
    // to 3). The same update then adds 1 to each age.
    int a0 = random_int() % 6, a1 = random_int() % 4;
    EXPECT_EQ(effects[0].age, a0 + 1);
    EXPECT_EQ(effects[1].age, a1 + 1);
}

TEST(Effects, DigitSheetCellsAlternateEveryTwoFrames) {
    reset();
    spawn_effect(EFFECT_DIGIT, 400, 200, 0, 0, 9, 0);
    // Ages 0 and 1 use row 120, ages 2 and 3 the row 48 pixels lower at 168, and age 4 starts over
    // at 120.
    const int want_y[] = {120, 120, 168, 168, 120};
    for (int age = 0; age < 5; ++age) {
        update_effects();
        // The first update moves the digit from flip, where the spawn left it, to value and clears
        // flip.
        EXPECT_EQ(effects[0].value, 9);
        EXPECT_EQ(effects[0].flip, 0);
        EXPECT_EQ(effects[0].src_x, 16);
        EXPECT_EQ(effects[0].src_y, want_y[age]) << "age " << age;
    }
}

TEST(Effects, NumberPopupDigitsPositionsAndSharedVelocity) {
    struct Case {
        int value;
        std::vector<int> digits;
    } cases[] = {{305, {3, 0, 5}}, {7, {7}}, {10, {1, 0}}, {0, {0}}, {1000, {1, 0, 0, 0}}};
    for (const Case& k : cases) {
        reset();
        spawn_number_popup(100.0, 50.0, k.value);
        const int n = (int)k.digits.size();
        ASSERT_EQ(live_effects(EFFECT_DIGIT), n) << k.value;
        for (int j = 0; j < n; ++j) {
            const EffectSlot& e = effects[j];
            EXPECT_EQ(e.flip, k.digits[j]) << k.value << " digit " << j;
            // Digits are 16 apart and centred on the given x: for 305, n is 3 and they stand at
            // 76, 92 and 108.
            EXPECT_DOUBLE_EQ(e.x, 100.0 - 8 * n + 16 * j);
            EXPECT_DOUBLE_EQ(e.y, 38.0);
            // One velocity is drawn for the whole number; separate draws would let its digits
            // drift apart.
            EXPECT_EQ(e.vx, effects[0].vx);
            EXPECT_EQ(e.vy, effects[0].vy);
        }
        EXPECT_GE(effects[0].vx, -2.0);
        EXPECT_LT(effects[0].vx, 2.0);
        EXPECT_GE(effects[0].vy, -3.0);
        EXPECT_LT(effects[0].vy, -1.0);
    }
}

// The draws of one particle come in the order speed, direction, spread, angle.
TEST(Effects, BurstDrawOrderAndSpread) {
    for (int flags = 0; flags < 2; ++flags) {
        reset();
        seed_random(4242);
        uint32_t before = random_state;
        spawn_burst(EFFECT_SMOKE, 3, 100.0, 50.0, 0.5, -1.0, 1.0, 3.0, 4, flags);
        random_state = before;
        for (int i = 0; i < 3; ++i) {
            double s = random_range(1.0, 3.0);
            double a = (random_int() % 360) * GAME_PI / 180;
            // With the flag set the spread is a draw of 0 to 3 and uses up one more random number;
            // without it the spread is the fixed 4. A missing or extra draw would shift the angle
            // and all later particles.
            int r = flags ? random_int() % 4 : 4;
            int ang = random_int() % 256;
            const EffectSlot& e = effects[i];
            EXPECT_DOUBLE_EQ(e.x, 100.0 + s * r * std::cos(a));
            EXPECT_DOUBLE_EQ(e.y, 50.0 + s * r * std::sin(a));
            EXPECT_DOUBLE_EQ(e.vx, 0.5 + s * std::cos(a));
            EXPECT_DOUBLE_EQ(e.vy, -1.0 + s * std::sin(a));
            EXPECT_EQ(e.angle, ang);
            // The offset from the centre is speed times spread, so dividing by the speed leaves
            // the spread alone.
            double dist = std::hypot(e.x - 100.0, e.y - 50.0) / s;
            if (flags) {
                EXPECT_LT(dist, 3.0 + 1e-9);
            } else {
                EXPECT_NEAR(dist, 4.0, 1e-9);
            }
        }
    }
}

TEST(Effects, GravityAndDragActBeforeTheMove) {
    reset();
    spawn_effect(EFFECT_DEFEAT_SPARK, 400, 200, 0, 0, 0, 0);  // vy += 0.08
    spawn_effect(EFFECT_HIT_SPARK, 400, 200, 1.0, 0, 0, 0);   // v * 0.9
    update_effects();
    // Moving first would leave y at 200 and the second effect's x at 401; with the new speed
    // applied first they are 200.08 and 400.9.
    EXPECT_DOUBLE_EQ(effects[0].y, 200.08);
    EXPECT_DOUBLE_EQ(effects[1].x, 400.9);
    EXPECT_EQ(effects[0].angle, 4);
}
