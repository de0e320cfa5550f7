// kestavim-sim: runs the game's own frame functions for every mode without a
// window or an audio device, with a fixed seed and scripted virtual buttons,
// and writes one JSON line per frame and, on request, off-screen pictures.
#include "sim_options.h"

#include "game/demo.h"
#include "game/frame.h"
#include "game/game.h"
#include "mode/fade.h"
#include "mode/mode_request.h"
#include "platform/escaped_text.h"
#include "platform/gl_offscreen.h"
#include "platform/input.h"
#include "platform/main_loop.h"
#include "platform/sound.h"
#include "platform/tune.h"
#include "screens/title.h"
#include "stage/actors/enemy_pool.h"
#include "stage/camera.h"
#include "stage/effects.h"
#include "stage/flow.h"
#include "stage/player.h"
#include "stage/shots.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <signal.h>
#include <sys/stat.h>

// Outside input quoted in the message is shown with its control bytes escaped.
static void fail(const std::string& message) {
    char shown[1024];
    escape_unprintable(message.data(), message.size(), shown, sizeof shown);
    std::fprintf(stderr, "kestavim-sim: %s\n", shown);
    std::exit(2);
}

// Appends printf-formatted text. Doubles go out as %.17g, 17 significant
// digits, so a value reads back exactly; integers as %d.
__attribute__((format(printf, 2, 3))) static void put_format(std::string& s, const char* format, ...) {
    char buf[256];  // the longest piece, an enemy row, is under 150 bytes
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    if (n > 0) s.append(buf, (size_t)n < sizeof buf ? (size_t)n : sizeof buf - 1);
}

static void put_string(std::string& s, const char* text) {
    s += '"';
    for (const char* c = text; *c; c++) {
        const unsigned char u = (unsigned char)*c;
        if (u == '"' || u == '\\') {
            s += '\\';
            s += (char)u;
        } else if (u < 0x20) {
            put_format(s, "\\u%04x", u);
        } else {
            s += (char)u;
        }
    }
    s += '"';
}

// One frame's JSON line; its keys and their order are the trace format that
// tests and tools read.
static void trace_line(std::string& s, long f, int tune_changed, bool detail) {
    const PlayerState& p = player;
    s.clear();
    put_format(s, "{\"f\":%ld,\"mode\":%d,\"enter\":%d,\"stage\":%d,\"diff\":%d,\"score\":%d,\"time\":%d", f,
               (int)game_mode, mode_enter_pending, stage_index, difficulty, score, time_left);
    put_format(s, ",\"hit_stop\":%d,\"flash\":%d", hit_stop, flash_alpha);
    put_format(s, ",\"p\":{\"x\":%.17g,\"y\":%.17g,\"vx\":%.17g,\"vy\":%.17g", p.x, p.y, p.vx, p.vy);
    const struct {
        const char* key;
        int value;
        // clang-format off
    } ints[] = {
        {"hp", p.hit_points},      {"lives", p.lives},
        {"air", p.airborne},       {"jumps", p.jumps_left},
        {"anim", p.anim_state},    {"frame", p.sprite_frame},
        {"facing", p.facing},      {"gauge", p.gauge},
        {"power", p.power_level},  {"combo", p.combo},
        {"inv", p.invincible_timer}, {"dying", p.dying},
        {"cleared", p.cleared},    {"seq", p.sequence_timer},
        {"ctrl", p.in_control},
    };
    // clang-format on
    for (const auto& e : ints) put_format(s, ",\"%s\":%d", e.key, e.value);
    put_format(s, "},\"cam\":[%.17g,%.17g]", camera.x, camera.y);
    put_format(s, ",\"fade\":[%d,%d,%d]", fade_closing, fade_value, fade_kind);
    s += ",\"sounds\":[";
    const char* comma = "";
    for (int id = 0; id < SOUND_REQUESTS; id++) {
        if (!sound_request[id]) continue;
        put_format(s, "%s%d", comma, id);
        comma = ",";
    }
    s += "],\"tune\":";
    if (tune_changed)
        put_string(s, tune_change_path);
    else
        s += "null";

    int n_enemies = 0, n_effects = 0, n_shots = 0;
    for (int i = 0; i < ENEMY_SLOTS; i++) n_enemies += enemies[i].kind >= 0;
    for (int i = 0; i < MAX_EFFECTS; i++) n_effects += effects[i].kind >= 0;
    for (int i = 0; i < MAX_SHOTS; i++) n_shots += shots[i].kind >= 0;
    put_format(s, ",\"n\":{\"enemies\":%d,\"effects\":%d,\"shots\":%d}", n_enemies, n_effects, n_shots);

    if (game_mode == MODE_TITLE) {
        s += ",\"menu\":{\"list\":[";
        int count = menu_count;
        if (count < 0) count = 0;
        if (count > MENU_ENTRY_COUNT) count = MENU_ENTRY_COUNT;
        for (int i = 0; i < count; i++) put_format(s, "%s%d", i ? "," : "", menu_list[i]);
        put_format(s, "],\"cursor\":%d,\"scroll\":%d}", menu_cursor, menu_scroll);
    }

    if (detail) {
        s += ",\"shots\":[";
        comma = "";
        for (int i = 0; i < MAX_SHOTS; i++) {
            const ShotSlot& sh = shots[i];
            if (sh.kind < 0) continue;
            put_format(s, "%s[%d,%d,%.17g,%.17g,%d]", comma, i, sh.kind, sh.x, sh.y, sh.radius);
            comma = ",";
        }
        s += "],\"enemies\":[";
        comma = "";
        for (int i = 0; i < ENEMY_SLOTS; i++) {
            const EnemySlot& e = enemies[i];
            if (e.kind < 0) continue;
            put_format(s, "%s[%d,%d,%.17g,%.17g,%.17g,%.17g,%d,%d,%d]", comma, i, e.kind, e.x, e.y, e.vx, e.vy, e.hp,
                       e.dying, e.active);
            comma = ",";
        }
        s += ']';
    }
    s += "}\n";
}

