// Behaviours of the springs (EK_SPRING, EK_HIGH_SPRING), the lift (EK_LIFT),
// the hard blocks (EK_BLOCK_A, EK_BLOCK_B, EK_BONUS_BLOCK) and the hazard
// (EK_HAZARD). The throw of a spring is the collision's (the repel bits of its
// SolidBox); the spring itself only plays its bounce when something touched
// its box vertically. The bonus block's treasure comes from the common kill
// (role 2).
#include "stage/actors/objects.h"

#include <math.h>

#include "data/content.h"
#include "platform/sound.h"
#include "stage/camera.h"
#include "stage/collision.h"

void step_spring(EnemySlot& e, EnemyStepContext&) {
    // A body stood on it or bumped it from below since our last step: restart
    // the bounce (frames 1, 2, 2, 3, 3, 4, 4, 5, 5, then 0).
    if (e.iwork[TOUCH_BITS] & TOUCHED_VERTICAL) e.iwork[SPRING_BOUNCE] = 2;
    if (e.iwork[SPRING_BOUNCE] > 0) {
        e.iwork[SPRING_BOUNCE] += 1;
        if (e.iwork[SPRING_BOUNCE] >= SPRING_BOUNCE_END) e.iwork[SPRING_BOUNCE] = 0;
        if (e.iwork[SPRING_BOUNCE] == 3) request_sound(SND_SPRING, (int)(e.x - camera.x));
    }
    e.frame = e.iwork[SPRING_BOUNCE] / 2;
    e.iwork[TOUCH_BITS] = 0;
}

void step_lift(EnemySlot& e, EnemyStepContext&) {
    if (e.timer == 0) {
        e.dwork[LIFT_CENTRE] = e.y;
        e.timer = (int)e.y / 4;  // phase by placed height
    }
    // Bodies standing on it take its displacement from the SolidBox, not vy.
    e.y = e.dwork[LIFT_CENTRE] + LIFT_SWING * cos(e.timer * LIFT_RATE);
}

void step_hard_block(EnemySlot& e, EnemyStepContext&) {
    // Separate 1-point hits heal at once; 2 points in one step kill it before
    // we get here.
    if (e.hp < HARD_BLOCK_HP) e.hp = HARD_BLOCK_HP;
}

void step_fixed(EnemySlot&, EnemyStepContext&) {
    // Stays where it was placed and hurts on touch; the kind rules say it all.
}
