// Effects and particles: the pool of 1024 decorative sprites (dust, sparks,
// debris, pop-ups, the bodies of travelling shots), spawning, the per-kind
// rules and culling around the camera (screens/effects_draw.h draws them).
// Owns `effects` and `effect_cursor`. Units: world pixels, frames, 256 steps per turn.
#pragma once

enum EffectKind {
    EFFECT_SHOT_SMALL = 0,     // body of SHOT_SMALL, 16 x 16, front pass, 12 updates
    EFFECT_SHOT_MEDIUM = 1,    // body of SHOT_MEDIUM, 20 x 20, 18 updates
    EFFECT_SHOT_LARGE = 2,     // body of SHOT_LARGE, 24 x 32, 21 updates
    EFFECT_DEBRIS = 10,        // quarter of a broken tile, falls out of view
    EFFECT_RING_SPARK = 20,    // blast ring spark
    EFFECT_TWINKLE = 21,       // title screen twinkle
    EFFECT_BLOCK_DUST = 22,    // dust of a broken tile
    EFFECT_HURT_SPARK = 23,    // cat hurt or dying
    EFFECT_DEFEAT_SPARK = 24,  // enemy defeated
    EFFECT_BIG_SPARK = 25,     // boss and bonus defeats, other actors
    EFFECT_HIT_SPARK = 26,     // a hit that an absorbing actor survives
    EFFECT_SMOKE = 27,         // smoke puff of an actor
    EFFECT_BLAST_FLASH = 30,   // the flash at a blast start, 64 x 64
    EFFECT_DUST = 31,          // the cat's dust puff, 8 x 8
    EFFECT_POP = 32,           // pop at a shot's end and sparkles, 8 x 8
    EFFECT_DIGIT = 100         // one digit of a number pop-up, 16 x 24
};

const int MAX_EFFECTS = 1024;

// One effect. Written by spawn_effect and by its kind's rule in update_effects;
// a shot writes `value` of its body, enemies may free a shot body. Lives from
// spawn_effect until its rule, the culling or an overwrite frees it; reset at
// stage start and at the title and ending entries.
struct EffectSlot {
    int kind;   // EffectKind; negative = free
    int age;    // frames since spawning; the first update sees 0
    double x;   // centre x, world pixels
    double y;   // centre y, world pixels
    double vx;  // pixels per frame
    double vy;  // pixels per frame
    int flip;   // FLIP_H etc. for drawing; a shot body's facing; a digit's digit at spawn
    int angle;  // rotation, 0..255
    int frame;  // animation frame: source left is src_x + frame * src_w
    int alpha;  // opacity 0..255
    int value;  // digit of a digit effect; SHOT_MARKER while a shot owns this body
    int src_x;  // source rectangle in TEX_EFFECT, set by the rule at age 0
    int src_y;
    int src_w;  // also the drawn size
    int src_h;
    int front;  // 1 = drawn in the second pass, over all others
};

extern EffectSlot effects[MAX_EFFECTS];
extern int effect_cursor;  // ring cursor, 0..1023: the slot last filled
// Number of live slots. Kept exact by reset_effects, spawn_effect and
// free_effect, recounted by every update_effects. While it says 1024 a spawn
// skips the ring walk (it would end on the cursor's slot anyway), so a full
// pool does not cost a 1024-slot walk per spark. Code that writes `kind` of
// slots directly (a snapshot restore) sets it to the live count of what it wrote.
extern int live_effect_count;

// The direction of a spray spark of whole degree `deg` (0..359, as the
// random draws give it): cos and sin of deg * GAME_PI / 180 radians. Used by
// spawn_burst and by the blast's ring (shots).
void spray_direction(int deg, double& cos_a, double& sin_a);

// Frees all 1024 slots and puts the cursor on 0. Start-up calls it too: the
// title screen and the simulator's counts read the pool before any stage.
void reset_effects();
// Fills a slot: the first free one from the cursor on along the ring, or, with
// every slot live, the slot under the cursor (the newest) is overwritten.
// Afterwards `effect_cursor` names the slot just filled.
void spawn_effect(int kind, double x, double y, double vx, double vy, int flip, int angle);
// Frees slot `slot` and clears its `value` (an enemy stopping a shot takes its
// body this way). Code outside this module frees effects only through here,
// so that the pool knows when it is full (a full pool spawns without a walk).
void free_effect(int slot);
// One frame of every live effect in slot order: culling at +-320 / +-240 px
// around the camera, the kind's rule, then age += 1 and the move.
void update_effects();
// `count` effects of `kind` flung from (x, y) on top of base velocity (vx, vy)
// at speeds speed_lo..speed_hi px/frame in random directions; each starts
// s * spread px out along its direction (a random 0..spread-1 with flags bit 0).
void spawn_burst(int kind, int count, double x, double y, double vx, double vy, double speed_lo, double speed_hi,
                 int spread, int flags);
// Rising decimal digits of `value` (>= 0), one 16 px digit each, the row
// centred 8 px left of x at y - 12, all with one shared random velocity.
void spawn_number_popup(double x, double y, int value);
