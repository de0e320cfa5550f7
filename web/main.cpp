// KESTAVIM's entry in the browser. Start-up as on the desktop, without the
// full-screen question (the page has its own full-screen button); then the
// browser's animation frames drive the game's own 60-per-second schedule.
//
// The frame is the game's (game/frame.h), as on the desktop: P and Return
// pause, and demos play back and record. This entry chooses the buttons (the
// keyboard and pads, or the demo) and paces the frames by the browser's
// animation frames, after the desktop's rule (platform/main_loop.h).
//
// Options come from the page's address (the page turns ?a=b&c into
// --a b --c): --seed N fixes the random generator (default: the calendar
// time); --step leaves the frames to kv_step, one game frame per step, for
// the tests; --start title|stage with --difficulty, --stage-index and
// --lives begins where the simulator's options of those names do; --play
// FILE plays a demo back and --record FILE records one (the page puts the
// demo chosen or named there, and takes the recording for its download);
// --powered gives a started stage's cat a full gauge (for trying the blast;
// not with a demo, whose header could not say so).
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

#include "data/run_shape.h"
#include "data/save_file.h"
#include "game/frame.h"
#include "game/game.h"
#include "game/pause.h"
#include "mode/mode_request.h"
#include "platform/draw.h"
#include "platform/input.h"
#include "platform/main_loop.h"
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
EMSCRIPTEN_KEEPALIVE int kv_paused(void);
EMSCRIPTEN_KEEPALIVE double kv_frames_played(void);
EMSCRIPTEN_KEEPALIVE int kv_demo_ended(void);
EMSCRIPTEN_KEEPALIVE const char* kv_end_line(void);
EMSCRIPTEN_KEEPALIVE int kv_end_recording(void);
EMSCRIPTEN_KEEPALIVE const int* kv_player(void);
}

// The browser runs a frame at the first animation frame that comes at most
// this many ms before the frame is due: animation frames arrive every 16.7 ms
// and the schedule's periods are 17, 17 and 16 ms, so without the margin
// every third animation frame would find nothing due and the next two.
static const double DUE_MARGIN_MS = 4;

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

// Escape and a window close end nothing in a page: the loop goes on.
static void take_page_events() {
    take_events();
    quit_requested = 0;
}

// The stage's entry step empties the gauge, so --powered fills it after that
// step, as a shot that fills the gauge leaves the cat: full and powered.
static void power_up_started_stage() {
    if (!powered_start || game_mode != MODE_STAGE || mode_enter_pending) return;
    powered_start = 0;
    player.gauge = 1920;
    player.power_level = 1;
}

// The game's frame, then the picture; a recording that cannot be written
// any more is closed, and the play goes on.
static void run_frame() {
    char error[512];
    if (game_frame(0, error, sizeof error) == FRAME_FAILED) {
        printf("kestavim: %s\n", error);
        game_finish(error, sizeof error);
    }
    power_up_started_stage();
    show_presented_frame();
}

// One pass in the desktop's order (frame, then events), without the wait.
static void page_frame() {
    run_frame();
    take_page_events();
    reopen_joysticks((int)stats[STAT_FRAMES]);
    stats[STAT_FRAMES] += 1;
}

static void animation_frame() {
    if (game_over()) return;  // a demo played back has ended: its last picture stays
    double start = emscripten_get_now();
    if (next_due_ms < 0 || start - next_due_ms > PACE_DROP_MS) {
        if (next_due_ms >= 0) stats[STAT_DROPS] += 1;
        next_due_ms = start;
    }
    int due = 0;
    while (start + DUE_MARGIN_MS >= next_due_ms) {
        due += 1;
        next_due_ms += next_frame_period();
    }
    for (int i = 0; i < due && !game_over(); i++) {
        late_frame = i < due - 1 ? 1 : 0;
        page_frame();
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
    for (int i = 0; i < frames && !game_over(); i++) {
        take_page_events();
        late_frame = 0;
        run_frame();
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

int kv_paused(void) { return game_paused; }

double kv_frames_played(void) { return (double)session.frames; }

// A demo played back has played to its closing line.
int kv_demo_ended(void) { return session.demo_ended; }

// The closing line a recording would write now: a demo played back to its
// end shows here the line it closes with, if the replay was exact.
const char* kv_end_line(void) {
    static char line[DEMO_END_LINE_MAX];
    demo_format_end(line, sizeof line, session.frames);
    return line;
}

// The page's download of the recording: its closing line, and the file is
// whole. 0, or -1 when it could not be written whole.
int kv_end_recording(void) {
    char error[512];
    if (game_finish(error, sizeof error) == 0) return 0;
    printf("kestavim: %s\n", error);
    return -1;
}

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
    const char* play;    // --play FILE, or 0
    const char* record;  // --record FILE, or 0
    int powered;         // 1: a started stage begins with a full gauge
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
    WebOptions o = {-1, 0, 0, 0, 0, 3, 0, 0, 0};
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
        } else if (strcmp(name, "--start") == 0 && start_point_named(value, strlen(value)) >= 0) {
            o.start = start_point_named(value, strlen(value));
            i++;
        } else if ((strcmp(name, "--play") == 0 || strcmp(name, "--record") == 0) && value[0] && value[0] != '-') {
            (name[2] == 'p' ? o.play : o.record) = value;
            i++;
        } else if (strcmp(name, "--difficulty") == 0 && parse_number(value, 0, DIFFICULTY_COUNT - 1, &v)) {
            o.difficulty = (int)v;
            i++;
        } else if (strcmp(name, "--stage-index") == 0 && parse_number(value, 0, STAGES_PER_RUN - 1, &v)) {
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
    open_session(INPUT_DEVICES, DEVICES_PAGE);
    char error[512];
    if (o.play && open_demo_play(o.play, DEMO_NEED_HEADER | DEMO_REGULAR_ONLY, 1, error, sizeof error) != 0)
        printf("kestavim: %s\n", error);
    if (o.record && open_demo_record(o.record, error, sizeof error) != 0) printf("kestavim: %s\n", error);
    // The canvas is the logical screen; the page scales it.
    init_platform("KESTAVIM", 320, 240, 0, 1);
    const GameStart start = {o.start, o.difficulty, o.stage_index, o.lives};
    const uint32_t seed = session_seed(o.seed >= 0 ? (uint32_t)o.seed : (uint32_t)time(0));
    // A demo begins where its header says; otherwise ?start (without a save
    // written, as the simulator's --start).
    if (game_begin(seed, 1, session.input == INPUT_DEMO ? 0 : &start, error, sizeof error) != 0) {
        printf("kestavim: %s\n", error);
        game_finish(error, sizeof error);
    }
    powered_start = o.powered && o.start == START_STAGE && !o.play && !o.record;
    kv_share_audio();
    Mix_ReserveChannels(MIXER_CHANNELS - EFFECT_CHANNELS);
    save_node = current_save_node();
    EM_ASM({
        if (Module.kvStarted) Module.kvStarted();
    });
    if (!o.step) emscripten_set_main_loop(animation_frame, 0, 0);
    return 0;
}
