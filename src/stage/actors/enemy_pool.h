// The enemy pool: every actor of a stage other than the cat, its shots and the
// effects (enemies, the boss and its bullets, springs, lifts, blocks, the
// hazard, the goal item, the exit ride, treasures) lives in one of 128
// EnemySlot records. Owns `enemies` and `enemy_cursor`, the ring allocation,
// the per-frame update loop and the solid boxes of solid actors. The step of
// one actor is in enemy_step; the kinds' table in kinds; their behaviours in
// their family files (walkers, flyers, objects, goal, boss); their drawing in
// screens/actors_draw.
#pragma once

#include "stage/actors/kinds.h"

const int ENEMY_SLOTS = 128;

// Work fields shared by every kind. Each family header names the other
// indices of `iwork` and `dwork` its kinds use; all others stay 0.
// Index in `iwork` of the shot mark: 1 once a shot touched an actor of shot
// response 2 (set by the shot scan, read and cleared by its behaviour).
const int SHOT_TOUCHED = 0;
// Index in `iwork` of the touch bits word, the `contact` of the actor's SolidBox.
const int TOUCH_BITS = 15;
// Falling this far below the map's bottom edge (pixels) frees an actor with `fall_removal`.
const int FALL_REMOVAL_DEPTH = 1280;

// One actor. Written by spawn_enemy (defaults), by enemy_step and the kind's
// behaviour (everything), by move_and_collide through `iwork[TOUCH_BITS]`.
// Lives from spawn_enemy until its own step frees it; all slots are reset at
// stage start. Positions are world pixels of the centre, y downwards.
struct EnemySlot {
    int kind;       // EnemyKind; negative = free
    int timer;      // 0 during the first step, +1 at the end of every step
    double prev_x;  // x at the start of the current step
    double prev_y;  // y at the start of the current step
    double x;       // centre x
    double y;       // centre y
    double vx;      // pixels per frame
    double vy;      // pixels per frame
    int facing;     // 1 = facing right, also FLIP_H of the sprite (the sheet faces left)
    int angle;      // sprite rotation, 256 steps per turn
    int frame;      // animation frame, side by side right of src_x
    double box_w;   // collision box width, pixels
    double box_h;   // collision box height, pixels
    int src_x;      // frame 0 of the sprite in TEX_ENEMY
    int src_y;
    int src_w;  // sprite size, in the texture and on screen
    int src_h;
    int iwork[16];      // per-kind integers; iwork[TOUCH_BITS] = touch bits
    double dwork[16];   // per-kind reals
    int hp;             // hit points; 0 or 1: the first damaging hit kills
    int dying;          // 1 = killed: spins and falls until out of view
    int collide_flags;  // COLLIDE_* for move_and_collide; -1 = no collision
    int hurts_player;   // 1 = touching it costs the cat a heart
    int shot_response;  // 0 shots pass; 1 shots damage it; 2 a shot sets iwork[SHOT_TOUCHED] = 1
    int solid;          // 1 = registers a SolidBox every frame
    int solid_flags;    // push_flags of that SolidBox (BOX_REPEL_*)
    int absorb_level;   // a hitting shot of kind <= this is stopped; -1 = none
    int fever_trigger;  // 1 = its kill at power level 1 starts fever
    int fall_removal;   // 1 = freed once y is 1280 px below the map's bottom
    int role;           // 0 plain; 1 boss (brings the goal); 2 bonus block
    int active;         // 1 once the camera came near
};

extern EnemySlot enemies[ENEMY_SLOTS];
extern int enemy_cursor;  // ring cursor, 0..127: the slot most recently given out

// Frees all 128 slots and puts the cursor on 0. Called at stage start before
// the stage's actors are spawned.
void reset_enemies();
// Takes the first free slot from the cursor on along the ring, fills it with
// the spawn defaults and runs its first step at once (enemy_step). `from_map`
// is 1 only for actors placed from the stage file. Returns the slot filled,
// or -1 when the pool is full (and nothing happened).
int spawn_enemy(int kind, double x, double y, double vx, double vy, int facing, int from_map);
// Steps every live slot once, in slot order, seeing slots as they are when
// reached. Once per simulated stage frame after update_shots.
void update_enemies();
// Registers the SolidBox of every live, solid, not dying actor with its
// positions of the end of the previous frame. After clear_solid_boxes.
void register_enemy_boxes();
