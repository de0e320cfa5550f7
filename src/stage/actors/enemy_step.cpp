// The common step of one actor (wake-up, motion, the fall of a killed actor,
// collision, contact damage, the shot scan with kills and combo scoring), the
// kinds' look and rule tables applied in an actor's first step, the shared
// moves of the kinds, and the one dispatch from a kind to its behaviour.
#include "stage/actors/enemy_step.h"

#include <climits>
#include <cmath>

#include "data/stage_file.h"
#include "platform/maths.h"
#include "platform/random.h"
#include "platform/sound.h"
#include "stage/camera.h"
#include "stage/collision.h"
#include "stage/effects.h"
#include "stage/flow.h"
#include "stage/player.h"
#include "stage/shots.h"

namespace {

// A rule cell that leaves the field as the slot holds it.
const int KEEP = INT_MIN;

// Look and size of each kind with a behaviour, set in its first step.
// Frames lie side by side to the right of (src_x, src_y).
struct KindLook {
    int kind;
    int src_x, src_y;  // frame 0 in TEX_ENEMY
    int src_w, src_h;  // sprite size, pixels
    int frames;        // frames on the sheet
    double box_w, box_h;
};

const KindLook kind_looks[] = {
    // kind              src_x src_y  w   h frames  box
    {EK_WALKER,            0,    0, 24, 48, 4, 20, 48},
    {EK_SHELLED,           0,  156, 36, 36, 2, 28, 36},
    {EK_BARE,              0,  192, 36, 36, 2, 28, 36},
    {EK_SHELL,            72,  156, 36, 36, 1, 28, 36},
    {EK_FEVER_FLYER,       0,  192, 36, 36, 2, 28, 36},
    {EK_BOBBER,          144,    0, 32, 32, 1, 28, 28},
    {EK_WIDE_BOBBER,     176,    0, 32, 32, 1, 28, 28},
    {EK_SPRING,            0,   48, 32, 24, 6, 32, 12},
    {EK_HIGH_SPRING,       0,   72, 32, 24, 6, 32, 12},
    {EK_BLOCK_A,         112,  112, 48, 48, 1, 48, 48},
    {EK_BLOCK_B,         160,  112, 48, 48, 1, 48, 48},
    {EK_BONUS_BLOCK,     208,  112, 48, 48, 1, 48, 48},
    {EK_GOAL,             64,   96, 16, 16, 2, 16, 16},
    {EK_EXIT_RIDE,        96,    0, 48, 48, 1, 48, 48},
    {EK_LIFT,              0,   96, 64, 16, 1, 64, 16},
    {EK_HOPPER,          112,  160, 32, 32, 2, 28, 32},
    {EK_CHASER,          112,  192, 32, 32, 2, 28, 28},
    {EK_HAZARD,          112,  224, 16, 16, 1, 16, 16},
    {EK_BOSS,              0,  240, 80, 80, 3, 64, 64},
    {EK_BOSS_SUMMONER,     0,  320, 80, 80, 3, 64, 64},
    {EK_BOSS_BULLET,     128,  224, 16, 16, 1, 16, 16},
    {EK_TREASURE_A,      208,    0, 16, 16, 1, 16, 16},
    {EK_TREASURE_B,      224,    0, 16, 16, 1, 16, 16},
    {EK_TREASURE_C,      208,   16, 16, 16, 1, 16, 16},
    {EK_TREASURE_D,      224,   16, 16, 16, 1, 16, 16},
};

// Rules of each kind, set in its first step; KEEP leaves the slot's value
// (the spawn default for a new actor, the old kind's for a kind changed in place).
struct KindRules {
    int kind;
    int hp;
    int shot_response;
    int absorb_level;
    int hurts_player;
    int solid;
    int solid_flags;
    int collide_flags;
    int active_at_once;  // 1 = active from the first step; KEEP = wakes by the camera
    int fall_removal;
    int fever_trigger;   // "other" column
    int role;            // "other" column
};

const KindRules kind_rules[] = {
    // kind            hp  shot absorb hurts solid flags          collide active fall  fever role
    {EK_WALKER,         0,   1, KEEP, KEEP, KEEP, KEEP,               6, KEEP, KEEP, KEEP, KEEP},
    {EK_SHELLED,        2,   1,    1, KEEP, KEEP, KEEP,               6, KEEP, KEEP,    1, KEEP},
    {EK_BARE,           1,   1, KEEP, KEEP, KEEP, KEEP,               6, KEEP, KEEP,    0, KEEP},
    {EK_SHELL,          0, KEEP, KEEP, KEEP, KEEP, KEEP,           KEEP, KEEP, KEEP, KEEP, KEEP},
    {EK_FEVER_FLYER,    1,   1, KEEP, KEEP, KEEP, KEEP,              -1,    1, KEEP, KEEP, KEEP},
    {EK_BOBBER,         0,   1, KEEP, KEEP, KEEP, KEEP,              -1, KEEP, KEEP, KEEP, KEEP},
    {EK_WIDE_BOBBER,    0,   1, KEEP, KEEP, KEEP, KEEP,              -1, KEEP, KEEP, KEEP, KEEP},
    {EK_SPRING,         0, KEEP, KEEP,    0,    1, BOX_REPEL_Y3,   KEEP,    1,    0, KEEP, KEEP},
    {EK_HIGH_SPRING,    0, KEEP, KEEP,    0,    1, BOX_REPEL_Y6,   KEEP,    1,    0, KEEP, KEEP},
    {EK_BLOCK_A,        2,   1, KEEP,    0,    1, 0,              KEEP,    1,    0, KEEP, KEEP},
    {EK_BLOCK_B,        2,   1, KEEP,    0,    1, 0,              KEEP,    1,    0, KEEP, KEEP},
    {EK_BONUS_BLOCK,    2,   1, KEEP,    0,    1, 0,              KEEP,    1,    0, KEEP,    2},
    {EK_GOAL,           0,   2, KEEP,    0, KEEP, KEEP,               6, KEEP,    0, KEEP, KEEP},
    {EK_EXIT_RIDE,      0, KEEP, KEEP,    0, KEEP, KEEP,              -1, KEEP,    0, KEEP, KEEP},
    {EK_LIFT,           0, KEEP, KEEP,    0,    1, 0,              KEEP,    1,    0, KEEP, KEEP},
    {EK_HOPPER,         0,   1, KEEP, KEEP, KEEP, KEEP,               6, KEEP, KEEP, KEEP, KEEP},
    {EK_CHASER,         0,   1, KEEP, KEEP, KEEP, KEEP,               6, KEEP, KEEP, KEEP, KEEP},
    {EK_HAZARD,         0, KEEP, KEEP,    1, KEEP, KEEP,           KEEP,    1,    0, KEEP, KEEP},
    {EK_BOSS,          20,   1,    3,    1, KEEP, KEEP,              -1,    1,    0, KEEP,    1},
    {EK_BOSS_SUMMONER, 20,   1,    3,    1, KEEP, KEEP,              -1,    1,    0, KEEP,    1},
    {EK_BOSS_BULLET,    0,   1, KEEP, KEEP, KEEP, KEEP,              -1,    1, KEEP, KEEP, KEEP},
    {EK_TREASURE_A,     0,   2, KEEP,    0, KEEP, KEEP,               4, KEEP,    0, KEEP, KEEP},
    {EK_TREASURE_B,     0,   2, KEEP,    0, KEEP, KEEP,               4, KEEP,    0, KEEP, KEEP},
    {EK_TREASURE_C,     0,   2, KEEP,    0, KEEP, KEEP,               4, KEEP,    0, KEEP, KEEP},
    {EK_TREASURE_D,     0,   2, KEEP,    0, KEEP, KEEP,               4, KEEP,    0, KEEP, KEEP},
};

const KindLook* find_look(int kind) {
    for (const KindLook& row : kind_looks)
        if (row.kind == kind) return &row;
    return nullptr;
}

const KindRules* find_rules(int kind) {
    for (const KindRules& row : kind_rules)
        if (row.kind == kind) return &row;
    return nullptr;
}

void set_unless_keep(int& field, int value) {
    if (value != KEEP) field = value;
}

// A killed actor is freed once this far from the camera centre (pixels).
const double DYING_CULL_X = 320.0;
const double DYING_CULL_Y = 240.0;

// Treasure B comes out of a bonus block killed at this score or more.
const int BONUS_TREASURE_SCORE = 50000;

// The kind's behaviour, if it has one. Kinds without one do nothing here.
void run_behaviour(EnemySlot& e, EnemyStepContext& c) {
    switch (e.kind) {
    case EK_WALKER: step_walker(e, c); break;
    case EK_SHELLED: step_shelled(e, c); break;
    case EK_BARE: step_bare(e, c); break;
    case EK_SHELL: step_shell(e, c); break;
    case EK_FEVER_FLYER: step_fever_flyer(e, c); break;
    case EK_BOBBER:
    case EK_WIDE_BOBBER: step_bobber(e, c); break;
    case EK_SPRING:
    case EK_HIGH_SPRING: step_spring(e, c); break;
    case EK_BLOCK_A:
    case EK_BLOCK_B:
    case EK_BONUS_BLOCK: step_hard_block(e, c); break;
    case EK_GOAL: step_goal(e, c); break;
    case EK_EXIT_RIDE: step_exit_ride(e, c); break;
    case EK_LIFT: step_lift(e, c); break;
    case EK_HOPPER: step_hopper(e, c); break;
    case EK_CHASER: step_chaser(e, c); break;
    case EK_HAZARD: step_hazard(e, c); break;
    case EK_BOSS:
    case EK_BOSS_SUMMONER: step_boss(e, c); break;
    case EK_BOSS_BULLET: step_boss_bullet(e, c); break;
    case EK_TREASURE_A:
    case EK_TREASURE_B:
    case EK_TREASURE_C:
    case EK_TREASURE_D: step_treasure(e, c); break;
    default: break;
    }
}

// The spin and fall of a killed actor, until it is out of view.
void fall_dying(EnemySlot& e) {
    e.active = 1;
    e.vy += 0.2;
    // 16 steps per frame, against the facing.
    e.angle += 16 * (1 - 2 * e.facing);
    if (e.angle >= 256) e.angle -= 256;
    if (e.angle < 0) e.angle += 256;
    if (e.x < camera.x - DYING_CULL_X || e.x > camera.x + DYING_CULL_X || e.y < camera.y - DYING_CULL_Y ||
        e.y > camera.y + DYING_CULL_Y)
        e.kind = -1;
}

}  // namespace

