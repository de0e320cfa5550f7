// Behaviours of the flying enemies (EK_FEVER_FLYER, EK_BOBBER,
// EK_WIDE_BOBBER, EK_CHASER). None of them feels gravity. Each takes a phase
// into `timer` in its first step (the bobbers and the chaser trunc(x), the
// fever flyer a random 0..23) so neighbours do not move in step.
#include "stage/actors/flyers.h"

#include <math.h>

#include "data/content.h"
#include "platform/maths.h"
#include "platform/random.h"
#include "platform/sound.h"
#include "stage/actors/kinds.h"
#include "stage/camera.h"
#include "stage/effects.h"
#include "stage/player.h"

void step_fever_flyer(EnemySlot& e, EnemyStepContext&) {
    if (e.timer == 0) {
        // Born active (kind rules): it shows up with a sound and a puff of smoke.
        e.timer = random_int() % 24;
        request_sound(SND_FEVER_FLYER, (int)(e.x - camera.x));
        spawn_burst(EFFECT_SMOKE, 8, e.x, e.y, 0.0, 0.0, 3.0, 3.0, 6, 0);
    }
    e.frame = (e.timer / 9) % 2;
    if (player.power_level == 2) {
        face_player(e);
        e.vx += sign(player.x - e.x) * FEVER_FLYER_HOMING;
        e.vy += sign(player.y - e.y) * FEVER_FLYER_HOMING;
    } else {
        face_away(e);
        e.vx -= sign(player.x - e.x) * FEVER_FLYER_FLEEING;
        e.vy -= sign(player.y - e.y) * FEVER_FLYER_FLEEING;
    }
    clamp_speed(e.vy, FLYER_SPEED_LIMIT);
    clamp_speed(e.vx, FLYER_SPEED_LIMIT);
    if (e.x < camera.x - FEVER_FLYER_WINDOW_X || e.x > camera.x + FEVER_FLYER_WINDOW_X ||
        e.y < camera.y - FEVER_FLYER_WINDOW_Y || e.y > camera.y + FEVER_FLYER_WINDOW_Y)
        e.kind = -1;
}

void step_bobber(EnemySlot& e, EnemyStepContext&) {
    const SwingMotion& b = find_kind(e.kind)->motion.swing;
    if (e.timer == 0) {
        e.dwork[BOBBER_CENTRE] = e.y;
        e.timer = (int)e.x;
    }
    // Asleep it hangs at its placed height; awake it follows the sine, so on
    // waking it jumps to the sine's current value. Its velocity plays no part.
    if (!e.active) return;
    face_player(e);
    e.y = e.dwork[BOBBER_CENTRE] + b.amplitude * sin(e.timer * b.rate);
}

void step_chaser(EnemySlot& e, EnemyStepContext& c) {
    if (e.timer == 0) e.timer = (int)e.x;
    if (!e.active) return;
    e.frame = (e.timer / 12) % 2;
    face_player(e);
    e.vx += sign(player.x - e.x) * CHASER_HOMING;
    e.vy += sign(player.y - e.y) * CHASER_HOMING;
    clamp_speed(e.vy, FLYER_SPEED_LIMIT);
    clamp_speed(e.vx, FLYER_SPEED_LIMIT);
    // A wall or floor stops it on that axis (a solid box hands it the box's motion).
    if (c.hit_x != 0) e.vx = c.new_vx;
    if (c.hit_y != 0) e.vy = c.new_vy;
}
