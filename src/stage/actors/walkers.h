// Ground enemies that walk or hop under gravity and turn at walls: the tall
// walker, the shelled walker that sheds its shell at the first hit and goes on
// bare, the shed shell, and the hopper. Their behaviours (step_walker,
// step_shelled, step_bare, step_shell, step_hopper) are declared below and
// called from the kind dispatch (kinds.cpp).
// Units: pixels, pixels per frame, pixels per frame per frame.
#pragma once

#include "stage/actors/enemy_step.h"

// Vertical speed of a new hop, given when a hopper comes down on something.
const double HOP_SPEED = -4.0;
// The ledge probes look this far below the centre (2 px under the feet of a 36 px box).
const double LEDGE_PROBE_DEPTH = 20.0;
// ... at these two distances ahead of the centre.
const double LEDGE_PROBE_NEAR = 2.0;
const double LEDGE_PROBE_FAR = 16.0;

// 1 when a walker at (x, y) heading right (facing 1) or left (0) has neither
// a solid nor a one-way tile under either ledge probe ahead of it.
int ledge_ahead(double x, double y, int facing);

// Behaviours, one per way of moving (kinds.h); called by run_behaviour.
void step_walker(EnemySlot& e, EnemyStepContext& c);
void step_shelled(EnemySlot& e, EnemyStepContext& c);
void step_bare(EnemySlot& e, EnemyStepContext& c);
void step_shell(EnemySlot& e, EnemyStepContext& c);
void step_hopper(EnemySlot& e, EnemyStepContext& c);