int kind_has_behaviour(int kind) { return find_rules(kind) != nullptr ? 1 : 0; }

void apply_kind_setup(EnemySlot& e) {
    const KindLook* look = find_look(e.kind);
    const KindRules* rules = find_rules(e.kind);
    if (!look || !rules) return;
    e.src_x = look->src_x;
    e.src_y = look->src_y;
    e.src_w = look->src_w;
    e.src_h = look->src_h;
    e.box_w = look->box_w;
    e.box_h = look->box_h;
    set_unless_keep(e.hp, rules->hp);
    set_unless_keep(e.shot_response, rules->shot_response);
    set_unless_keep(e.absorb_level, rules->absorb_level);
    set_unless_keep(e.hurts_player, rules->hurts_player);
    set_unless_keep(e.solid, rules->solid);
    set_unless_keep(e.solid_flags, rules->solid_flags);
    set_unless_keep(e.collide_flags, rules->collide_flags);
    set_unless_keep(e.active, rules->active_at_once);
    set_unless_keep(e.fall_removal, rules->fall_removal);
    set_unless_keep(e.fever_trigger, rules->fever_trigger);
    set_unless_keep(e.role, rules->role);
}

void enemy_step(int slot, int from_map) {
    EnemySlot& e = enemies[slot];
    EnemyStepContext c = {slot, from_map, 0, 0, 0.0, 0.0};

    e.prev_x = e.x;
    e.prev_y = e.y;

    if (e.active == 0) {
        wake_up(e);  // an actor does not move in the step it wakes
    } else {
        e.x += e.vx;
        e.y += e.vy;
        if (e.fall_removal == 1 && e.y > current_stage.height * 16 + FALL_REMOVAL_DEPTH) {
            e.kind = -1;  // far below everything: nothing else of this step can matter
            return;
        }
    }

    if (e.dying == 1) {
        fall_dying(e);
        e.timer += 1;
        return;
    }

    // The first step only sets the actor up: it never collides, touches or is shot.
    if (e.timer > 0) {
        if (e.collide_flags >= 0)
            move_and_collide(e.x, e.y, (int)e.box_w, (int)e.box_h, e.prev_x, e.prev_y, c.hit_x, c.hit_y,
                             c.new_vx, c.new_vy, (unsigned)e.collide_flags);
        touch_player(e);
        if (e.shot_response > 0) scan_shots(e);
    }

    if (e.dying != 1) {
        if (e.timer == 0) apply_kind_setup(e);
        // Steps nest (a behaviour's spawn runs the new actor's first step),
        // so the outer step's marks are kept and put back.
        const int outer_slot = behaviour_slot, outer_refilled = behaviour_slot_refilled;
        behaviour_slot = slot;
        behaviour_slot_refilled = 0;
        run_behaviour(e, c);
        const int refilled = behaviour_slot_refilled;
        behaviour_slot = outer_slot;
        behaviour_slot_refilled = outer_refilled;
        // The slot now holds a successor that has had its own first step,
        // timer increment included: this step's increment is not its.
        if (refilled) return;
    }

    // Behaviours may have freed the slot, changed its kind or set its timer.
    e.timer += 1;
}

