// Pick-ups of the enemy pool: the goal item, whose touch clears the stage;
// the exit ride it leaves behind, which carries the cat up and away during
// the clear sequence; and the four treasures, the first three remembered per
// difficulty in the save data. Behaviours (step_goal, step_exit_ride,
// step_treasure) are declared below. Units: pixels, frames.
#pragma once

#include "stage/actors/enemy_step.h"

// The goal is taken with the cat's centre closer than this on both axes.
const double GOAL_REACH = 24.0;
// A treasure is taken with the cat's centre closer than this on both axes.
const double TREASURE_REACH = 12.0;
// The exit ride waits this many steps, then accelerates up by EXIT_RIDE_LIFT per step.
const int EXIT_RIDE_WAIT = 30;
const double EXIT_RIDE_LIFT = 0.2;
// Treasure kinds below this one have a flag in save_data.treasure[difficulty].
const int TREASURE_FLAGGED_END = 51;

// 1 if treasure `kind` (48..50) is already owned on the current difficulty,
// else 0 (also for kinds without a flag).
int treasure_owned(int kind);

// How many of the nine treasure flags (three per difficulty) equal `value`.
// Their readers differ: the title counts the flags at 1, while the ending's
// full clear and the boss's turn want none at 0 (any non-zero value counts).
int count_treasure_flags(int value);

// 1 if every one of the nine treasure flags (all difficulties) is set (not 0).
int all_treasures_owned();

// Behaviours, one per way of moving (kinds.h); called by run_behaviour.
void step_goal(EnemySlot& e, EnemyStepContext& c);
void step_exit_ride(EnemySlot& e, EnemyStepContext& c);
void step_treasure(EnemySlot& e, EnemyStepContext& c);
