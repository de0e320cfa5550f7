// Ending screen. Entering it records the finished run in save_data (completed, best score, full
// clear); the file itself is written when the closing fade ends and the mode switch leaves the
// screen, so quitting here loses it.
#include "screens/ending.h"

#include <cstdio>

#include "data/content.h"
#include "data/save_file.h"
#include "mode/fade.h"
#include "mode/mode_request.h"
#include "platform/draw.h"
#include "platform/input.h"
#include "platform/main_loop.h"
#include "platform/texture.h"
#include "screens/background_draw.h"
#include "screens/fade_draw.h"
#include "screens/stage_draw.h"
#include "screens/text_draw.h"
#include "screens/overlay_draw.h"
#include "stage/actors/goal.h"
#include "stage/camera.h"
#include "stage/flow.h"

int ending_anim;
int ending_cat_frame;

static void enter_ending() {
    start_screen_scene(10);
    // A difficulty outside the run's shape cannot come from play; guard the save arrays all the same.
    const int d = (difficulty >= 0 && difficulty < DIFFICULTY_COUNT) ? difficulty : 0;
    if (save_data.best_score[d][0] < score) save_data.best_score[d][0] = score;
    save_data.completed[d] = 1;
    fade_in();
    if (all_treasures_owned() && difficulty == DIFF_HARD) save_data.full_clear = 1;
    play_tune(TUNE_ENDING);
}

static void ending_logic() {
    if (fade_closing == 0) {
        if (fade_value == 0 && (button_hold[BUTTON_JUMP] == 0 || button_hold[BUTTON_SHOT] == 0)) fade_out(FADE_BARS);
    } else if (fade_value == 320) {
        request_mode(REQUEST_ENDING_LEFT);
    }
    if (++ending_anim >= 16) ending_anim = 0;
    ending_cat_frame = ending_anim / 2 + 8;
    update_fade();
    tick_background();
}

static void ending_draw() {
    clear_screen();
    set_texturing(1);
    draw_background();
    bind_texture(TEX_NEKO);
    set_color(255, 255, 255, 255);
    draw_sprite(244, 92, 24, 24, 24 * (ending_cat_frame % 8), 24 * (ending_cat_frame / 8), 24, 24, 0);
    set_texturing(1);
    set_color(255, 0, 0, 255);
    draw_text(40, 88, "COMPLETE !!");
    char text[32];
    std::snprintf(text, sizeof text, "SCORE %08d", score);
    draw_text(40, 120, text);
    set_color(255, 0, 0, 255);
    draw_difficulty_label(difficulty, 204);
    draw_fade();
    present_screen();
}

void ending_frame() {
    if (mode_enter_pending) {
        mode_enter_pending = 0;
        enter_ending();
    }
    ending_logic();
    if (!late_frame) ending_draw();
}
