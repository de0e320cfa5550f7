// The small stage world of the unit tests of stage logic: a map of empty tiles
// over a solid floor, every pool empty, the run counters at zero, the cat and
// the camera at known places and a fixed random seed. Its shapes: the open
// field (64 x 20 tiles, the cat wherever a test puts it) for the shots,
// effects and the enemy pool and step; the room (40 x 15 tiles, the cat
// parked in the air far right) that the ActorsWorld fixture of the kinds'
// tests (walkers, flyers, objects, goal, boss) starts from; and the shapes
// the cat's and the stage flow's tests give themselves.
#pragma once

#include <gtest/gtest.h>

#include <cstring>

#include "data/save_file.h"
#include "data/stage_file.h"
#include "platform/input.h"
#include "platform/random.h"
#include "platform/sound.h"
#include "stage/actors/enemy_pool.h"
#include "stage/actors/enemy_step.h"
#include "stage/actors/kinds.h"
#include "stage/camera.h"
#include "stage/collision.h"
#include "stage/effects.h"
#include "stage/flow.h"
#include "stage/player.h"
#include "stage/shots.h"

namespace actors_world {

struct WorldShape {
    int width, height;    // tiles
    int floor_row;        // the top row of solid tiles (128)
    int floor_rows;       // solid rows from floor_row down, 1 or more
    double cat_x, cat_y;  // pixels
    int cat_airborne;
    double camera_x, camera_y;
    unsigned seed;
};

// The room of the kinds' tests: 40 x 15 tiles, the floor on row 10 (its top
// at y = 160), the cat in the air at (600, 40), far from everything unless a
// test moves it, the camera at (320, 120), seed 1.
const int MAP_W = 40;
const int MAP_H = 15;
const int FLOOR_ROW = 10;
const double FLOOR_TOP = 160.0;
const WorldShape ROOM = {MAP_W, MAP_H, FLOOR_ROW, 1, 600.0, 40.0, 1, 320.0, 120.0, 1};

// The open field: 64 x 20 tiles, the floor on the bottom row (its top at
// y = 304), the cat standing at (cx, cy) with the camera on it, seed 12345.
inline WorldShape field(double cx = 400.0, double cy = 200.0) { return {64, 20, 19, 1, cx, cy, 0, cx, cy, 12345}; }

inline void set_tile(int col, int row, int value) {
    current_stage.tiles[row * current_stage.width + col] = (uint16_t)value;
}

inline int tile(int col, int row) { return current_stage.tiles[row * current_stage.width + col]; }

// Everything of the stage empty or at its start: the map of `w`, the pools,
// the solid boxes and sound requests, the run counters, the save record, the
// buttons released; the cat 14 x 20 with 3 hearts and 3 lives, facing right.
inline void reset_world(const WorldShape& w) {
    std::memset(&current_stage, 0, sizeof current_stage);
    current_stage.width = w.width;
    current_stage.height = w.height;
    for (int r = w.floor_row; r < w.floor_row + w.floor_rows; ++r)
        for (int c = 0; c < w.width; ++c) set_tile(c, r, 128);
    reset_enemies();
    reset_effects();
    reset_shots();
    shot_count = 0;
    clear_solid_boxes();
    clear_sound_requests();
    std::memset(&player, 0, sizeof player);
    player.x = w.cat_x;
    player.y = w.cat_y;
    player.width = 14.0;
    player.height = 20.0;
    player.hit_points = 3;
    player.lives = 3;
    player.facing = 1;
    player.airborne = w.cat_airborne;
    camera.x = w.camera_x;
    camera.y = w.camera_y;
    score = 0;
    stage_start_score = 0;
    hit_stop = 0;
    flash_alpha = 0;
    flash_dark = 0;
    time_left = STAGE_TIME;
    difficulty = DIFF_EASY;
    std::memset(&save_data, 0, sizeof save_data);
    seed_random(w.seed);
    set_background(1);
    for (int& b : button_hold) b = -1;
}

// The open field with the cat and the camera at (cx, cy).
inline void reset(double cx = 400.0, double cy = 200.0) { reset_world(field(cx, cy)); }

// The kinds' tests start in the room; a test that loops over cases calls
// SetUp() again for each.
class ActorsWorld : public ::testing::Test {
  protected:
    void SetUp() override { reset_world(ROOM); }
};

// Live effects of `kind` (-2: of every kind).
inline int live_effects(int kind = -2) {
    int n = 0;
    for (const EffectSlot& e : effects)
        if (e.kind >= 0 && (kind == -2 || e.kind == kind)) ++n;
    return n;
}

// Live actors of `kind` (-2: of every kind).
inline int live_enemies(int kind = -2) {
    int n = 0;
    for (const EnemySlot& e : enemies)
        if (e.kind >= 0 && (kind == -2 || e.kind == kind)) ++n;
    return n;
}

// The first slot holding an actor of `kind`, or -1.
inline int slot_of_kind(int kind) {
    for (int i = 0; i < ENEMY_SLOTS; ++i)
        if (enemies[i].kind == kind) return i;
    return -1;
}

// Spawns an actor and returns its slot (the slot just given out, even if its
// first step freed it again).
inline int spawn(int kind, double x, double y, int facing = 0, int from_map = 0, double vx = 0.0, double vy = 0.0) {
    spawn_enemy(kind, x, y, vx, vy, facing, from_map);
    return enemy_cursor;
}

// A travelling shot of `kind` at (x, y) through the game's own spawn; returns its slot.
inline int fire(int kind, double x, double y, int facing) {
    spawn_shot(kind, x, y, facing);
    return shot_cursor;
}

// One frame of the world without the cat: boxes, shots, actors, effects.
inline void world_frame() {
    clear_sound_requests();
    clear_solid_boxes();
    register_enemy_boxes();
    update_shots();
    update_enemies();
    update_effects();
}

// A whole stage frame with the cat (clock, hit-stop, simulation, fade).
inline void stage_frame_logic() {
    clear_sound_requests();
    stage_logic();
}

// The step context of `slot` with the collision results of its move.
inline EnemyStepContext contact(int slot, int hit_x, int hit_y, double new_vx = 0.0, double new_vy = 0.0) {
    EnemyStepContext c = {slot, 0, hit_x, hit_y, new_vx, new_vy};
    return c;
}

// Puts an actor of a behaviour-less kind (the table's first number without a
// row) into `slot` by hand: a plain,
// awake, shootable 16 x 16 target with the given hp, past its first step.
inline EnemySlot& place_target(int slot, double x, double y, int hp) {
    EnemySlot& e = enemies[slot];
    std::memset(&e, 0, sizeof e);
    e.kind = kind_without_row(0);
    e.timer = 5;
    e.x = e.prev_x = x;
    e.y = e.prev_y = y;
    e.box_w = e.box_h = 16.0;
    e.hp = hp;
    e.collide_flags = -1;
    e.hurts_player = 0;
    e.shot_response = 1;
    e.absorb_level = -1;
    e.fall_removal = 1;
    e.active = 1;
    return e;
}

// A shot in `slot` standing at (x, y) by hand; travelling kinds get a body effect
// with the marker so that absorption can be seen.
inline ShotSlot& place_shot(int slot, int kind, double x, double y, int facing) {
    ShotSlot& s = shots[slot];
    s.kind = kind;
    s.age = 1;
    s.facing = facing;
    s.x = x;
    s.y = y;
    s.radius = kind == SHOT_SMALL ? 16 : kind == SHOT_MEDIUM ? 20 : 32;
    s.trail_effect = 0;
    if (kind <= SHOT_LARGE) {
        spawn_effect(kind, x, y, 0.0, 0.0, facing, 0);
        s.trail_effect = effect_cursor;
        effects[effect_cursor].value = SHOT_MARKER;
    }
    return s;
}

}  // namespace actors_world
