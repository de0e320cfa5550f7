// The busy field that the stage-state test and the stress benchmark play in:
// a 100 x 20 map with ground from row 15, a band of breakable tiles at row 11
// and one-way ledges at row 9 (with `crates`, also two-tile breakable columns
// on the ground), every pool empty, and the cat standing in its middle at
// (800, 230) under the camera with the clock at 3000 frames. Each user then
// fills the field with its own crowd of actors, shots and effects.
#pragma once

#include <stdint.h>

#include <cstring>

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

struct BusyField {
    uint32_t seed;
    int crates;            // 1: breakable columns two tiles high on the ground, every sixth column
    int hit_points;        // the cat's
    int invincible_timer;  // frames
    int gauge;             // the cat's shot gauge
};

inline void build_busy_field(const BusyField& f) {
    seed_random(f.seed);
    std::memset(&current_stage, 0, sizeof current_stage);
    current_stage.theme = 1;
    current_stage.width = 100;
    current_stage.height = 20;
    for (int c = 0; c < 100; ++c) {
        for (int r = 15; r < 20; ++r) current_stage.tiles[r * 100 + c] = 128;
        if (c % 3 == 0) current_stage.tiles[11 * 100 + c] = 230;
        if (c % 7 == 0) current_stage.tiles[9 * 100 + c] = 100;
        if (f.crates && c % 6 == 3) current_stage.tiles[13 * 100 + c] = current_stage.tiles[14 * 100 + c] = 240;
    }
    clear_solid_boxes();
    reset_enemies();
    reset_effects();
    reset_shots();
    std::memset(&save_data.treasure, 0, sizeof save_data.treasure);
    std::memset(&player, 0, sizeof player);
    player.x = 800;
    player.y = 230;
    player.width = 14;
    player.height = 20;
    player.hit_points = f.hit_points;
    player.facing = 1;
    player.in_control = 1;
    player.invincible_timer = f.invincible_timer;
    player.gauge = f.gauge;
    camera.x = 800;
    camera.y = 230;
    score = 0;
    hit_stop = 0;
    time_left = 3000;
    fade_value = 0;
    fade_closing = 0;
}
