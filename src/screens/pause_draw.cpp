// The pause picture. Half the light of the frozen stage, and the word in the
// HUD's white, centred: five 16 x 24 cells.
#include "screens/pause_draw.h"

#include "platform/draw.h"
#include "screens/stage_draw.h"
#include "screens/text_draw.h"
#include "screens/overlay_draw.h"

static int paused_picture_shown = 0;  // 1 once this pause's picture was presented

void forget_paused_picture() { paused_picture_shown = 0; }

void draw_paused_stage() {
    if (paused_picture_shown && !window_needs_picture) return;
    paused_picture_shown = 1;
    clear_screen();
    draw_stage();
    set_texturing(0);
    set_color(0, 0, 0, 128);
    fill_rect(0, 0, 320, 240);
    set_texturing(1);
    set_color(255, 255, 255, 255);
    draw_text(160 - 5 * 16 / 2, 120 - 24 / 2, "PAUSE");
    present_screen();
}
