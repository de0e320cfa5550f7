// KESTAVIM's entry in the browser. Start-up as on the desktop, without the
// full-screen question (the page has its own full-screen button); then the
// browser's animation frames drive the game's own 60-per-second schedule.
//
// Options come from the page's address (the page turns ?a=b&c into
// --a b --c): --seed N fixes the random generator (default: the calendar
// time); --step leaves the frames to kv_step, one game frame per step, for
// the tests; --start title|stage with --difficulty, --stage-index and
// --lives begins where the simulator's options of those names do;
// --powered gives that stage's cat a full gauge (for trying the blast).
//
// Files: data/ is preloaded into /kestavim, the game's working directory;
// the save is copied from IndexedDB before start-up (pre.js) and back after
// every write.
#include <emscripten.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <GL/gl.h>
#include <SDL.h>
#include <SDL_mixer.h>

#include "data/save_file.h"
#include "game/game.h"
#include "platform/draw.h"
#include "platform/input.h"
#include "platform/main_loop.h"
#include "stage/mode_request.h"
#include "stage/player.h"
#include "stage/shots.h"

extern "C" {
// From kestavim_web.js.
void kv_store_save(void);
void kv_share_audio(void);
// For the page and the tests.
EMSCRIPTEN_KEEPALIVE void kv_step(int frames);
EMSCRIPTEN_KEEPALIVE const uint8_t* kv_picture(void);
EMSCRIPTEN_KEEPALIVE const double* kv_stats(void);
EMSCRIPTEN_KEEPALIVE int kv_game_mode(void);
EMSCRIPTEN_KEEPALIVE int kv_key_swap(void);
EMSCRIPTEN_KEEPALIVE const int* kv_player(void);
}

// The browser runs a frame at the first animation frame that comes at most
// this many ms before the frame is due: animation frames arrive every 16.7 ms
// and the schedule's periods are 17, 17 and 16 ms, so without the margin
// every third animation frame would find nothing due and the next two.
static const double DUE_MARGIN_MS = 4;
// Further behind than this (a hidden tab gets no animation frames, or the
// browser stalled), the lost time is dropped: the game pauses, as the desktop
// schedule drops lag beyond 50 ms.
static const double CATCH_UP_MS = 50;

// Eight effects at a time: the browser's mixer opens 32 channels and will not
// open fewer, so all but the last eight are kept from the free-channel search.
enum { MIXER_CHANNELS = 32, EFFECT_CHANNELS = 8 };

// Figures for the page and the tests, from the animation-frame loop.
enum {
    STAT_CALLBACKS,   // animation frames seen
    STAT_FRAMES,      // game frames run
    STAT_DRAWN,       // game frames drawn
    STAT_LATE,        // game frames run without drawing to catch up
    STAT_DROPS,       // times the lost time was dropped
    STAT_SCRIPT_MS,   // ms spent in the animation-frame callbacks, in all
    STAT_SCRIPT_MAX,  // the longest callback, ms
    STAT_SAVES,       // saves copied to IndexedDB
    STAT_COUNT
};
static double stats[STAT_COUNT];

static double next_due_ms = -1;  // when the next game frame is due, on emscripten_get_now's clock
static ino_t save_node = 0;      // the save file as last copied: each write renames a new file over it
static uint8_t picture[320 * 240 * 4];
static int powered_start = 0;  // 1: the stage being started gets a full gauge once its entry step has run

static ino_t current_save_node() {
    struct stat st;
    return stat("save", &st) == 0 ? st.st_ino : 0;
}

// A save written during the frame goes to IndexedDB now.
static void keep_new_save() {
    ino_t node = current_save_node();
    if (node != 0 && node != save_node) {
        save_node = node;
        kv_store_save();
        stats[STAT_SAVES] += 1;
    }
}

// Joysticks appear to a page only once a button is pressed, so the missing
// ones are opened again now and then.
static void reopen_joysticks(int frame) {
    if (frame % 60 == 0 && SDL_NumJoysticks() > 0 && !SDL_JoystickOpened(0)) open_joysticks();
}

// The stage's entry step empties the gauge, so --powered fills it after that
// step, as a shot that fills the gauge leaves the cat: full and powered.
static void power_up_started_stage() {
    if (!powered_start || game_mode != MODE_STAGE || mode_enter_pending) return;
    powered_start = 0;
    player.gauge = 1920;
    player.power_level = 1;
}

// One game frame in the desktop's order, without the wait. Escape and a
// window close do nothing in a page: the loop never ends.
static void game_frame() {
    update_buttons();
    update_mouse();
    run_mode_frame();
    power_up_started_stage();
    show_presented_frame();
    (void)poll_events();
    reopen_joysticks((int)stats[STAT_FRAMES]);
    stats[STAT_FRAMES] += 1;
}

static double frame_period_ms() {
    pace_phase += 1;
    if (pace_phase > 2) pace_phase = 0;
    return pace_phase == 0 ? 16 : 17;
}

static void animation_frame() {
    double start = emscripten_get_now();
    if (next_due_ms < 0 || start - next_due_ms > CATCH_UP_MS) {
        if (next_due_ms >= 0) stats[STAT_DROPS] += 1;
        next_due_ms = start;
    }
    int due = 0;
    while (start + DUE_MARGIN_MS >= next_due_ms) {
        due += 1;
        next_due_ms += frame_period_ms();
    }
    for (int i = 0; i < due; i++) {
        late_frame = i < due - 1 ? 1 : 0;
        game_frame();
        stats[late_frame ? STAT_LATE : STAT_DRAWN] += 1;
    }
    keep_new_save();
    double spent = emscripten_get_now() - start;
    stats[STAT_CALLBACKS] += 1;
    stats[STAT_SCRIPT_MS] += spent;
    if (spent > stats[STAT_SCRIPT_MAX]) stats[STAT_SCRIPT_MAX] = spent;
}

