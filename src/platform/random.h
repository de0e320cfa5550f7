// The game's one pseudo-random generator.
// Every random choice of the game is a draw of random_int (or random_range),
// so the whole game is a function of the seed and the input.
#pragma once
#include <stdint.h>

// Generator state, a 32-bit linear congruential sequence. Whole program;
// written only by seed_random and random_int.
extern uint32_t random_state;

// Sets the state to `seed` and makes the one discarded draw of start-up.
// The game seeds with the calendar time in seconds; the simulator with its --seed.
void seed_random(uint32_t seed);

// One draw: state = state * 22695477 + 1 (mod 2^32); returns bits 16..30, 0..32767.
int random_int();

// lo + (r % n) / 1000 with n = trunc((hi - lo) * 1000): lo up to (not incl.) hi
// in steps of 0.001. No draw when hi - lo is not above 0 (result lo).
double random_range(double lo, double hi);
