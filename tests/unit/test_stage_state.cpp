// The stage state's save and restore: a stage frame run from a restored state
// goes on exactly as it did from the saved one, in a busy scene where actors
// of every kind step, die, spawn and draw random numbers, shots fly and break
// tiles, and the cat runs, jumps and shoots; and every global of src/stage,
// src/data and src/mode is in the snapshot or is named as one that is not
// stage state.
#include "busy_field.h"
#include "mode/fade.h"
#include "platform/input.h"
#include "platform/random.h"
#include "platform/sound.h"
#include "stage/flow.h"
#include "stage/stage_state.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

void put_double(std::string& s, double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, " %.17g", v);
    s += buf;
}

void put_int(std::string& s, long v) { s += " " + std::to_string(v); }

// One frame's line of everything the frame changed that play can see.
std::string trace_line() {
    std::string s;
    const PlayerState& p = player;
    for (double v : {p.x, p.y, p.vx, p.vy, camera.x, camera.y}) put_double(s, v);
    for (long v : {(long)p.hit_points, (long)p.gauge, (long)p.power_level, (long)p.combo, (long)p.sprite_frame,
                   (long)p.jumps_left, (long)score, (long)time_left, (long)hit_stop, (long)flash_alpha,
                   (long)random_state, (long)background_frame})
        put_int(s, v);
    s += " |";
    for (int i = 0; i < ENEMY_SLOTS; i++) {
        const EnemySlot& e = enemies[i];
        if (e.kind < 0) continue;
        for (long v : {(long)i, (long)e.kind, (long)e.timer, (long)e.hp, (long)e.dying, (long)e.active, (long)e.frame,
                       (long)e.angle, (long)e.facing})
            put_int(s, v);
        for (double v : {e.x, e.y, e.vx, e.vy}) put_double(s, v);
    }
    s += " |";
    for (int i = 0; i < MAX_SHOTS; i++) {
        const ShotSlot& sh = shots[i];
        if (sh.kind < 0) continue;
        for (long v : {(long)i, (long)sh.kind, (long)sh.radius}) put_int(s, v);
        for (double v : {sh.x, sh.y}) put_double(s, v);
    }
    s += " |";
    for (int i = 0; i < MAX_EFFECTS; i++) {
        const EffectSlot& e = effects[i];
        if (e.kind < 0) continue;
        for (long v : {(long)i, (long)e.kind, (long)e.age, (long)e.alpha}) put_int(s, v);
        for (double v : {e.x, e.y}) put_double(s, v);
    }
    s += " |";
    int broken = 0;
    for (int i = 0; i < current_stage.width * current_stage.height; i++) broken += current_stage.tiles[i] == 0;
    put_int(s, broken);
    return s;
}

// The buttons held in frame f: runs right and left, jumps and shoots, and
// asks for the blast now and then.
bool held(int button, int f) {
    switch (button) {
    case BUTTON_RIGHT: return (f / 90) % 2 == 0;
    case BUTTON_LEFT: return (f / 90) % 2 == 1;
    case BUTTON_JUMP: return f % 37 < 3;
    case BUTTON_SHOT: return f % 23 < 2;
    case BUTTON_DOWN: return f % 150 < 24;
    default: return false;
    }
}

// Frame f's buttons through the game's own counting rule.
void count_buttons(int f) {
    unsigned mask = 0;
    for (int b = BUTTON_LEFT; b <= BUTTON_SHOT; b++) mask |= held(b, f) ? 1u << b : 0u;
    count_held_buttons(mask);
}

// Frames f0 .. f0 + n - 1 of play, one trace line each.
std::vector<std::string> play(int f0, int n) {
    std::vector<std::string> lines;
    for (int f = f0; f < f0 + n; f++) {
        count_buttons(f);
        clear_sound_requests();
        stage_logic();
        lines.push_back(trace_line());
    }
    return lines;
}

// The busy field with crates, and actors of every kind with a behaviour placed
// from the map around the cat.
void build_busy_stage() {
    // Hurt often, never down within the test; the first kill powers the cat,
    // whose kill of a shelled walker starts fever.
    build_busy_field({77, 1, 1000, 0, 1900});
    static const int kinds[] = {0, 1, 2, 4, 5, 6, 10, 11, 12, 13, 14, 32, 33, 34, 35, 36, 38, 48, 49, 51};
    for (int i = 0; i < 60; ++i) {
        const int kind = kinds[i % (sizeof kinds / sizeof kinds[0])];
        const bool flies = kind == 4 || kind == 5 || kind == 6 || kind == 34 || kind == 38;
        spawn_enemy(kind, 560 + (i * 37) % 480, flies ? 150 + (i * 13) % 80 : 232, 0, 0, i & 1, 1);
    }
    for (int b = 0; b < BUTTON_COUNT; b++) button_hold[b] = -1;
}

