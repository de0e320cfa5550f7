// The opening: 15 black frames, a white-in in steps of 16, the logo fading
// in, 45 frames of hold, a fade to black, then the title. 108 frames in all.
#include "screens/opening.h"

#include "data/content.h"
#include "mode/mode_request.h"
#include "platform/draw.h"
#include "platform/main_loop.h"
#include "platform/texture.h"
#include "platform/tune.h"
#include "screens/overlay_draw.h"

int opening_phase = 0;
int opening_level = 0;
int opening_wait = 0;

static void opening_enter() {
    opening_phase = 0;
    opening_level = 0;
    opening_wait = 15;
    silence_tune();
}

// At most one phase moves per frame: the tests run from the last phase back.
static void opening_logic() {
    if (opening_wait > 0) {
        opening_wait -= 1;
        return;
    }
    if (opening_phase == 2) {
        opening_level += 16;
        if (opening_level > 255) {
            opening_level = 255;
            request_mode(REQUEST_OPENING_DONE);
        }
    } else if (opening_phase == 1) {
        opening_level += 16;
        if (opening_level > 255) {
            opening_phase = 2;
            opening_level = 0;
            opening_wait = 45;
        }
    } else if (opening_phase == 0) {
        opening_level += 16;
        if (opening_level > 255) {
            opening_phase = 1;
            opening_level = 0;
        }
    }
}

static void opening_draw() {
    int level = opening_level;
    clear_screen();
    set_texturing(0);
    if (opening_phase == 0)
        set_color(level, level, level, 255);
    else
        set_color(255, 255, 255, 255);
    fill_rect(0, 0, 320, 240);
    set_texturing(1);
    if (opening_phase == 1 || opening_phase == 2) {
        bind_texture(TEX_VESTRIL);
        set_color(255, 255, 255, opening_phase == 1 ? level : 255);
        // The 128 x 42 logo, centred.
        draw_sprite(96, 99, 128, 42, 0, 0, 128, 42, 0);
    }
    set_texturing(0);
    if (opening_phase == 2) {
        set_color(0, 0, 0, level);
        fill_rect(0, 0, 320, 240);
    }
    present_screen();
}

void opening_frame() {
    if (mode_enter_pending) {
        mode_enter_pending = 0;
        opening_enter();
    }
    opening_logic();
    if (!late_frame) opening_draw();
}
