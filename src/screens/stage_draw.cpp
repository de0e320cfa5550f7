// The picture of one stage frame: background, tile layer, actors, the cat,
// effects, the HUD (score, clock, hearts, gauge, lives, difficulty, combo
// banner, "GAME OVER"), the flash and the fade.
#include "screens/stage_draw.h"

#include "data/content.h"
#include "data/stage_file.h"
#include "platform/draw.h"
#include "platform/texture.h"
#include "screens/actors_draw.h"
#include "screens/background_draw.h"
#include "screens/effects_draw.h"
#include "screens/fade_draw.h"
#include "screens/text_draw.h"
#include "stage/camera.h"
#include "stage/flow.h"
#include "stage/player.h"

#include <cstdio>
#include <cstring>

// Up to 16 rows by 21 columns of 16 x 16 tiles cover the screen at every
// sub-tile offset. Above the map nothing is drawn; below it the bottom row
// repeats, left and right of it the edge columns repeat.
// The first column and row are those under the screen's top-left pixel: the
// view origin rounded down, not toward zero. With the view left of the map,
// as on every map under 21 columns, the first column then starts up to 15
// pixels off screen, and the screen's first pixels show the repeated edge
// column rather than the background. Above the map this changes nothing: the
// rows there are skipped.
static int tile_below(int pixel) { return pixel >= 0 ? pixel / 16 : -((15 - pixel) / 16); }

static void draw_tile_layer(int view_x, int view_y) {
    const int w = current_stage.width, h = current_stage.height;
    if (w <= 0 || h <= 0 || w > MAX_STAGE_TILES || h > MAX_STAGE_TILES / w) return;
    bind_texture(TEX_MAP0 + current_stage.theme / 20);
    const int col0 = tile_below(view_x), row0 = tile_below(view_y);
    const int off_x = view_x - 16 * col0, off_y = view_y - 16 * row0;  // 0..15
    for (int i = 0; i <= 15; i++) {
        int r = row0 + i;
        if (r < 0) continue;
        if (r > h - 1) r = h - 1;
        for (int k = 0; k <= 20; k++) {
            int c = col0 + k;
            if (c < 0) c = 0;
            if (c > w - 1) c = w - 1;
            const int t = current_stage.tiles[r * w + c];
            if (t != 0) draw_quad(16 * k - off_x, 16 * i - off_y, 16, 16, 16 * (t % 16), 16 * (t / 16), 16, 16);
        }
    }
}

static void draw_cat(int view_x, int view_y) {
    const PlayerState& p = player;
    // Invincibility blinks: shown for 2 frames, hidden for 2.
    if ((p.invincible_timer / 2) % 2 != 0) return;
    bind_texture(TEX_NEKO);
    draw_sprite((int)(p.x - 12 - view_x), (int)(p.y - 14 - view_y), 24, 24, 24 * (p.sprite_frame % 8),
                24 * (p.sprite_frame / 8), 24, 24, p.facing);
}

void draw_difficulty_label(int diff, int y) {
    if (diff < 0 || diff >= DIFFICULTY_COUNT) return;
    const char* name = difficulty_names[diff];
    draw_text(316 - 16 * (int)std::strlen(name), y, name);
}

static void draw_hud() {
    const PlayerState& p = player;
    char text[32];

    set_color(255, 159, 0, 255);
    std::snprintf(text, sizeof text, "SCORE %08d", score);
    draw_text(4, 4, text);

    // The clock in whole seconds, rounded up.
    set_color(0, 159, 255, 255);
    std::snprintf(text, sizeof text, "%03d", (time_left + 59) / 60);
    draw_text(268, 4, text);

    set_color(255, 255, 255, 255);
    bind_texture(TEX_HEART);
    for (int i = 0; i < p.hit_points; i++) draw_sprite(28 + 16 * i, 220, 16, 16, 0, 0, 16, 16, 0);

    // The gauge fill is the right-hand part of its strip, 1920 filling the frame.
    if (p.gauge > 0) {
        const int w = p.gauge / 20;
        const int v = p.power_level == 0 ? 32 : p.power_level == 1 ? 48 : 64;
        draw_sprite(220, 188, w, 16, 96 - w, v, w, 16, 0);
    }
    draw_sprite(220, 188, 96, 16, 0, 16, 96, 16, 0);

    std::snprintf(text, sizeof text, "%1d", p.lives);
    draw_text(4, 212, text);

    set_color(255, 255, 255, 255);
    draw_difficulty_label(difficulty, 208);

    if (p.combo_fade > 0) {
        const int alpha = p.combo_fade > 255 ? 255 : p.combo_fade;
        if ((p.combo_fade / 8) % 2 == 0)
            set_color(223, 223, 255, alpha);
        else
            set_color(63, 63, 191, alpha);
        std::snprintf(text, sizeof text, "%d", p.combo_shown);
        draw_text(316 - 16 * (int)std::strlen(text) + p.combo_slide, 152, text);
    }

    if (p.dying == 1 && p.lives == 0 && p.sequence_timer >= 30) {
        set_color(255, 95, 63, 255);
        draw_text(88, 104, "GAME OVER");
    }
}

void draw_stage() {
    const int view_x = view_origin_x(), view_y = view_origin_y();

    set_texturing(1);
    set_color(255, 255, 255, 255);
    draw_background();

    set_texturing(1);
    set_color(255, 255, 255, 255);
    draw_tile_layer(view_x, view_y);

    draw_enemies(view_x, view_y);
    draw_cat(view_x, view_y);
    draw_effects(view_x, view_y);
    draw_hud();

    if (flash_alpha > 0) {
        set_texturing(0);
        if (flash_dark == 0)
            set_color(255, 255, 255, flash_alpha);
        else
            set_color(63, 63, 63, flash_alpha);
        fill_rect(0, 0, 320, 240);
    }

    draw_fade();
}