void wake_up(EnemySlot& e) {
    // Horizontal distance alone: a stage is wide and low, and the view always
    // covers the map's height well enough for a sleeping actor to be fair.
    if (std::fabs(e.x - camera.x) < WAKE_DISTANCE) e.active = 1;
}

void touch_player(EnemySlot& e) {
    if (e.hurts_player != 1 || player.invincible_timer != 0 || player.cleared != 0) return;
    // Boxes overlapping by more than 2 pixels on each axis.
    if (!(std::fabs(player.x - e.x) < (player.width + e.box_w - 4) / 2)) return;
    if (!(std::fabs(player.y - e.y) < (player.height + e.box_h - 4) / 2)) return;
    player.invincible_timer = CONTACT_INVINCIBILITY;
    player.hit_points -= 1;
    request_sound(SND_CAT_HURT, (int)(player.x - camera.x));
    spawn_burst(EFFECT_HURT_SPARK, 16, (player.x + e.x) / 2, (player.y + e.y) / 2, 0.0, -1.0, 1.0, 3.0, 4,
                1);
}

namespace {

// The live shots in slot order, as the hit test needs them, in blocks of
// SCAN_BLOCK with the bounds of each block, so that a scan passes over a
// block lying wholly out of reach with four comparisons.
const int SCAN_BLOCK = 4;
const int SCAN_BLOCKS = MAX_SHOTS / SCAN_BLOCK;

struct ShotScanList {
    int count;                // live shots gathered
    int slot[MAX_SHOTS];      // their slots, ascending
    double x[MAX_SHOTS];      // centre, world pixels
    double y[MAX_SHOTS];
    double reach[MAX_SHOTS];  // radius - 4, pixels
    unsigned blast_bits;      // bit j: shot j is a blast (or any kind >= 3)
    // Per block: the smallest and largest centre coordinates and reach.
    double min_x[SCAN_BLOCKS], max_x[SCAN_BLOCKS];
    double min_y[SCAN_BLOCKS], max_y[SCAN_BLOCKS];
    double max_reach[SCAN_BLOCKS];
};

ShotScanList pass_shots;
int pass_shots_ready = 0;

void gather_shots(ShotScanList& l) {
    int n = 0;
    l.blast_bits = 0;
    for (int i = 0; i < MAX_SHOTS; ++i) {
        const ShotSlot& s = shots[i];
        if (s.kind < 0) continue;
        l.slot[n] = i;
        l.x[n] = s.x;
        l.y[n] = s.y;
        l.reach[n] = s.radius - 4;
        if (s.kind >= 3) l.blast_bits |= 1u << n;
        ++n;
    }
    l.count = n;
    for (int b = 0; b * SCAN_BLOCK < n; ++b) {
        l.min_x[b] = l.min_y[b] = HUGE_VAL;
        l.max_x[b] = l.max_y[b] = l.max_reach[b] = -HUGE_VAL;
        for (int j = b * SCAN_BLOCK; j < n && j < (b + 1) * SCAN_BLOCK; ++j) {
            if (l.x[j] < l.min_x[b]) l.min_x[b] = l.x[j];
            if (l.x[j] > l.max_x[b]) l.max_x[b] = l.x[j];
            if (l.y[j] < l.min_y[b]) l.min_y[b] = l.y[j];
            if (l.y[j] > l.max_y[b]) l.max_y[b] = l.y[j];
            if (l.reach[j] > l.max_reach[b]) l.max_reach[b] = l.reach[j];
        }
    }
}

// Bit j set when shot j of the list reaches the actor at (x, y) with half
// height `half`: dx^2 + dy^2 < ((radius - 4) + half)^2, the same double
// operations in the same order as ever. A block is passed over when it lies
// farther than its largest reach on one axis: there every |dx| (or |dy|) of
// it exceeds its own reach, and rounding, which keeps the order of values,
// cannot make such a square sum fall below the squared reach.
unsigned shots_in_reach(const ShotScanList& l, double x, double y, double half) {
    unsigned bits = 0;
    for (int b = 0; b * SCAN_BLOCK < l.count; ++b) {
        const double out_of_reach = l.max_reach[b] + half;
        if (l.min_x[b] - x > out_of_reach || x - l.max_x[b] > out_of_reach || l.min_y[b] - y > out_of_reach ||
            y - l.max_y[b] > out_of_reach)
            continue;
        for (int j = b * SCAN_BLOCK; j < l.count && j < (b + 1) * SCAN_BLOCK; ++j) {
            double dx = l.x[j] - x, dy = l.y[j] - y;
            double reach = l.reach[j] + half;
            if (dx * dx + dy * dy < reach * reach) bits |= 1u << j;
        }
    }
    return bits;
}

}  // namespace

