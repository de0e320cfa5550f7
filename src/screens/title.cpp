// Title screen and its menu. Owns the menu table, the cursor with its hold-repeat and three-row
// window, the wobbling logo and the eight sparkle emitters. The save file is written at every
// entry and at a run start (by the mode switch); the key swap changes at once and is stored at the next save point.
#include "screens/title.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "data/content.h"
#include "data/save_file.h"
#include "mode/fade.h"
#include "mode/mode_request.h"
#include "platform/draw.h"
#include "platform/input.h"
#include "platform/main_loop.h"
#include "platform/maths.h"
#include "platform/random.h"
#include "platform/sound.h"
#include "platform/texture.h"
#include "screens/background_draw.h"
#include "screens/effects_draw.h"
#include "screens/fade_draw.h"
#include "screens/text_draw.h"
#include "screens/overlay_draw.h"
#include "stage/actors/goal.h"
#include "stage/actors/kinds.h"
#include "stage/camera.h"
#include "stage/effects.h"
#include "stage/flow.h"

MenuEntry menu_entries[MENU_ENTRY_COUNT] = {
    {255, 95, 0, difficulty_names[DIFF_EASY], DIFF_EASY},
    {255, 95, 0, difficulty_names[DIFF_NORMAL], DIFF_NORMAL},
    {255, 95, 0, difficulty_names[DIFF_HARD], DIFF_HARD},
    {0, 127, 191, "Z-JUMP X-SHOT", ACTION_KEY_SWAP},
};
const char* const key_swap_labels[2] = {"Z-JUMP X-SHOT", "Z-SHOT X-JUMP"};

int menu_list[MENU_ENTRY_COUNT];
int menu_count;
int menu_cursor;
int menu_scroll;
int cursor_anim;
int cursor_frame;
double logo_phase_a, logo_phase_b, icon_phase;
double logo_x, logo_y;
Sparkler sparklers[SPARKLER_COUNT];

static const int ROW_TOP = 144;    // y of the first menu row, pixels
static const int ROW_HEIGHT = 28;  // pixels between rows; also the scroll step

// A stored key_swap is only ever written as 0 or 1, but a foreign save may hold anything. The
// keys follow "non-zero means swapped", so the label does too, and never indexes past the table.
const char* key_swap_label(int key_swap) { return key_swap_labels[key_swap != 0 ? 1 : 0]; }

static void set_key_swap_label() { menu_entries[3].label = key_swap_label(save_data.key_swap); }

// A move fires on the press and then, while held, every 6 frames from hold count 30 on.
static int repeat_fires(int hold) { return hold == 0 || (hold >= 30 && hold % 6 == 0); }

static double wrap_turn(double angle) { return angle >= GAME_TURN ? angle - GAME_TURN : angle; }

static void enter_title() {
    start_screen_scene(0);
    fade_in();
    for (Sparkler& s : sparklers) {
        s.life = 0.0;
        s.emit_delay = 0.0;
    }
    logo_phase_a = 0.4;
    logo_phase_b = 1.2;
    icon_phase = 0.0;
    cursor_anim = 0;
    menu_cursor = difficulty;
    menu_scroll = 0;

    const int found = count_treasure_flags(1);
    menu_count = 0;
    menu_list[menu_count++] = 0;
    if (save_data.completed[0] == 1) menu_list[menu_count++] = 1;
    if (save_data.completed[1] == 1 && found >= 3) menu_list[menu_count++] = 2;
    menu_list[menu_count++] = 3;
    if (menu_cursor < 0) menu_cursor = 0;
    if (menu_cursor > menu_count - 1) menu_cursor = menu_count - 1;

    set_key_swap_label();
    apply_key_swap(save_data.key_swap);
    play_tune(TUNE_TITLE);
}

static void menu_input() {
    if (repeat_fires(button_hold[BUTTON_UP])) {
        if (--menu_cursor < 0) menu_cursor = 0;
        request_sound(SND_JUMP, 0);
    }
    if (repeat_fires(button_hold[BUTTON_DOWN])) {
        if (++menu_cursor > menu_count - 1) menu_cursor = menu_count - 1;
        request_sound(SND_JUMP, 0);
    }
    if (menu_cursor - 2 > menu_scroll) menu_scroll = menu_cursor - 2;
    if (menu_scroll > menu_cursor) menu_scroll = menu_cursor;

    if (button_hold[BUTTON_JUMP] == 0 || button_hold[BUTTON_SHOT] == 0) {
        request_sound(SND_MENU_CONFIRM, 0);
        const MenuEntry& e = menu_entries[menu_list[menu_cursor]];
        if (e.action < DIFFICULTY_COUNT) {
            fade_out(FADE_BARS);
        } else if (e.action == ACTION_KEY_SWAP) {
            // Flip what is in force: any non-zero value counts as swapped.
            save_data.key_swap = save_data.key_swap != 0 ? 0 : 1;
            set_key_swap_label();
            apply_key_swap(save_data.key_swap);
        }
    }
}

