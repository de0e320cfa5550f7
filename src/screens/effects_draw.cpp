// The effects' picture from TEX_EFFECT: two passes over the pool.
#include "screens/effects_draw.h"

#include "data/content.h"
#include "platform/draw.h"
#include "platform/texture.h"
#include "stage/effects.h"

static void draw_one(const EffectSlot& e, int view_x, int view_y) {
    set_color(255, 255, 255, e.alpha);
    int left = (int)(e.x - e.src_w / 2 - view_x);
    int top = (int)(e.y - e.src_h / 2 - view_y);
    // Angles stay in 0..255 by the spin rule; the mask only guards the sine table.
    draw_sprite_rotated(left, top, e.src_w, e.src_h, e.src_x + e.frame * e.src_w, e.src_y, e.src_w, e.src_h,
                        e.angle & 255, e.flip);
}

void draw_effects(int view_x, int view_y) {
    bind_texture(TEX_EFFECT);
    for (int pass = 0; pass < 2; ++pass) {
        int slot = effect_cursor;
        for (int n = 0; n < MAX_EFFECTS; ++n) {
            slot = (slot + 1) % MAX_EFFECTS;
            const EffectSlot& e = effects[slot];
            if (e.kind >= 0 && e.front == pass) draw_one(e, view_x, view_y);
        }
    }
}