int main(int argc, char** argv) {
    SimOptions o;
    std::string error;
    if (!parse_sim_options(argc, argv, o, error)) fail(error);

    // The input script, a line at a time, as the game reads a demo. A demo's
    // header: always checked; followed (start, seed unless --seed, save)
    // when no --start is given. The working directory's save is read and
    // written as in any play.
    open_session(INPUT_DEMO, DEVICES_NONE);
    if (!o.input_path.empty()) {
        char message[1024];
        if (open_demo_play(o.input_path.c_str(), 0, 0, message, sizeof message) != 0) fail(message);
    }
    const GameStart start = {o.start, o.difficulty, o.stage_index, o.lives};
    if (!o.start_given && !o.seed_given) o.seed = session_seed((uint32_t)o.seed);

    FILE* trace = nullptr;
    if (o.trace_path == "-") {
        trace = stdout;
    } else if (!o.trace_path.empty()) {
        trace = std::fopen(o.trace_path.c_str(), "wb");
        if (!trace) fail("cannot write trace file " + o.trace_path);
    }

    const bool pictures = !o.png_dir.empty();
    std::vector<unsigned char> rgba;
    if (pictures) {
        struct stat st;
        if (stat(o.png_dir.c_str(), &st) != 0 && mkdir(o.png_dir.c_str(), 0755) != 0)
            fail("cannot make picture directory " + o.png_dir);
        if (gl_offscreen_open() != 0) fail("no off-screen GL context (EGL) for --png");
        rgba.resize((size_t)OFFSCREEN_WIDTH * OFFSCREEN_HEIGHT * 4);
    }

    // The headless platform, then the game's own start-up (the tune library
    // readies itself without a window or audio device: tunes are still loaded
    // and parsed, nothing plays); textures only when pictures are asked for.
    // As in the game: a save written past the file size limit fails, it does
    // not end the run.
    signal(SIGXFSZ, SIG_IGN);
    init_platform_tables();
    char message[512];
    if (game_begin((uint32_t)o.seed, pictures ? 1 : 0, o.start_given ? &start : nullptr, message, sizeof message) != 0)
        fail(message);

    std::string line;
    for (long f = 0; f < o.frames; f++) {
        late_frame = frame_list_has(o.late, f) ? 1 : 0;

        const GameMode mode_before = game_mode;
        const int tune_count_before = tune_change_count;
        game_frame(0, message, sizeof message);

        if (pictures && frame_list_has(o.png_frames, f)) {
            gl_offscreen_read(rgba.data());
            // The window shows colour only; the framebuffer's alpha is a
            // blending by-product, so the picture is made opaque.
            for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
            char name[32];
            std::snprintf(name, sizeof name, "/%06ld.png", f);
            const std::string path = o.png_dir + name;
            if (write_png_rgba(path.c_str(), rgba.data(), OFFSCREEN_WIDTH, OFFSCREEN_HEIGHT) != 0)
                fail("cannot write picture " + path);
        }

        if (trace) {
            trace_line(line, f, tune_change_count != tune_count_before, o.trace_detail);
            std::fwrite(line.data(), 1, line.size(), trace);
        }

        if ((o.until == UNTIL_CLEARED && player.cleared) || (o.until == UNTIL_DEAD && player.dying) ||
            (o.until == UNTIL_MODE && game_mode != mode_before))
            break;
    }

    if (trace && trace != stdout) std::fclose(trace);
    if (trace == stdout) std::fflush(stdout);
    if (pictures) gl_offscreen_close();
    return 0;
}
