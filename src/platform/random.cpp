// The generator: a 32-bit linear congruential sequence whose draws return
// bits 16..30 of the new state. The order of draws is part of the game's
// behaviour (the simulator replays a seed exactly), so nothing draws idly.
#include "platform/random.h"

#include <limits.h>

uint32_t random_state = 0;

void seed_random(uint32_t seed) {
    random_state = seed;
    random_int();
}

int random_int() {
    random_state = random_state * 22695477u + 1u;
    return (int)((random_state >> 16) & 0x7fff);
}

double random_range(double lo, double hi) {
    if (!(hi - lo > 0.0)) return lo;
    // Steps of 0.001; a span too wide for an int keeps the largest count.
    double steps = (hi - lo) * 1000.0;
    int n = steps >= (double)INT_MAX ? INT_MAX : (int)steps;
    int r = random_int();
    if (n == 0) return lo;
    return lo + (double)(r % n) / 1000.0;
}