void begin_shot_scans() {
    gather_shots(pass_shots);
    pass_shots_ready = 1;
}

void end_shot_scans() { pass_shots_ready = 0; }

void scan_shots(EnemySlot& e) {
    ShotScanList own;
    const ShotScanList* l = &pass_shots;
    if (!pass_shots_ready) {
        gather_shots(own);
        l = &own;
    }
    if (l->count == 0) return;
    // The box height serves for both axes.
    unsigned hits = shots_in_reach(*l, e.x, e.y, e.box_h * 0.5);
    if (e.role == 1) hits &= ~l->blast_bits;  // the boss never feels the blast
    // Hits in slot order; handling one changes neither the actor's position
    // nor any shot, so the reach of the later ones stands.
    for (int j = 0; hits != 0; ++j, hits >>= 1) {
        if (!(hits & 1u)) continue;
        const ShotSlot& s = shots[l->slot[j]];
        if (e.shot_response == 1) {
            double mid_x = (s.x + e.x) / 2, mid_y = (s.y + e.y) / 2;
            e.hp -= 1;
            if (s.kind == SHOT_LARGE) e.hp -= 1;
            if (e.hp <= 0)
                kill_enemy(e, s, mid_x, mid_y);
            else if (e.absorb_level >= 0)
                spawn_burst(EFFECT_HIT_SPARK, 4, mid_x, mid_y, 0.0, -2.0, 1.2, 3.0, 4, 1);
            // Only travelling shots have a body to take away.
            if (s.kind <= e.absorb_level && s.kind <= SHOT_LARGE) {
                free_effect(s.trail_effect);
                if (e.role == 1) gauge_from_shot(s.kind);
            }
        } else {
            e.iwork[0] = 1;  // the kind reacts in its behaviour
        }
    }
}