void kv_step(int frames) {
    // Keys pressed since the last step count from this step's first frame:
    // the events are taken before the frame, as the desktop takes them at the
    // end of the frame before.
    for (int i = 0; i < frames; i++) {
        (void)poll_events();
        update_buttons();
        update_mouse();
        late_frame = 0;
        run_mode_frame();
        power_up_started_stage();
        show_presented_frame();
        stats[STAT_FRAMES] += 1;
        stats[STAT_DRAWN] += 1;
    }
    keep_new_save();
}

const uint8_t* kv_picture(void) {
    // The drawing buffer is still whole within the task that drew it; GL
    // keeps rows bottom-up. Alpha is a blending by-product, so it is made opaque.
    static uint8_t rows[320 * 240 * 4];
    glReadPixels(0, 0, 320, 240, GL_RGBA, GL_UNSIGNED_BYTE, rows);
    for (int y = 0; y < 240; y++) memcpy(picture + (size_t)y * 320 * 4, rows + (size_t)(239 - y) * 320 * 4, 320 * 4);
    for (size_t i = 3; i < sizeof picture; i += 4) picture[i] = 255;
    return picture;
}

const double* kv_stats(void) { return stats; }

// The page shows Up and Down among its touch buttons on the title only.
int kv_game_mode(void) { return (int)game_mode; }

// The touch buttons press the keys that jump and shoot now.
int kv_key_swap(void) { return save_data.key_swap; }

// The cat as the touch tests see it: in control, in the air, power level,
// gauge, live blasts, x in world pixels.
const int* kv_player(void) {
    static int state[6];
    int blasts = 0;
    for (const ShotSlot& s : shots) blasts += s.kind == SHOT_BLAST ? 1 : 0;
    state[0] = player.in_control;
    state[1] = player.airborne;
    state[2] = player.power_level;
    state[3] = player.gauge;
    state[4] = blasts;
    state[5] = (int)player.x;
    return state;
}

struct WebOptions {
    long long seed;  // -1: the calendar time
    int step;        // 1: frames only by kv_step
    int start;       // 0 opening, 1 title, 2 stage
    int difficulty;
    int stage_index;
    int lives;
    int powered;  // 1: the started stage begins with a full gauge
};

// 1 and *out set if text is a whole decimal number within lo..hi.
static int parse_number(const char* text, long long lo, long long hi, long long* out) {
    char* end = 0;
    long long v = strtoll(text, &end, 10);
    if (!*text || *end || v < lo || v > hi) return 0;
    *out = v;
    return 1;
}

// Bad options are named on the console, one line each, and ignored.
static WebOptions parse_options(int argc, char** argv) {
    WebOptions o = {-1, 0, 0, 0, 0, 3, 0};
    for (int i = 1; i < argc; i++) {
        const char* name = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : "";
        long long v = 0;
        if (strcmp(name, "--step") == 0) {
            o.step = 1;
        } else if (strcmp(name, "--powered") == 0) {
            o.powered = 1;
        } else if (strcmp(name, "--seed") == 0 && parse_number(value, 0, 4294967295LL, &v)) {
            o.seed = v;
            i++;
        } else if (strcmp(name, "--start") == 0 &&
                   (strcmp(value, "opening") == 0 || strcmp(value, "title") == 0 || strcmp(value, "stage") == 0)) {
            o.start = value[0] == 'o' ? 0 : value[0] == 't' ? 1 : 2;
            i++;
        } else if (strcmp(name, "--difficulty") == 0 && parse_number(value, 0, 2, &v)) {
            o.difficulty = (int)v;
            i++;
        } else if (strcmp(name, "--stage-index") == 0 && parse_number(value, 0, 2, &v)) {
            o.stage_index = (int)v;
            i++;
        } else if (strcmp(name, "--lives") == 0 && parse_number(value, 0, 99, &v)) {
            o.lives = (int)v;
            i++;
        } else {
            printf("kestavim: option %s %s ignored\n", name, value);
            if (value[0] && strncmp(value, "--", 2) != 0) i++;
        }
    }
    return o;
}

int main(int argc, char** argv) {
    WebOptions o = parse_options(argc, argv);
    if (chdir("/kestavim") != 0) printf("kestavim: no /kestavim directory\n");
    // The canvas is the logical screen; the page scales it.
    init_platform("KESTAVIM", 320, 240, 0, 1);
    game_startup(o.seed >= 0 ? (uint32_t)o.seed : (uint32_t)time(0), 1);
    kv_share_audio();
    Mix_ReserveChannels(MIXER_CHANNELS - EFFECT_CHANNELS);
    save_node = current_save_node();
    if (o.start == 1)
        enter_mode(MODE_TITLE);
    else if (o.start == 2) {
        begin_run(o.difficulty, o.stage_index, o.lives);  // as the simulator's --start stage: no save written
        powered_start = o.powered;
    }
    EM_ASM({
        if (Module.kvStarted) Module.kvStarted();
    });
    if (!o.step) emscripten_set_main_loop(animation_frame, 0, 0);
    return 0;
}
