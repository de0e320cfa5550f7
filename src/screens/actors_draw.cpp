// Drawing of the stage's actors from the enemy pool.
#include "screens/actors_draw.h"

#include "data/content.h"
#include "platform/draw.h"
#include "platform/texture.h"
#include "stage/actors/enemy_pool.h"

void draw_enemies(int view_x, int view_y) {
    bind_texture(TEX_ENEMY);
    // From the slot after the cursor round to the cursor's own, the newest, on top.
    int slot = enemy_cursor;
    for (int n = 0; n < ENEMY_SLOTS; ++n) {
        slot = (slot + 1) % ENEMY_SLOTS;
        const EnemySlot& e = enemies[slot];
        if (e.kind < 0) continue;
        int left = (int)(e.x - (e.src_w / 2) - view_x);
        int top = (int)(e.y - (e.src_h / 2) - view_y);
        int angle = e.angle % 256;
        if (angle < 0) angle += 256;
        draw_sprite_rotated(left, top, e.src_w, e.src_h, e.src_x + e.frame * e.src_w, e.src_y, e.src_w, e.src_h, angle,
                            e.facing);
    }
}
