// The overlay over the finished picture (overlay_draw.h): a dark box near the
// bottom, over the HUD's last row for that second, and the levels in white.
#include "screens/overlay_draw.h"

#include <string.h>

#include "platform/draw.h"
#include "platform/player_settings.h"
#include "screens/text_draw.h"

static void draw_volume_overlay() {
    char text[32];
    volume_overlay_text(&player_settings, text, sizeof text);
    const int w = 16 * (int)strlen(text);
    const int x = (320 - w) / 2, y = 200;
    push_draw_state();
    set_texturing(0);
    set_color(0, 0, 0, 160);
    fill_rect(x - 4, y - 2, w + 8, 28);
    set_texturing(1);
    set_color(255, 255, 255, 255);
    draw_text(x, y, text);
    pop_draw_state();
}

void present_screen() {
    if (volume_overlay_frames > 0) draw_volume_overlay();
    present_frame();
}
