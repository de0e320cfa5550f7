// The background kinds: colour fills, tiled images, drifting bands and
// parallax strips from TEX_BACK0 / TEX_BACK1, moved by the camera and by the
// background's frame counter (stage/camera.h).
#include "screens/background_draw.h"

#include "data/content.h"
#include "data/stage_file.h"
#include "platform/draw.h"
#include "platform/texture.h"
#include "stage/camera.h"

static void fill_screen(int r, int g, int b) {
    set_texturing(0);
    set_color(r, g, b, 255);
    fill_rect(0, 0, 320, 240);
    set_texturing(1);
}

static void tile(int dx, int dy, int u, int v, int w, int h) { draw_sprite(dx, dy, w, h, u, v, w, h, 0); }

// 5 rows by 6 columns of 64 x 64 tiles from (u, v), shifted by (ox, oy).
static void grid(int u, int v, int ox, int oy) {
    for (int i = 0; i < 5; i++)
        for (int j = 0; j < 6; j++) tile(64 * j - ox, 64 * i - oy, u, v, 64, 64);
}

// Two bands of clouds drifting left regardless of the camera: one per 8
// frames at 96-pixel spacing, one per 5 frames at 128-pixel spacing.
static void bands(int f, int y96, int a96, int v96, int y128, int a128, int v128) {
    set_color(255, 255, 255, a96);
    for (int i = 0; i <= 4; i++) tile(96 * i - (f / 8) % 96, y96, 64, v96, 64, 32);
    set_color(255, 255, 255, a128);
    for (int i = 0; i <= 3; i++) tile(128 * i - (f / 5) % 128, y128, 64, v128, 64, 32);
}

// The strip of 48 x 96 pictures at a quarter of the camera's speed, its top
// at y 145 when the view sits on the map's bottom.
static void strip(int cx, int v) {
    const int hy = (int)((camera.y - (16.0 * current_stage.height - 120)) * 0.25);
    set_color(255, 255, 255, 255);
    for (int j = 0; j <= 7; j++) tile(48 * j - (cx / 4) % 48, 144 - hy, 16, v, 48, 96);
}

void draw_background() {
    const int f = background_frame;
    const int cx = (int)camera.x, cy = (int)camera.y;
    switch (background_kind) {
    case 0:
        set_texturing(1);
        set_color(255, 255, 255, 255);
        bind_texture(TEX_BACK0);
        grid(0, 0, (f / 4) % 64, (f / 4) % 64);
        break;
    case 1:
        fill_screen(175, 223, 255);
        bind_texture(TEX_BACK1);
        bands(f, 96, 191, 32, 64, 223, 0);
        strip(cx, 0);
        break;
    case 2:
        set_texturing(1);
        set_color(255, 255, 255, 255);
        bind_texture(TEX_BACK0);
        grid(0, 64, (cx / 2) % 64, (cy / 2) % 64);
        break;
    case 3:
        fill_screen(0, 31, 63);
        bind_texture(TEX_BACK1);
        bands(f, 96, 127, 160, 64, 191, 128);
        strip(cx, 128);
        break;
    case 4:
        fill_screen(255, 191, 223);
        bind_texture(TEX_BACK1);
        bands(f, 96, 127, 32, 64, 191, 0);
        bands(f, 192, 127, 32, 160, 191, 0);
        break;
    case 5:
        set_texturing(1);
        set_color(255, 255, 255, 255);
        bind_texture(TEX_BACK0);
        grid(64, 64, (cx / 2) % 64, (cy / 2) % 64);
        break;
    case 6:
        set_texturing(1);
        set_color(255, 255, 255, 255);
        bind_texture(TEX_BACK1);
        grid(128, 128, (cx / 3) % 64, ((cy + 2 * f) / 3) % 64);
        break;
    case 7: {
        set_texturing(1);
        set_color(255, 255, 255, 255);
        bind_texture(TEX_BACK1);
        grid(192, 64, (cx / 3) % 64, ((cy + 8 * f) / 3) % 64);
        // Two translucent columns, centred when the camera is at the map's
        // middle, moving at half its speed, not wrapped.
        set_color(255, 255, 255, 127);
        const int px = (int)(camera.x - 8.0 * current_stage.width) / 2;
        const int py = ((cy + 8 * f) / 2) % 64;
        for (int i = 0; i <= 5; i++) tile(48 - px, 64 * i - py, 128, 0, 64, 64);
        for (int i = 0; i <= 5; i++) tile(208 - px, 64 * i - py, 128, 0, 64, 64);
        break;
    }
    case 10:
        set_texturing(1);
        set_color(255, 255, 255, 255);
        bind_texture(TEX_BACK0);
        grid(64, 0, (f / 4) % 64, (f / 4) % 64);
        break;
    default: break;  // no look: the cleared screen shows
    }
}

// The colour fills cover the screen. The grids of img_back0 (an opaque
// 128 x 128 picture, loaded without colour key) do while the texture holds
// all of the 128 x 128 texels they use and their offsets are not negative:
// six 64-pixel columns shifted left by 0..63 reach x 320, five rows y 240.
int background_covers_screen() {
    const TextureSlot& back = texture_slots[TEX_BACK0];
    const int back_whole = back.gl_name != 0 && back.tex_width >= 128 && back.tex_height >= 128;
    switch (background_kind) {
    case 1:
    case 3:
    case 4: return 1;
    case 0:
    case 10: return back_whole;
    case 2:
    case 5: return back_whole && (int)camera.x >= 0 && (int)camera.y >= 0;
    default: return 0;
    }
}
