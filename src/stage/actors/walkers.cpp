// Behaviours of the walking and hopping enemies (EK_WALKER, EK_SHELLED,
// EK_BARE, EK_SHELL, EK_HOPPER). All living ones collide with flags 6 (solid
// boxes and one-way tiles), so they stand on lifts and are thrown by springs
// through the velocity the contact hands them. Only active actors act; the
// first step gives the walking speed and, for actors placed from the stage
// file, puts their feet on the bottom of the spot's tile.
#include "stage/actors/walkers.h"

#include <math.h>

#include "platform/sound.h"
#include "stage/camera.h"
#include "stage/collision.h"

// clang-format off
static const WalkerKind walker_kinds[] = {
    // kind         speed  gravity  ledges  period  frames
    {EK_WALKER,     0.5,   0.14,    0,      6,      4},
    {EK_SHELLED,    0.2,   0.16,    1,      12,     2},
    {EK_BARE,       0.3,   0.16,    1,      12,     2},
    {EK_HOPPER,     0.4,   0.14,    0,      0,      2},
};
// clang-format on

const WalkerKind* walker_kind(int kind) {
    for (const WalkerKind& w : walker_kinds)
        if (w.kind == kind) return &w;
    return nullptr;
}

int ledge_ahead(double x, double y, int facing) {
    double ahead = 2 * facing - 1;
    return tile_at(x + ahead * LEDGE_PROBE_NEAR, y + LEDGE_PROBE_DEPTH) < TILE_ONE_WAY_MIN &&
           tile_at(x + ahead * LEDGE_PROBE_FAR, y + LEDGE_PROBE_DEPTH) < TILE_ONE_WAY_MIN;
}

// First step of a living walker: walk the way it faces (facing 0 from the
// stage file walks left) and stand on the placed spot.
static void start_walking(EnemySlot& e, const EnemyStepContext& c, const WalkerKind& w) {
    e.vx = (2 * e.facing - 1) * w.walk_speed;
    stand_on_spot(e, c);
}

// The walk of the shelled and bare walkers after any shedding: turn at walls
// and, when standing, before a ledge; land; face the way it goes; fall.
static void walk_turning_at_ledges(EnemySlot& e, EnemyStepContext& c, const WalkerKind& w) {
    e.frame = (e.timer / w.frame_period) % w.frame_count;
    // The facing here is still the one of the previous step (or of the shedding).
    if (c.hit_x != 0 || (c.hit_y > 0 && ledge_ahead(e.x, e.y, e.facing))) e.vx = -e.vx;
    take_landing_velocity(e, c);
    face_motion(e);
    e.vy += w.gravity;
}

void step_walker(EnemySlot& e, EnemyStepContext& c) {
    const WalkerKind& w = *walker_kind(EK_WALKER);
    if (e.timer == 0) start_walking(e, c, w);
    if (!e.active) return;
    e.frame = (e.timer / w.frame_period) % w.frame_count;
    turn_at_walls(e, c);
    take_landing_velocity(e, c);
    face_motion(e);
    e.vy += w.gravity;
}

void step_shelled(EnemySlot& e, EnemyStepContext& c) {
    const WalkerKind& w = *walker_kind(EK_SHELLED);
    if (e.timer == 0) start_walking(e, c, w);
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
    walk_turning_at_ledges(e, c, w);
}

void step_bare(EnemySlot& e, EnemyStepContext& c) {
    const WalkerKind& w = *walker_kind(EK_BARE);
    if (e.timer == 0) start_walking(e, c, w);
    if (!e.active) return;
    walk_turning_at_ledges(e, c, w);
}

void step_shell(EnemySlot& e, EnemyStepContext&) {
    // Born dying: from the next step on the common step's spin-and-fall moves it.
    if (e.timer != 0) return;
    e.dying = 1;
    launch_tumble(e);
}

void step_hopper(EnemySlot& e, EnemyStepContext& c) {
    const WalkerKind& w = *walker_kind(EK_HOPPER);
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
