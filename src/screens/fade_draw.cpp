// The fade overlay, opaque from a value of 255 on.
#include "screens/fade_draw.h"

#include "mode/fade.h"
#include "platform/draw.h"

void draw_fade() {
    if (fade_value <= 0) return;
    set_texturing(0);
    int a = fade_value;
    if (a > 255) a = 255;
    set_color(0, 0, 0, a);
    if (fade_kind == FADE_BARS) {
        // Each bar is a / 2 - 7.5 px high and both are opaque and meet at the
        // middle from a = 255 on; a negative height (a < 15) draws nothing.
        const double h = (a - 255) * 0.5 + 120;
        fill_rect(0, 0, 320, h);
        fill_rect(0, 120 - (a - 255) * 0.5, 320, h);
    } else {
        fill_rect(0, 0, 320, 240);
    }
}
