// The whole state of a stage in play, as one record that can be saved and put
// back: every global the stage logic writes (the pools and their cursors, the
// cat, the camera and background, the run counters, the solid boxes, the
// fade) and the state below it that the logic changes (the stage record whose
// tiles break, the save's treasure flags, the random generator). A stage frame
// run from a restored state goes on exactly as it did from the saved one.
// Tools that search or replay from a point (stagebot, the benchmarks) use it.
//
// Not in it: the game mode and the input counters, which belong to the layers
// that drive the stage; the sound requests, cleared every frame; the music.
//
// The state is the list STAGE_STATE_GLOBALS, written once: the snapshot's
// fields, the save and the restore are all made from it, so a global cannot
// be saved and not restored. A global with storage in src/stage, src/data or
// src/mode that is missing from the list fails the unit test
// StageState.EveryGlobalOfTheStageAndTheDataIsInTheSnapshot, which reads the
// game library's symbols.
#pragma once

#include <stdint.h>

#include "data/save_file.h"
#include "data/stage_file.h"
#include "mode/fade.h"
#include "platform/random.h"
#include "stage/actors/enemy_pool.h"
#include "stage/camera.h"
#include "stage/collision.h"
#include "stage/effects.h"
#include "stage/flow.h"
#include "stage/player.h"
#include "stage/shots.h"

// X(global) for every global of the stage's state, by owner. The solid boxes'
// `contact` pointers point into `enemies` (the global), which is where a
// restore puts the actors back.
// clang-format off
#define STAGE_STATE_GLOBALS(X)                                                         \
    X(current_stage) X(save_data) X(random_state)                                      \
    X(player)                                                                          \
    X(enemies) X(enemy_cursor)                                                         \
    X(shots) X(shot_cursor) X(shot_count)                                              \
    X(effects) X(effect_cursor) X(live_effect_count)                                   \
    X(solid_boxes) X(solid_box_count)                                                  \
    X(camera) X(background_kind) X(background_frame)                                   \
    X(stage_index) X(score) X(stage_start_score) X(time_left) X(hit_stop)              \
    X(flash_alpha) X(flash_dark) X(difficulty)                                         \
    X(fade_closing) X(fade_value) X(fade_kind)
// clang-format on

// A saved stage state: one field of the same name and type per global of the
// list. Written by save_stage_state; lives as long as its owner keeps it.
struct StageSnapshot {
#define KV_STAGE_STATE_FIELD(g) decltype(::g) g;
    STAGE_STATE_GLOBALS(KV_STAGE_STATE_FIELD)
#undef KV_STAGE_STATE_FIELD
};

// The globals of the list by name, each followed by one space (for the check
// that the list is complete).
extern const char stage_state_names[];

// Copies the current stage state into `s`.
void save_stage_state(StageSnapshot& s);
// Puts the state saved in `s` back into the globals.
void restore_stage_state(const StageSnapshot& s);
