// Small numeric helpers shared by the game's rules.
#pragma once

// 1 for x > 0, -1 for x < 0, 0 otherwise (also for NaN).
int sign(double x);
