// A small stage world for the shot, effect and actor tests: an empty map with
// a floor, the camera and the cat at known places, every pool empty and the
// run counters at zero. Header-only so each test file can build one.
#pragma once

#include <cstring>

#include "data/save_file.h"
#include "data/stage_file.h"
#include "platform/random.h"
#include "platform/sound.h"
#include "stage/actors/enemy_pool.h"
#include "stage/actors/enemy_step.h"
#include "stage/camera.h"
#include "stage/collision.h"
#include "stage/effects.h"
#include "stage/flow.h"
#include "stage/player.h"
#include "stage/shots.h"

namespace actors_world {

// Map of width x height tiles, all empty except a solid floor in the bottom row.
inline void make_map(int width, int height) {
    std::memset(&current_stage, 0, sizeof current_stage);
    current_stage.width = width;
    current_stage.height = height;
    for (int c = 0; c < width; ++c) current_stage.tiles[(height - 1) * width + c] = 128;
}

inline void set_tile(int col, int row, int value) {
    current_stage.tiles[row * current_stage.width + col] = (uint16_t)value;
}

inline int tile(int col, int row) { return current_stage.tiles[row * current_stage.width + col]; }

// Everything empty; the camera and the cat at (cx, cy); cat 14 x 20 with 3 hearts.
inline void reset(double cx = 400.0, double cy = 200.0) {
    make_map(64, 20);
    reset_enemies();
    reset_effects();
    reset_shots();
    clear_solid_boxes();
    clear_sound_requests();
    std::memset(&player, 0, sizeof player);
    player.x = cx;
    player.y = cy;
    player.width = 14.0;
    player.height = 20.0;
    player.hit_points = 3;
    player.facing = 1;
    camera.x = cx;
    camera.y = cy;
    score = 0;
    hit_stop = 0;
    flash_alpha = 0;
    flash_dark = 0;
    difficulty = 0;
    std::memset(&save_data.treasure, 0, sizeof save_data.treasure);
    seed_random(12345);
    shot_count = 0;
}

inline int live_effects(int kind = -2) {
    int n = 0;
    for (const EffectSlot& e : effects)
        if (e.kind >= 0 && (kind == -2 || e.kind == kind)) ++n;
    return n;
}

inline int live_enemies(int kind = -2) {
    int n = 0;
    for (const EnemySlot& e : enemies)
        if (e.kind >= 0 && (kind == -2 || e.kind == kind)) ++n;
    return n;
}

// Puts an actor of a behaviour-less kind (7) into `slot` by hand: a plain,
// awake, shootable 16 x 16 target with the given hp, past its first step.
inline EnemySlot& place_target(int slot, double x, double y, int hp) {
    EnemySlot& e = enemies[slot];
    std::memset(&e, 0, sizeof e);
    e.kind = 7;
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
