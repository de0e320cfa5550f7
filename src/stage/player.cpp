// The cat, one simulated frame at a time: the combo banner, the start of the
// death, and then exactly one of the clear sequence, the death sequence or a
// normal frame (input, run and skid, jumps, gravity, collision, fall-out,
// gauge and power level, shots, animation). Pixels, pixels per frame, frames.
#include "stage/player.h"

#include "data/content.h"
#include "mode/fade.h"
#include "mode/mode_request.h"
#include "platform/input.h"
#include "platform/maths.h"
#include "platform/random.h"
#include "platform/sound.h"
#include "stage/actors/enemy_pool.h"
#include "stage/camera.h"
#include "stage/collision.h"
#include "stage/effects.h"
#include "stage/flow.h"
#include "stage/shots.h"

PlayerState player;

static const double GRAVITY = 0.1;
static const double MAX_VY = 6.0;
static const double JUMP_VY = -3.6;
static const double RUN_ACCEL = 0.06;
static const double FRICTION = 0.08;
static const double MAX_VX = 2.0;
static const double SKID_DUST_SPEED = 0.2;
static const double HARD_LANDING = 2.0;
static const double FALL_OUT_BELOW_CAMERA = 140.0;
static const double DEATH_VX = 1.4;
static const double DEATH_VY = -3.0;
static const double DEATH_GRAVITY = 0.06;

static double abs_d(double v) { return v < 0 ? -v : v; }

// Pan of the cat's own sounds: its distance from the view centre.
static int pan_x() { return (int)(player.x - camera.x); }

// The dust puff 8 px behind the cat at its feet, mirrored with it.
static void dust_puff(double dust_vy) {
    spawn_effect(EFFECT_DUST, player.x - (2 * player.facing - 1) * 8, player.y + 6, 0.0, dust_vy, player.facing, 0);
}

static void clear_sequence() {
    PlayerState& p = player;
    if (p.sequence_timer == 0) play_tune(TUNE_STAGE_CLEARED);
    p.sequence_timer += 1;
    if (p.sequence_timer == 180) fade_out(FADE_BARS);
    if (fade_value >= FADE_END) request_mode(REQUEST_STAGE_CLEARED);
    p.sprite_frame = 11;
    p.facing = 0;
}

static void death_sequence() {
    PlayerState& p = player;
    if (p.sequence_timer == 0) play_tune(TUNE_LIFE_LOST);
    p.sequence_timer += 1;
    // Frozen for 11 frames, then a tumble up and away with no collision.
    if (p.sequence_timer >= 12) {
        p.x += p.vx;
        p.y += p.vy;
        p.vy += DEATH_GRAVITY;
        p.sprite_frame = 23 - (p.anim_timer / 4) % 6;
        p.anim_timer += 1;
    }
    if (p.sequence_timer == 180) fade_out(FADE_FULL);
    if (fade_value >= FADE_END) request_mode(REQUEST_LIFE_LOST);
}

