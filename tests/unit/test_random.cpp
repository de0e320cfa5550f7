// The generator's exact sequence, random_range's step rule and sign.
#include "platform/maths.h"
#include "platform/random.h"

#include <gtest/gtest.h>

TEST(Random, DrawsAreBits16To30OfTheLcgState) {
    random_state = 1;
    // 1 * 22695477 + 1 = 22695478 = 0x015A4D36 -> bits 16..30 = 0x15A = 346.
    EXPECT_EQ(random_int(), 346);
    EXPECT_EQ(random_state, 22695478u);
    // The state wraps modulo 2^32 and bit 31 never shows.
    random_state = 0xFFFFFFFFu;
    uint32_t expected_state = 0xFFFFFFFFu * 22695477u + 1u;
    EXPECT_EQ(random_int(), (int)((expected_state >> 16) & 0x7fff));
    for (int i = 0; i < 1000; i++) {
        int r = random_int();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, 32767);
    }
}

TEST(Random, SeedingMakesOneDiscardedDraw) {
    seed_random(1);
    EXPECT_EQ(random_state, 22695478u);
    seed_random(1234);
    uint32_t after_seed = random_state;
    random_state = 1234;
    random_int();
    EXPECT_EQ(after_seed, random_state);
}

TEST(Random, RangeStepsOfAThousandthAndNoDrawForEmptyRanges) {
    // hi - lo not above 0: lo, and the state does not move.
    random_state = 77;
    EXPECT_EQ(random_range(5.0, 5.0), 5.0);
    EXPECT_EQ(random_range(5.0, 2.0), 5.0);
    EXPECT_EQ(random_state, 77u);

    // n = 2000 for (1, 3): one draw r, result 1 + (r % 2000) / 1000.
    random_state = 1;
    double v = random_range(1.0, 3.0);
    EXPECT_DOUBLE_EQ(v, 1.0 + (346 % 2000) / 1000.0);
    EXPECT_EQ(random_state, 22695478u);

    // Narrower than 0.001: n = 0, the result is lo.
    random_state = 5;
    EXPECT_EQ(random_range(2.0, 2.0005), 2.0);

    random_state = 99;
    for (int i = 0; i < 500; i++) {
        double x = random_range(-1.5, 0.5);
        ASSERT_GE(x, -1.5);
        ASSERT_LT(x, 0.5);
    }
}

TEST(Maths, Sign) {
    EXPECT_EQ(sign(0.25), 1);
    EXPECT_EQ(sign(-1e-300), -1);
    EXPECT_EQ(sign(0.0), 0);
    EXPECT_EQ(sign(-0.0), 0);
}