TEST(StageState, ARestoredStateGoesOnAsTheSavedOneDid) {
    build_busy_stage();
    // Saved in a frozen frame after a kill, with the clock and a flash running.
    int f0 = 0;
    do play(f0++, 1);
    while (f0 < 40 || hit_stop == 0);
    static StageSnapshot saved;
    save_stage_state(saved);
    const std::vector<int> hold_at_save(button_hold, button_hold + BUTTON_COUNT);
    const uint32_t random_at_save = random_state;
    const int score_at_save = score;

    const std::vector<std::string> first = play(f0, 240);
    // The frames after the save are eventful, so the comparison below means something.
    EXPECT_NE(random_state, random_at_save);
    EXPECT_GT(score, score_at_save);

    restore_stage_state(saved);
    std::copy(hold_at_save.begin(), hold_at_save.end(), button_hold);
    const std::vector<std::string> again = play(f0, 240);

    ASSERT_EQ(first.size(), again.size());
    for (size_t f = 0; f < first.size(); f++) ASSERT_EQ(first[f], again[f]) << "frame " << f0 + f;
}

// The globals with storage in src/stage, src/data and src/mode (the mode
// contract, with the fade the stage waits on) that are not stage state, each
// with the reason. Anything else found there must be in STAGE_STATE_GLOBALS.
const char* const not_stage_state[] = {
    "game_mode",           // the mode switch's, which drives the stage
    "mode_enter_pending",  // likewise
    "mode_request",        // a mode's request, acted on at the end of its frame
    "save_unreadable",     // the save file's health, found at start-up and kept for the program's run
    "save_fault_told",     // whether that fault was said on standard error, once a run of the program
};

// Every global (and file or function static) that the game library's object
// files of src/stage, src/data and src/mode give storage, by name, with its file.
std::vector<std::pair<std::string, std::string>> stage_and_data_globals() {
    std::vector<std::pair<std::string, std::string>> found;
    std::FILE* list = std::fopen(KV_CORE_OBJECTS, "r");
    EXPECT_NE(list, nullptr) << KV_CORE_OBJECTS;
    if (!list) return found;
    char object[4096];
    while (std::fgets(object, sizeof object, list)) {
        std::string path(object);
        while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.pop_back();
        if (path.find("/src/stage/") == std::string::npos && path.find("/src/data/") == std::string::npos &&
            path.find("/src/mode/") == std::string::npos)
            continue;
        const std::string command = "objdump -t -C '" + path + "'";
        std::FILE* dump = popen(command.c_str(), "r");
        EXPECT_NE(dump, nullptr) << command;
        if (!dump) continue;
        char line[4096];
        while (std::fgets(line, sizeof line, dump)) {
            // "ADDRESS FLAGS SECTION<tab>SIZE NAME": objects with writable storage (.bss, .data and their
            // kin, local or not; not .data.rel.ro, which is read-only once loaded).
            const char* tab = std::strchr(line, '\t');
            if (!tab || !std::strstr(line, " O ")) continue;
            const std::string head(line, (size_t)(tab - line));
            const std::string section = head.substr(head.find_last_of(' ') + 1);
            const bool writable = (section.compare(0, 4, ".bss") == 0 || section.compare(0, 5, ".data") == 0 ||
                                   section.compare(0, 5, ".tbss") == 0 || section.compare(0, 6, ".tdata") == 0) &&
                                  section.compare(0, 12, ".data.rel.ro") != 0;
            if (!writable) continue;
            const char* space = std::strchr(tab + 1, ' ');
            if (!space) continue;
            std::string name(space + 1);
            while (!name.empty() && (name.back() == '\n' || name.back() == ' ')) name.pop_back();
            if (name.empty() || name[0] == '.' || name.compare(0, 2, "__") == 0 ||
                name.compare(0, 15, "guard variable ") == 0)
                continue;  // the compiler's and the sanitizers' own
            found.push_back({name, path.substr(path.find("/src/") + 1)});
        }
        EXPECT_EQ(pclose(dump), 0) << command;
    }
    std::fclose(list);
    return found;
}

TEST(StageState, EveryGlobalOfTheStageAndTheDataIsInTheSnapshot) {
    const std::string names = std::string(" ") + stage_state_names;
    const auto globals = stage_and_data_globals();
    // The symbols were read at all: the cat and the pools are there.
    bool has_player = false, has_enemies = false;
    for (const auto& g : globals) {
        has_player = has_player || g.first == "player";
        has_enemies = has_enemies || g.first == "enemies";
    }
    ASSERT_TRUE(has_player && has_enemies) << "no stage globals read from " << KV_CORE_OBJECTS;
    for (const auto& g : globals) {
        bool excepted = false;
        for (const char* e : not_stage_state) excepted = excepted || g.first == e;
        EXPECT_TRUE(excepted || names.find(" " + g.first + " ") != std::string::npos)
            << g.first << " (" << g.second << ") is neither in STAGE_STATE_GLOBALS (stage/stage_state.h) nor "
            << "on the test's list of globals that are not stage state";
    }
}

}  // namespace