static void normal_frame() {
    PlayerState& p = player;
    p.next_anim_state = p.anim_state;
    p.prev_x = p.x;
    p.prev_y = p.y;

    int in_x = 0, in_y = 0;
    if (p.in_control == 1) {
        in_x = (button_hold[BUTTON_RIGHT] >= 0 ? 1 : 0) - (button_hold[BUTTON_LEFT] >= 0 ? 1 : 0);
        in_y = (button_hold[BUTTON_DOWN] >= 0 ? 1 : 0) - (button_hold[BUTTON_UP] >= 0 ? 1 : 0);
    }

    // airborne is still last frame's: walking off a ledge keeps one air jump.
    if (p.airborne == 0)
        p.jumps_left = 2;
    else if (p.jumps_left > 1)
        p.jumps_left = 1;

    if (button_hold[BUTTON_JUMP] == 0 && p.in_control == 1 && p.jumps_left > 0) {
        p.jumps_left -= 1;
        p.vy = JUMP_VY;
        request_sound(p.jumps_left == 0 ? SND_SECOND_JUMP : SND_JUMP, pan_x());
    }

    if (in_x != 0) p.facing = in_x == 1 ? 1 : 0;

    // Friction when not pushing along the motion: against it the cat thus
    // slows by 0.14 per frame together with the acceleration below.
    if (p.airborne == 0 && in_x != sign(p.vx)) {
        if (abs_d(p.vx) < FRICTION) p.vx = 0;
        p.vx -= sign(p.vx) * FRICTION;
        if (abs_d(p.vx) > SKID_DUST_SPEED && time_left % 3 == 0) dust_puff(p.vy);
    }

    p.vx += in_x * RUN_ACCEL;
    if (abs_d(p.vx) > MAX_VX) p.vx = sign(p.vx) * MAX_VX;
    p.vy += GRAVITY;
    if (abs_d(p.vy) > MAX_VY) p.vy = sign(p.vy) * MAX_VY;

    p.x += p.vx;
    p.y += p.vy;

    int hit_x = 0, hit_y = 0;
    const double old_vy = p.vy;
    // in_control 1 is exactly COLLIDE_MAP_EDGES: the side edges hold the cat
    // only once it has landed after its entry hop.
    move_and_collide(p.x, p.y, (int)p.width, (int)p.height, p.prev_x, p.prev_y, hit_x, hit_y, p.vx, p.vy,
                     (unsigned)p.in_control | COLLIDE_SOLID_BOXES | COLLIDE_ONE_WAY);
    (void)hit_x;

    if (hit_y > 0) {
        if (old_vy - p.vy > HARD_LANDING) {
            dust_puff(0.0);
            request_sound(SND_HARD_LANDING, pan_x());
        }
        p.airborne = 0;
        p.in_control = 1;
    } else {
        p.airborne = 1;
    }

    // 20 px below the view's bottom edge.
    if (p.y > camera.y + FALL_OUT_BELOW_CAMERA) p.hit_points = 0;

    if (p.power_level != 0) {
        if (p.gauge > 0) {
            p.gauge -= 4;
            // Fever rain: a flyer every 24 gauge points (6 frames) above 1280,
            // 18 px above or below the view within its middle 240 px.
            if (p.power_level == 2 && p.gauge >= 1280 && (p.gauge / 4) % 6 == 0) {
                const int r1 = random_int() % 2;
                const int r2 = random_int() % 240;
                spawn_enemy(EK_FEVER_FLYER, camera.x - 120 + r2, r1 == 0 ? camera.y - 138 : camera.y + 138, 0.0, 0.0, 0,
                            0);
            }
        } else {
            p.gauge = 0;
            if (shot_count == 0) p.power_level = 0;
        }
    }

    if (p.shot_timer > 0) {
        p.shot_timer -= 1;
        if (p.shot_timer == 10) {
            if (p.power_level != 0) {
                request_sound(SND_SHOT_LARGE, pan_x());
                spawn_shot(SHOT_LARGE, p.x, p.y, p.facing);
            } else {
                request_sound(SND_SHOT_SMALL + p.gauge / 640, pan_x());
                spawn_shot(p.gauge / 640, p.x, p.y, p.facing);
            }
            p.gauge = 0;
        }
    }

    if (button_hold[BUTTON_SHOT] == 0 && p.shot_timer == 0 && p.in_control == 1 && shot_count == 0) {
        if (in_y > 0 && p.power_level > 0) {
            request_sound(SND_BLAST, pan_x());
            spawn_effect(EFFECT_BLAST_FLASH, p.x, p.y, 0.0, 0.0, 0, 0);
            spawn_shot(SHOT_BLAST, p.x, p.y, p.facing);
            p.gauge = 0;
        } else {
            p.shot_timer = 14;  // the shot leaves 4 frames later
        }
    }

    if (p.shot_timer != 0) {
        p.next_anim_state = ANIM_SHOOT;
    } else if (p.airborne == 1) {
        if (p.jumps_left > 0) {
            if (p.vy < -2.0)
                p.next_anim_state = ANIM_RISE;
            else if (p.vy < 0)
                p.next_anim_state = ANIM_TURN;
            else if (p.next_anim_state < 2)
                p.next_anim_state = ANIM_FALL;
        } else {
            p.next_anim_state = ANIM_SPIN;
        }
    } else {
        if (in_x != 0) {
            p.next_anim_state = ANIM_RUN;
            p.facing = in_x == 1 ? 1 : 0;
        } else {
            p.next_anim_state = ANIM_STAND;
        }
    }

    if (p.next_anim_state != p.anim_state) {
        p.anim_timer = 0;
        p.anim_state = p.next_anim_state;
    }

    switch (p.anim_state) {
    case ANIM_STAND:
        p.anim_timer = 0;
        p.sprite_frame = 0;
        break;
    case ANIM_RUN:
        if (p.anim_timer >= 16) p.anim_timer = 0;
        p.sprite_frame = p.anim_timer / 2 + 8;
        if (p.anim_timer == 1) {
            dust_puff(p.vy);
            request_sound(SND_FOOTSTEP, pan_x());
        }
        break;
    case ANIM_RISE: p.sprite_frame = 1; break;
    case ANIM_TURN:
        if (p.anim_timer >= 21) p.anim_state = ANIM_FALL;
        p.sprite_frame = p.anim_timer / 3 + 16;
        break;
    case ANIM_FALL: p.sprite_frame = 23; break;
    case ANIM_SHOOT:
        if (p.anim_timer >= 14) p.anim_state = ANIM_STAND;
        p.sprite_frame = p.anim_timer / 3 + 2;
        break;
    case ANIM_SPIN:
        if (p.anim_timer >= 18) p.anim_timer = 0;
        p.sprite_frame = p.anim_timer / 3 + 17;
        break;
    default: break;
    }
    p.anim_timer += 1;
}

void update_player() {
    PlayerState& p = player;

    // Combo banner: slides in for 80 frames, then its fade value runs down.
    if (p.combo_fade > 0) {
        if (p.combo_slide > 0) {
            p.combo_slide -= 4;
            if (p.combo_slide < 0) p.combo_slide = 0;
        } else {
            p.combo_fade -= 4;
            if (p.combo_fade < 0) p.combo_fade = 0;
        }
    }

    if (p.invincible_timer > 0) p.invincible_timer -= 1;

    if (p.hit_points <= 0 && p.dying == 0) {
        spawn_burst(EFFECT_HURT_SPARK, 32, p.x, p.y, 0.0, -2.0, 1.2, 4.0, 0, 0);
        end_combo();
        p.dying = 1;
        p.anim_timer = 0;
        p.invincible_timer = 0;
        p.vx = (1 - 2 * p.facing) * DEATH_VX;
        p.vy = DEATH_VY;
        request_sound(SND_CAT_DEATH, 0);
    }

    if (p.cleared == 1)
        clear_sequence();
    else if (p.dying == 1)
        death_sequence();
    else
        normal_frame();
}
