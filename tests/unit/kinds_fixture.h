// A small world for the actor kinds' tests: a 40 x 15 tile map with a solid
// floor row, empty pools, the cat parked far right in the air, the camera at
// (320, 120) and a fixed random seed. Shared by test_walkers, test_flyers,
// test_objects, test_goal and test_boss.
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
#include "stage/camera.h"
#include "stage/collision.h"
#include "stage/effects.h"
#include "stage/flow.h"
#include "stage/player.h"
#include "stage/shots.h"

namespace kinds_test {

const int MAP_W = 40;
const int MAP_H = 15;
const int FLOOR_ROW = 10;        // tiles of row 10 are solid: the floor's top is y = 160
const double FLOOR_TOP = 160.0;

inline void set_tile(int col, int row, int value) {
    current_stage.tiles[row * current_stage.width + col] = (uint16_t)value;
}

class KindsWorld : public ::testing::Test {
protected:
    void SetUp() override {
        std::memset(&current_stage, 0, sizeof current_stage);
        current_stage.width = MAP_W;
        current_stage.height = MAP_H;
        for (int c = 0; c < MAP_W; ++c) set_tile(c, FLOOR_ROW, 128);
        reset_enemies();
        reset_effects();
        reset_shots();
        clear_solid_boxes();
        std::memset(&player, 0, sizeof player);
        player.width = 14.0;
        player.height = 20.0;
        player.x = 600.0;  // far from everything unless a test moves it
        player.y = 40.0;
        player.hit_points = 3;
        player.lives = 3;
        player.facing = 1;
        player.airborne = 1;
        camera.x = 320.0;
        camera.y = 120.0;
        score = 0;
        stage_start_score = 0;
        hit_stop = 0;
        flash_alpha = 0;
        flash_dark = 0;
        time_left = STAGE_TIME;
        difficulty = DIFF_EASY;
        std::memset(&save_data, 0, sizeof save_data);
        seed_random(1);
        clear_sound_requests();
        set_background(1);
        for (int& b : button_hold) b = -1;
    }

    // Spawns an actor and returns its slot (the slot just given out, even if
    // its first step freed it again).
    int spawn(int kind, double x, double y, int facing = 0, int from_map = 0, double vx = 0.0,
              double vy = 0.0) {
        spawn_enemy(kind, x, y, vx, vy, facing, from_map);
        return enemy_cursor;
    }

    // One frame of the world without the cat: boxes, shots, actors, effects.
    void world_frame() {
        clear_sound_requests();
        clear_solid_boxes();
        register_enemy_boxes();
        update_shots();
        update_enemies();
        update_effects();
    }

    // A whole stage frame with the cat (clock, hit-stop, simulation, fade).
    void stage_frame_logic() {
        clear_sound_requests();
        stage_logic();
    }

    // A travelling shot of `kind` at (x, y); returns its slot.
    int fire(int kind, double x, double y, int facing) {
        spawn_shot(kind, x, y, facing);
        return shot_cursor;
    }

    int count_kind(int kind) const {
        int n = 0;
        for (const EnemySlot& e : enemies)
            if (e.kind == kind) ++n;
        return n;
    }

    int find_kind(int kind) const {
        for (int i = 0; i < ENEMY_SLOTS; ++i)
            if (enemies[i].kind == kind) return i;
        return -1;
    }

    int count_effects(int kind) const {
        int n = 0;
        for (const EffectSlot& f : effects)
            if (f.kind == kind) ++n;
        return n;
    }

    static EnemyStepContext contact(int slot, int hit_x, int hit_y, double new_vx = 0.0, double new_vy = 0.0) {
        EnemyStepContext c = {slot, 0, hit_x, hit_y, new_vx, new_vy};
        return c;
    }
};

}  // namespace kinds_test
