// Behaviours of the boss (EK_BOSS, EK_BOSS_SUMMONER) and its bullets
// (EK_BOSS_BULLET). Every schedule runs on the boss's `timer`, which counts its
// steps from the stage start (frozen frames and frames with the cat down are
// not counted). Its kill, with the goal item at the map's centre, is the
// common kill of role 1.
#include "stage/actors/boss.h"

#include <math.h>

#include "platform/maths.h"
#include "stage/actors/goal.h"
#include "stage/actors/kinds.h"
#include "stage/camera.h"
#include "stage/player.h"

// Animation frame for each quarter of the 16-step cycle.
static const int boss_frames[4] = {0, 2, 1, 2};

// A quarter and three quarters of a turn, in radians.
static const double QUARTER_TURN = GAME_TURN / 4;            // 1.5708
static const double THREE_QUARTER_TURN = 3 * GAME_TURN / 4;  // 4.7124

// Rise from below: nothing before BOSS_RISE_START, then a tenth of the
// remaining distance per step until within 2 pixels of home (49 steps from
// 320 pixels, so the fight begins at timer 109). It rises through anything.
static void rise(EnemySlot& e, const BossMotion& f) {
    if (e.timer < BOSS_RISE_START) return;
    e.y += (e.dwork[BOSS_HOME] - e.y) * 0.1;
    if (fabs(e.y - e.dwork[BOSS_HOME]) < 2.0) {
        e.iwork[BOSS_PHASE] = 1;
        if (f.collide_after_rise >= 0) e.collide_flags = f.collide_after_rise;
    }
}

static void fight(EnemySlot& e, const BossMotion& f) {
    e.vx += sign(player.x - e.x) * f.accel_x;
    e.vy += sign(player.y - e.y) * f.accel_y;
    clamp_speed(e.vy, f.limit_y);
    clamp_speed(e.vx, f.limit_x);
    // Recoil away from the side it faced last step: a little for one point
    // lost since the last fighting step, a jump back for two or more.
    if (e.hp < e.iwork[BOSS_LAST_HP]) e.vx = (1 - 2 * e.facing) * 0.4;
    if (e.hp < e.iwork[BOSS_LAST_HP] - 1) {
        e.vx = (1 - 2 * e.facing) * 1.2;
        e.vy = -2.0;
    }
    e.iwork[BOSS_LAST_HP] = e.hp;
}

// Every 240 steps from 240: a push away from the cat and a fan of 5 bullets,
// 3 steps and 0.6 radians apart, launched at 4 px/frame.
static void fire_volley(EnemySlot& e, const BossMotion& f) {
    if (e.timer < f.attack_first) return;
    if (e.timer % f.attack_period == 0) {
        e.vx = -sign(player.x - e.x) * 0.4;
        e.vy -= sign(player.y - e.y) * 0.4;
    }
    if (e.timer % f.attack_period < 15 && e.timer % 3 == 0)
        spawn_enemy(EK_BOSS_BULLET, e.x, e.y, 4 * cos(e.timer * 0.2), 4 * sin(e.timer * 0.2), 0, 0);
}

// Every 60 steps from 120 one minion, starting upwards: chasers, every fourth
// a shelled walker (120 chaser, 180 shelled, 240..360 chasers, 420 shelled, ...).
static void summon(EnemySlot& e, const BossMotion& f) {
    if (e.timer < f.attack_first || e.timer % f.attack_period != 0) return;
    int n = (e.timer / f.attack_period) % 4;
    spawn_enemy(n < 3 ? EK_CHASER : EK_SHELLED, e.x, e.y, 0.0, -1.0, 0, 0);
}

void step_boss(EnemySlot& e, EnemyStepContext&) {
    // The first step runs wholly as the kind it started as, even after turning
    // into the summoner.
    const int first_kind = e.kind;
    const BossMotion& f = find_kind(first_kind)->motion.boss;
    if (e.timer == 0) {
        e.dwork[BOSS_HOME] = e.y;
        e.y += BOSS_RISE_DEPTH;
        if (e.kind == EK_BOSS && all_treasures_owned()) {
            change_background_kind(SUMMONER_BACKGROUND);
            e.kind = EK_BOSS_SUMMONER;
            e.src_y = find_kind(EK_BOSS_SUMMONER)->look.src_y;
            e.hp += SUMMONER_EXTRA_HP;
        }
    }
    if (e.iwork[BOSS_PHASE] == 0)
        rise(e, f);
    else
        fight(e, f);
    face_player(e);  // after the recoil, which used last step's facing
    e.iwork[BOSS_ANIM_QUARTER] = (e.timer / 4) % 4;
    e.frame = boss_frames[e.iwork[BOSS_ANIM_QUARTER]];
    if (first_kind == EK_BOSS)
        fire_volley(e, f);
    else
        summon(e, f);
}

void step_boss_bullet(EnemySlot& e, EnemyStepContext&) {
    if (e.timer == BULLET_AIM_STEP) {
        double dx = player.x - e.x, dy = player.y - e.y;
        if (dx != 0)
            e.dwork[BULLET_ANGLE] = atan2(dy, dx);
        else
            e.dwork[BULLET_ANGLE] = dy >= 0 ? QUARTER_TURN : THREE_QUARTER_TURN;
    }
    if (e.timer < BULLET_AIM_STEP) {
        e.vx *= 0.9;  // drifts out of the fan, slowing from 4 px/frame
        e.vy *= 0.9;
    } else {
        e.dwork[BULLET_SPEED] += 0.08;
        if (e.dwork[BULLET_SPEED] >= 4.0) e.dwork[BULLET_SPEED] = 4.0;
        e.vx = cos(e.dwork[BULLET_ANGLE]) * e.dwork[BULLET_SPEED];
        e.vy = sin(e.dwork[BULLET_ANGLE]) * e.dwork[BULLET_SPEED];
    }
}
