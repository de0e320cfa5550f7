// The common step of one actor (wake-up, motion, the fall of a killed actor,
// collision, contact damage, the shot scan with kills and combo scoring),
// then the setup and behaviour of its kind (kinds.cpp), and the shared moves
// of the kinds.
#include "stage/actors/enemy_step.h"

#include <cmath>

#include "data/content.h"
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

// A killed actor is freed once this far from the camera centre (pixels).
const double DYING_CULL_X = 320.0;
const double DYING_CULL_Y = 240.0;

// Treasure B comes out of a bonus block killed at this score or more.
const int BONUS_TREASURE_SCORE = 50000;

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

void enemy_step(int slot, int from_map) {
    EnemySlot& e = enemies[slot];
    EnemyStepContext c = {slot, from_map, 0, 0, 0.0, 0.0, 0};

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
            move_and_collide(e.x, e.y, (int)e.box_w, (int)e.box_h, e.prev_x, e.prev_y, c.hit_x, c.hit_y, c.new_vx,
                             c.new_vy, (unsigned)e.collide_flags);
        touch_player(e);
        if (e.shot_response > 0) scan_shots(e);
    }

    if (e.dying != 1) {
        if (e.timer == 0) apply_kind_setup(e);
        run_behaviour(e, c);
        // The slot now holds a successor that has had its own first step,
        // timer increment included: this step's increment is not its.
        if (c.refilled) return;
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
    spawn_burst(EFFECT_HURT_SPARK, 16, (player.x + e.x) / 2, (player.y + e.y) / 2, 0.0, -1.0, 1.0, 3.0, 4, 1);
}

void scan_shots(EnemySlot& e) {
    // The box height serves for both axes. Handling a hit moves neither the
    // actor nor any shot, so every shot is tested against the same position.
    const double half = e.box_h * 0.5;
    for (int i = 0; i < MAX_SHOTS; ++i) {
        const ShotSlot& s = shots[i];
        if (s.kind < 0) continue;
        if (e.role == 1 && s.kind > SHOT_LARGE) continue;  // the boss never feels the blast
        const double dx = s.x - e.x, dy = s.y - e.y;
        const double reach = (s.radius - 4) + half;
        if (!(dx * dx + dy * dy < reach * reach)) continue;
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
            e.iwork[SHOT_TOUCHED] = 1;  // the kind reacts in its behaviour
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