// Draw order within a placement: life, centre x, centre y, angle 1, angle 2, then for each spin
// the magnitude before its sign.
static void place_sparkler(Sparkler& s) {
    s.life = random_int() % 180 + 120;
    s.centre_x = random_int() % 320;
    s.centre_y = random_int() % 240;
    s.angle1 = (random_int() % 62800) / 100;
    s.angle2 = (random_int() % 62800) / 100;
    s.spin1 = random_range(0.02, 0.1);
    s.spin1 *= (random_int() % 2) ? 1 : -1;
    s.spin2 = random_range(0.02, 0.1);
    s.spin2 *= (random_int() % 2) ? 1 : -1;
}

static void update_sparklers() {
    for (Sparkler& s : sparklers) {
        s.life -= 1.0;
        if (!(s.life > 0)) place_sparkler(s);
        s.angle1 += s.spin1;
        s.angle2 += s.spin2;
        if (s.emit_delay == 0.0) {
            double x = s.centre_x + 160 * std::cos(s.angle1) + 128 * std::cos(s.angle2);
            double y = s.centre_y + 160 * std::sin(s.angle1) + 128 * std::sin(s.angle2);
            double vx = 0.4 * std::cos(s.angle1);
            double vy = 0.4 * std::sin(s.angle1);
            spawn_effect(EFFECT_TWINKLE, x, y, vx, vy, 0, random_int() % 256);
            s.emit_delay = 5.0;
        } else {
            s.emit_delay -= 1.0;
        }
    }
}

static void title_logic() {
    if (fade_closing == 0 && fade_value == 0) {
        menu_input();
    } else if (fade_closing == 1 && fade_value == 320) {
        request_run_start(menu_entries[menu_list[menu_cursor]].action);
    }
    if (++cursor_anim >= 16) cursor_anim = 0;
    cursor_frame = cursor_anim / 2 + 8;
    update_fade();
    tick_background();

    logo_phase_a = wrap_turn(logo_phase_a + 0.012);
    logo_phase_b = wrap_turn(logo_phase_b + 0.033);
    icon_phase = wrap_turn(icon_phase + 0.04);
    logo_x = 3.0 * std::cos(logo_phase_a) + 2.0 * std::cos(logo_phase_b);
    logo_y = 2.5 * std::sin(logo_phase_a) + 3.0 * std::sin(logo_phase_b);

    update_sparklers();
    update_effects();
}

static int row_y(int row) { return ROW_TOP + ROW_HEIGHT * (row - menu_scroll); }

static void title_draw() {
    clear_screen();
    set_texturing(1);
    draw_background();
    draw_effects(0, 0);
    set_texturing(1);
    set_color(255, 255, 255, 255);

    bind_texture(TEX_NEKO);
    draw_sprite(12, row_y(menu_cursor), 24, 24, 24 * (cursor_frame % 8), 24 * (cursor_frame / 8), 24, 24, FLIP_H);

    for (int i = 0; i < menu_count; i++) {
        const int e = menu_list[i];
        const MenuEntry& m = menu_entries[e];
        const int y = row_y(i);
        set_color(m.r, m.g, m.b, 255);
        draw_text(40, y, m.label);
        if (e >= DIFFICULTY_COUNT) continue;
        if (save_data.completed[e] == 1) {
            char text[16];
            std::snprintf(text, sizeof text, "%08d", save_data.best_score[e][0]);
            draw_text(180, y, text);
        }
        bind_texture(TEX_ENEMY);
        set_color(255, 255, 255, 255);
        for (int j = 0; j < 3; j++)
            if (save_data.treasure[e][j] == 1) {
                const KindLook& t = find_kind(EK_TREASURE_A + j)->look;
                draw_sprite(136 + 12 * j, y + 4, t.src_w, t.src_h, t.src_x, t.src_y, t.src_w, t.src_h, 0);
            }
    }

    set_color(255, 255, 255, 255);
    bind_texture(TEX_TITLE);
    draw_sprite((int)logo_x, (int)(logo_y - ROW_HEIGHT * menu_scroll), 320, 128, 0, 0, 320, 128, 0);
    if (save_data.full_clear == 1) {
        const KindLook& t = find_kind(EK_TREASURE_D)->look;
        bind_texture(TEX_ENEMY);
        draw_sprite(288, (int)(4.0 * std::sin(icon_phase) + 112 - ROW_HEIGHT * menu_scroll), t.src_w, t.src_h, t.src_x,
                    t.src_y, t.src_w, t.src_h, 0);
    }
    draw_fade();
    present_screen();
}

void title_frame() {
    if (mode_enter_pending) {
        mode_enter_pending = 0;
        enter_title();
    }
    title_logic();
    if (!late_frame) title_draw();
}
