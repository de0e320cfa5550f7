// Behaviours of the walking and hopping enemies (EK_WALKER, EK_SHELLED,
// EK_BARE, EK_SHELL, EK_HOPPER). All living ones collide with flags 6 (solid
// boxes and one-way tiles), so they stand on lifts and are thrown by springs
// through the velocity the contact hands them. Only active actors act; the
// first step gives the walking speed and, for actors placed from the stage
// file, puts their feet on the bottom of the spot's tile.
#include "stage/actors/walkers.h"

#include <math.h>

#include "data/content.h"
#include "platform/sound.h"
#include "stage/actors/kinds.h"
#include "stage/camera.h"
#include "stage/collision.h"

// Each walking kind's speed, gravity and frame period are its row's walk
// motion (kinds.cpp), read for the actor's own kind, so a new kind can move
// like an existing one with numbers of its own; its frames cycle through the
// look's frames.

int ledge_ahead(double x, double y, int facing) {
    double ahead = 2 * facing - 1;
    return tile_at(x + ahead * LEDGE_PROBE_NEAR, y + LEDGE_PROBE_DEPTH) < TILE_ONE_WAY_MIN &&
           tile_at(x + ahead * LEDGE_PROBE_FAR, y + LEDGE_PROBE_DEPTH) < TILE_ONE_WAY_MIN;
}

// First step of a living walker: walk the way it faces (facing 0 from the
// stage file walks left) and stand on the placed spot.
static void start_walking(EnemySlot& e, const EnemyStepContext& c, const WalkMotion& w) {
    e.vx = (2 * e.facing - 1) * w.walk_speed;
    stand_on_spot(e, c);
}

// The walk of the shelled and bare walkers after any shedding: turn at walls
// and, when standing, before a ledge; land; face the way it goes; fall.
static void walk_turning_at_ledges(EnemySlot& e, EnemyStepContext& c, const KindRow& k) {
    const WalkMotion& w = k.motion.walk;
    e.frame = (e.timer / w.frame_period) % k.look.frames;
    // The facing here is still the one of the previous step (or of the shedding).
    if (c.hit_x != 0 || (c.hit_y > 0 && ledge_ahead(e.x, e.y, e.facing))) e.vx = -e.vx;
    take_landing_velocity(e, c);
    face_motion(e);
    e.vy += w.gravity;
}

void step_walker(EnemySlot& e, EnemyStepContext& c) {
    const KindRow& k = *find_kind(e.kind);
    const WalkMotion& w = k.motion.walk;
    if (e.timer == 0) start_walking(e, c, w);
    if (!e.active) return;
    e.frame = (e.timer / w.frame_period) % k.look.frames;
    turn_at_walls(e, c);
    take_landing_velocity(e, c);
    face_motion(e);
    e.vy += w.gravity;
}

void step_shelled(EnemySlot& e, EnemyStepContext& c) {
    const KindRow& k = *find_kind(e.kind);  // before the shedding changes the kind
    if (e.timer == 0) start_walking(e, c, k.motion.walk);
    if (!e.active) return;
    if (e.hp == 1) {
        // One damaging hit taken: the shell flies off away from the cat and
        // the walker goes on bare, towards it. Timer -1 makes the next step
        // the bare walker's first (its look, rules and speed).
        face_player(e);
        e.vx = fabs(e.vx) * (2 * e.facing - 1);
        e.kind = EK_BARE;
        e.timer = -1;
        spawn_enemy(EK_SHELL, e.x, e.y, 0.0, 0.0, e.facing, 0);
        request_sound(SND_JUMP, (int)(e.x - camera.x));
    }
    walk_turning_at_ledges(e, c, k);
}

void step_bare(EnemySlot& e, EnemyStepContext& c) {
    const KindRow& k = *find_kind(e.kind);
    if (e.timer == 0) start_walking(e, c, k.motion.walk);
    if (!e.active) return;
    walk_turning_at_ledges(e, c, k);
}

void step_shell(EnemySlot& e, EnemyStepContext&) {
    // Born dying: from the next step on the common step's spin-and-fall moves it.
    if (e.timer != 0) return;
    e.dying = 1;
    launch_tumble(e);
}

void step_hopper(EnemySlot& e, EnemyStepContext& c) {
    const WalkMotion& w = find_kind(e.kind)->motion.walk;
    if (e.timer == 0) start_walking(e, c, w);
    if (!e.active) return;
    e.frame = e.vy < 0 ? 0 : 1;
    turn_at_walls(e, c);
    if (c.hit_y != 0) {
        e.vy = c.new_vy;                    // a ceiling stops the rise
        if (c.hit_y > 0) e.vy = HOP_SPEED;  // came down on something: hop again at once
    }
    face_motion(e);
    e.vy += w.gravity;
}
