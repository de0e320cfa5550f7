// The whole state of a stage in play, as one record that can be saved and put
// back: every global the stage logic writes (the pools and their cursors, the
// cat, the camera and background, the run counters, the solid boxes, the
// fade) and the state below it that the logic changes (the stage record whose tiles break,
// the save's treasure flags, the random generator). A stage frame run from a
// restored state goes on exactly as it did from the saved one. Tools that
// search or replay from a point (stagebot, the benchmarks) use it.
//
// Not in it: the game mode and the input counters, which belong to the layers
// that drive the stage; the sound requests, cleared every frame;
// the music. A global added to src/stage/ belongs in StageSnapshot, with its
// copy in both functions of stage_state.cpp.
#pragma once

#include <stdint.h>

#include "data/save_file.h"
#include "data/stage_file.h"
#include "stage/actors/enemy_pool.h"
#include "stage/camera.h"
#include "stage/collision.h"
#include "stage/effects.h"
#include "stage/player.h"
#include "stage/shots.h"

// A saved stage state. Written by save_stage_state; lives as long as its
// owner keeps it. The solid boxes' `contact` pointers point into `enemies`
// (the globals), which is where restore_stage_state puts the actors back.
struct StageSnapshot {
    StageData stage;  // current_stage
    SaveData save;    // save_data
    uint32_t random_state;

    PlayerState player;
    EnemySlot enemies[ENEMY_SLOTS];
    int enemy_cursor;
    ShotSlot shots[MAX_SHOTS];
    int shot_cursor;
    int shot_count;
    EffectSlot effects[MAX_EFFECTS];
    int effect_cursor;
    int live_effect_count;
    SolidBox solid_boxes[MAX_SOLID_BOXES];
    int solid_box_count;

    Camera camera;
    int background_kind;
    int background_frame;

    int stage_index;
    int score;
    int stage_start_score;
    int time_left;
    int hit_stop;
    int flash_alpha;
    int flash_dark;
    int difficulty;
    int fade_closing;  // the fade, which the cat's clear and life-lost sequences wait on
    int fade_value;
    int fade_kind;
};

// Copies the current stage state into `s`.
void save_stage_state(StageSnapshot& s);
// Puts the state saved in `s` back into the globals.
void restore_stage_state(const StageSnapshot& s);