int combo_award(int combo) {
    int award = 100 * combo + 300;
    return award < 1000 ? award : 1000;
}

void kill_enemy(EnemySlot& e, const ShotSlot& s, double mid_x, double mid_y) {
    if (e.role == 1) {
        start_flash(0);
        spawn_enemy(EK_GOAL, (current_stage.width * 16) / 2, (current_stage.height * 16) / 2, 0.0, -2.0, 0, 0);
        spawn_burst(EFFECT_BIG_SPARK, 8, mid_x, mid_y, 0.0, 0.0, 0.4, 3.0, 4, 1);
    }
    if (e.role == 2 && score >= BONUS_TREASURE_SCORE) {
        spawn_enemy(EK_TREASURE_B, e.x, e.y, 0.0, 0.0, 0, 0);
        spawn_burst(EFFECT_BIG_SPARK, 8, e.x, e.y, 0.0, 0.0, 0.4, 3.0, 4, 1);
    }
    request_hit_stop(3);
    player.combo += 1;
    if (player.combo > 1) spawn_number_popup(mid_x, mid_y, player.combo);
    score += combo_award(player.combo);
    gauge_from_shot(s.kind);
    if (e.fever_trigger != 0 && player.power_level == 1) {
        player.power_level = 2;
        start_flash(1);
    }
    spawn_burst(EFFECT_DEFEAT_SPARK, 8, mid_x, mid_y, 0.0, -2.0, 0.4, 3.0, 4, 1);
    e.dying = 1;
    request_sound(e.role == 1 ? SND_BOSS_DEFEATED : SND_ENEMY_DEFEATED, (int)(e.x - camera.x));
    e.facing = 1 - s.facing;  // turn towards the shot, then fly the way it went
    launch_tumble(e);
}

void face_player(EnemySlot& e) { e.facing = player.x > e.x ? 1 : 0; }

void face_away(EnemySlot& e) { e.facing = player.x < e.x ? 1 : 0; }

void face_motion(EnemySlot& e) { e.facing = e.vx > 0 ? 1 : 0; }

void stand_on_spot(EnemySlot& e, const EnemyStepContext& c) {
    if (c.from_map == 1) e.y = e.y + 8 - e.box_h / 2;
}

void clamp_speed(double& v, double limit) {
    if (std::fabs(v) > limit) v = sign(v) * limit;
}

void launch_tumble(EnemySlot& e) {
    e.vx = (random_range(-2, 2) + 4) * (1 - 2 * e.facing);
    e.vy = random_range(-2, 2) - 4;
}

void turn_at_walls(EnemySlot& e, const EnemyStepContext& c) {
    if (c.hit_x != 0) e.vx = -e.vx;
}

void take_landing_velocity(EnemySlot& e, const EnemyStepContext& c) {
    if (c.hit_y != 0) e.vy = c.new_vy;
}
