// Small numeric helpers shared by the game's rules.
#pragma once

// The game's π and its full turn in radians, rounded as its rules have them
// (the sine tables, degrees to radians, the title's phases, the boss's aim):
// 3.1416 and 6.2832, not M_PI. Halves, quarters and three quarters of them
// are exact in double.
const double GAME_PI = 3.1416;
const double GAME_TURN = 2 * GAME_PI;

// 1 for x > 0, -1 for x < 0, 0 otherwise (also for NaN).
int sign(double x);
