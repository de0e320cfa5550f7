// Player shots: the pool of 32 shot slots, starting a shot, moving it with its
// body effect, the growing blast ring, and breaking breakable tiles in reach.
// Owns `shots`, `shot_cursor`, `shot_count`. Units: world pixels, frames.
#pragma once

// Shot kinds. Kind 3 is never started.
enum ShotKind {
    SHOT_SMALL = 0,   // 16 px reach, rides a 4 px/frame body for 12 updates
    SHOT_MEDIUM = 1,  // 20 px reach, 6 px/frame, 18 updates
    SHOT_LARGE = 2,   // 32 px reach, 10 px/frame, 21 updates
    SHOT_BLAST = 4    // ring from 32 px growing until 160 px, stays where started
};

const int MAX_SHOTS = 32;
// Written into a body effect's `value` while the effect carries a shot.
const int SHOT_MARKER = 999;
// Blast radius (pixels) at which the blast ends in its next update.
const int BLAST_END_RADIUS = 160;

// One shot. Written by spawn_shot and update_shots; read by the enemies' shot
// scan. Lives from spawn_shot until update_shots frees it; reset at stage start.
struct ShotSlot {
    int kind;          // -1 free, else a ShotKind
    int age;           // updates since spawning
    int facing;        // 1 flying right, 0 left; copied from the body effect's flip
    double x;          // centre x, world pixels
    double y;          // centre y, world pixels
    int trail_effect;  // index into `effects` of the body that carries the shot (kinds 0..2)
    int radius;        // reach in pixels, for enemies and for tiles
};

extern ShotSlot shots[MAX_SHOTS];
extern int shot_cursor;  // ring cursor, 0..31: the slot last given out
extern int shot_count;   // shots live when update_shots last ran (freed ones included)

// Frees all 32 slots and puts the cursor on 0. Called at stage start.
// Start-up calls it too: the title and the simulator's counts see the pool
// before the first stage start. `facing` stays 0 in never-used slots.
void reset_shots();
// Starts a shot of `kind` centred at (x, y); kinds 0..2 spawn their body
// effect flying towards `facing` (1 right). Does nothing when the pool is full.
void spawn_shot(int kind, double x, double y, int facing);
// One update of every live shot, in slot order: follow the body or grow the
// blast, break tiles in reach, end finished shots. Once per simulated stage
// frame before the enemies and the player, not while the cat is dying.
void update_shots();
// Breaks every tile of value >= 224 whose centre lies strictly inside the
// circle (cx, cy, r): debris, dust, tile set to 0, +20 score per tile and one
// sound 15 per call if anything broke. Clamped to the map.
void break_blocks(int cx, int cy, int r);
// The blast's growth rule: the radius after one update of a blast of `radius`.
// Gives 40, 48, 56, ..., 159, 162 from 32 (the products formed wider than a
// double, as the rule has them, not rounded as plain doubles would be).
int blast_next_radius(int radius);
