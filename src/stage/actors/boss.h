// The boss and what it fires. The boss (EK_BOSS) turns into the summoner
// (EK_BOSS_SUMMONER) in its first step when all nine treasures are owned;
// both rise from 320 pixels below their home, then drift after the cat and
// recoil when hit. The boss fires fans of bullets (EK_BOSS_BULLET) that slow
// down, aim at the cat and accelerate; the summoner sends chasers and shelled
// walkers. Behaviours: step_boss, step_boss_bullet, below.
// Units: pixels, pixels per frame, frames, radians.
#pragma once

#include "stage/actors/enemy_step.h"

// The two forms' own numbers (drift, speed limits, attack schedule) are
// their rows' boss motion (kinds.cpp).

// The boss starts this far below its home and rises from BOSS_RISE_START on.
const double BOSS_RISE_DEPTH = 320.0;
const int BOSS_RISE_START = 60;
// Index in `iwork` of the animation quarter (0..3 of its 16-step cycle), of
// the phase (0 rising, 1 fighting) and of the hp at the end of the last
// fighting step; in `dwork` of the home height.
const int BOSS_ANIM_QUARTER = 0;
const int BOSS_PHASE = 1;
const int BOSS_LAST_HP = 2;
const int BOSS_HOME = 0;
// Extra hit points of a boss that became the summoner.
const int SUMMONER_EXTRA_HP = 10;
// Background kind shown while the summoner fights.
const int SUMMONER_BACKGROUND = 7;

// Index in `dwork` of a bullet's flight angle (radians) and speed.
const int BULLET_ANGLE = 1;
const int BULLET_SPEED = 2;
// A bullet slows down until this step, then aims at the cat and accelerates.
const int BULLET_AIM_STEP = 60;


// Behaviours, one per way of moving (kinds.h); called by run_behaviour.
void step_boss(EnemySlot& e, EnemyStepContext& c);
void step_boss_bullet(EnemySlot& e, EnemyStepContext& c);
