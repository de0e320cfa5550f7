// Stage objects that live in the enemy pool: the springs, the lift, the hard
// blocks (two plain, one bonus) and the fixed hazard. All but the hazard are
// solid: each registers a SolidBox every frame, so the cat and the walkers
// stand on them. Their behaviours (step_spring, step_lift, step_hard_block,
// step_fixed) are declared below. Units: pixels, frames, radians.
#pragma once

#include "stage/actors/enemy_step.h"

// Index in `iwork` of a spring's bounce counter: 0 at rest, else 3..11.
const int SPRING_BOUNCE = 1;
// The bounce counter returns to rest when it reaches this value.
const int SPRING_BOUNCE_END = 12;

// Index in `dwork` of the lift's placed height, the centre of its swing.
const int LIFT_CENTRE = 0;

// Lift swing: y = centre + LIFT_SWING * cos(timer * LIFT_RATE), a full swing
// every 314 frames, 128 pixels from top to bottom.
const double LIFT_SWING = 64.0;
const double LIFT_RATE = 0.02;

// Hit points a hard block is held at: only 2 points within one step break it.
const int HARD_BLOCK_HP = 2;

// Behaviours, one per way of moving (kinds.h); called by run_behaviour.
void step_spring(EnemySlot& e, EnemyStepContext& c);
void step_hard_block(EnemySlot& e, EnemyStepContext& c);
void step_lift(EnemySlot& e, EnemyStepContext& c);
void step_fixed(EnemySlot& e, EnemyStepContext& c);
