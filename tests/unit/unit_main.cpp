// The unit tests' entry: the start-up tables the game code reads (spray
// directions, free effect and shot pools), then every test.
#include "stage/actors/enemy_pool.h"
#include "stage/effects.h"
#include "stage/shots.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    reset_effects();
    reset_shots();
    reset_enemies();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
