// Enemies that ignore gravity: the fever flyer that the cat's fever rains
// onto the screen (it flees the cat except during fever), the two bobbers
// that swing up and down on a sine around their placed height, and the
// chaser that homes in on the cat and is stopped by walls. Their behaviours
// (step_fever_flyer, step_bobber, step_chaser) are declared below.
// Units: pixels, pixels per frame, radians for the sines.
#pragma once

#include "stage/actors/enemy_step.h"

// Swing of a bobber: y = centre + amplitude * sin(timer * rate), with the
// amplitude and rate of its row's swing motion (kinds.cpp).
// Index in `dwork` of a bobber's placed height, the centre of its swing.
const int BOBBER_CENTRE = 0;

// Homing and fleeing: speed change per axis per step, and the limit per axis.
const double FLYER_SPEED_LIMIT = 2.0;
const double FEVER_FLYER_HOMING = 0.01;   // towards the cat during fever
const double FEVER_FLYER_FLEEING = 0.04;  // away from it otherwise
const double CHASER_HOMING = 0.01;
// A fever flyer is freed once outside this half-size window around the camera.
const double FEVER_FLYER_WINDOW_X = 180.0;
const double FEVER_FLYER_WINDOW_Y = 140.0;

// Behaviours, one per way of moving (kinds.h); called by run_behaviour.
void step_fever_flyer(EnemySlot& e, EnemyStepContext& c);
void step_bobber(EnemySlot& e, EnemyStepContext& c);
void step_chaser(EnemySlot& e, EnemyStepContext& c);
