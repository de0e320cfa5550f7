// The enemy pool: the 128 actor slots with their ring cursor, spawning with
// the spawn defaults (and the actor's first step at once), the per-frame loop
// over all live slots and the SolidBoxes of solid actors.
#include "stage/actors/enemy_pool.h"

#include "stage/actors/enemy_step.h"
#include "stage/collision.h"
#include "stage/pool_walk.h"

EnemySlot enemies[ENEMY_SLOTS];
int enemy_cursor = 0;

void reset_enemies() {
    for (int i = 0; i < ENEMY_SLOTS; ++i) enemies[i].kind = -1;
    enemy_cursor = 0;
}

int spawn_enemy(int kind, double x, double y, double vx, double vy, int facing, int from_map) {
    enemy_cursor = walk_to_free_slot(enemies, ENEMY_SLOTS, enemy_cursor);
    EnemySlot& e = enemies[enemy_cursor];
    if (e.kind >= 0) return -1;  // pool full: the caller goes on as if it had spawned
    e.kind = kind;
    e.timer = 0;
    e.x = x;
    e.y = y;
    e.prev_x = x;
    e.prev_y = y;
    e.vx = vx;
    e.vy = vy;
    e.box_w = 16.0;
    e.box_h = 16.0;
    e.facing = facing;
    e.angle = 0;
    e.frame = 0;
    e.active = 0;
    for (int i = 0; i < 16; ++i) {
        e.iwork[i] = 0;
        e.dwork[i] = 0.0;
    }
    e.hp = 0;
    e.dying = 0;
    e.collide_flags = -1;
    e.hurts_player = 1;
    e.shot_response = 0;
    e.solid = 0;
    e.solid_flags = 0;
    e.absorb_level = -1;
    e.fever_trigger = 0;
    e.fall_removal = 1;
    e.role = 0;
    // A kind without a look never sets its rectangle; an empty one draws nothing
    // instead of the picture of the slot's previous actor.
    e.src_x = e.src_y = e.src_w = e.src_h = 0;
    const int slot = enemy_cursor;
    enemy_step(slot, from_map);
    return slot;
}

void update_enemies() {
    for (int i = 0; i < ENEMY_SLOTS; ++i)
        if (enemies[i].kind >= 0) enemy_step(i, 0);
}

void register_enemy_boxes() {
    for (int i = 0; i < ENEMY_SLOTS; ++i) {
        EnemySlot& e = enemies[i];
        if (e.kind < 0 || e.solid != 1 || e.dying != 0) continue;
        register_solid_box(e.x, e.y, e.vx, e.vy, e.prev_x, e.prev_y, e.box_w, e.box_h, e.solid_flags,
                           &e.iwork[TOUCH_BITS]);
    }
}
