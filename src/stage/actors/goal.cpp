// Behaviours of the goal item (EK_GOAL), the exit ride (EK_EXIT_RIDE) and the
// treasures (EK_TREASURE_A..EK_TREASURE_D). Goal and treasures bounce at half
// the landing speed and hop when shot (shot response 2 sets iwork[SHOT_TOUCHED]); none of
// them hurts. Treasure flags are written to save_data in memory; the title and
// the ending write them to the file.
#include "stage/actors/goal.h"

#include <math.h>

#include "data/content.h"
#include "data/save_file.h"
#include "platform/sound.h"
#include "stage/camera.h"
#include "stage/collision.h"
#include "stage/effects.h"
#include "stage/flow.h"
#include "stage/player.h"

int treasure_owned(int kind) {
    if (kind < EK_TREASURE_A || kind >= TREASURE_FLAGGED_END) return 0;
    return save_data.treasure[difficulty][kind - EK_TREASURE_A] == 1;
}

int count_treasure_flags(int value) {
    int n = 0;
    for (int d = 0; d < DIFFICULTY_COUNT; d++)
        for (int t = 0; t < 3; t++) n += save_data.treasure[d][t] == value;
    return n;
}

int all_treasures_owned() { return count_treasure_flags(0) == 0 ? 1 : 0; }

// Bounce off floors and ceilings at half speed (its own velocity, not the
// collision's), fall, and hop when a shot touched it.
static void bounce_and_hop(EnemySlot& e, const EnemyStepContext& c) {
    if (c.hit_y != 0) e.vy = -e.vy * 0.5;
    e.vy += 0.1;
    if (e.iwork[SHOT_TOUCHED] == 1) e.vy = -2.0;
    e.iwork[SHOT_TOUCHED] = 0;
}

void step_goal(EnemySlot& e, EnemyStepContext& c) {
    if (!e.active) return;
    // After a take the rest of the step still runs for the taken item (its
    // last sparkle comes from its place), but on a copy: the exit ride may
    // have been given this very slot.
    EnemySlot taken_item = e;
    EnemySlot* g = &e;
    if (fabs(e.x - player.x) < GOAL_REACH && fabs(e.y - player.y) < GOAL_REACH) {
        g = &taken_item;
        spawn_burst(EFFECT_BIG_SPARK, 16, e.x, e.y, 0.0, 0.0, 4.0, 4.0, 1, 0);
        e.kind = -1;
        player.cleared = 1;
        if (spawn_enemy(EK_EXIT_RIDE, taken_item.x, taken_item.y - 12, 0.0, 0.0, 0, 0) == c.slot) c.refilled = 1;
        start_flash(0);
        request_sound(SND_GOAL, 0);
        end_combo();
    }
    g->frame = (g->timer / 2) % 2;
    turn_at_walls(*g, c);
    if (c.hit_y != 0) g->vy = -g->vy * 0.5;
    g->vy += 0.1;
    spawn_burst(EFFECT_POP, 1, g->x, g->y, 0.0, -1.0, 1.0, 1.0, 12, 0);  // rising sparkle
    if (g->iwork[SHOT_TOUCHED] == 1) g->vy = -2.0;
    g->iwork[SHOT_TOUCHED] = 0;
}

void step_exit_ride(EnemySlot& e, EnemyStepContext&) {
    if (e.timer >= EXIT_RIDE_WAIT) e.vy -= EXIT_RIDE_LIFT;
    player.x = e.x + 8;  // the cat sits in the ride
    player.y = e.y + 16;
    spawn_burst(EFFECT_POP, 1, e.x, e.y + 24, 0.0, 1.0, 1.0, 2.0, 12, 0);
    if (e.timer % 3 == 0) spawn_burst(EFFECT_BIG_SPARK, 1, e.x, e.y + 24, 0.0, 1.0, 1.0, 2.0, 12, 0);
}

void step_treasure(EnemySlot& e, EnemyStepContext& c) {
    if (e.timer == 0 && treasure_owned(e.kind)) {
        e.kind = -1;  // already found on this difficulty
        return;
    }
    // For its first three steps only tiles and platforms hold it, no solid boxes.
    if (e.timer >= 3) e.collide_flags = COLLIDE_SOLID_BOXES | COLLIDE_ONE_WAY;
    if (!e.active) return;
    if (fabs(e.x - player.x) < TREASURE_REACH && fabs(e.y - player.y) < TREASURE_REACH) {
        if (e.kind < TREASURE_FLAGGED_END) {
            save_data.treasure[difficulty][e.kind - EK_TREASURE_A] = 1;
            request_sound(SND_TREASURE, (int)(player.x - camera.x));
        }
        e.kind = -1;
        return;
    }
    bounce_and_hop(e, c);
}
