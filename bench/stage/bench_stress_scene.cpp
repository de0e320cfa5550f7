// The stress scene: a stage frame with the pools as full as play can make
// them: 128 live actors of every kind with a behaviour, 1024 live effects,
// a blast and 31 travelling shots. Each timed iteration restores the scene
// from a snapshot and runs one stage frame's logic, so every frame measured
// is the same full frame (hit-stops from its kills never freeze it). Beside
// it, the picture of that scene drawn off-screen through EGL.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>

#include "data/save_file.h"
#include "data/stage_file.h"
#include "platform/draw.h"
#include "platform/gl_offscreen.h"
#include "platform/random.h"
#include "platform/sound.h"
#include "platform/texture.h"
#include "screens/stage_draw.h"
#include "stage/actors/enemy_pool.h"
#include "stage/camera.h"
#include "stage/collision.h"
#include "stage/effects.h"
#include "stage/fade.h"
#include "stage/flow.h"
#include "stage/player.h"
#include "stage/shots.h"

namespace {

// Everything one stage frame reads or writes, copied whole.
struct Scene {
    StageData stage;
    EnemySlot enemies[ENEMY_SLOTS];
    EffectSlot effects[MAX_EFFECTS];
    ShotSlot shots[MAX_SHOTS];
    int enemy_cursor, effect_cursor, live_effect_count, shot_cursor, shot_count;
    PlayerState player;
    Camera camera;
    int score, hit_stop, flash_alpha, time_left;
    uint32_t random_state;
};

Scene scene;
bool scene_built = false;

void save_scene(Scene& s) {
    s.stage = current_stage;
    std::memcpy(s.enemies, enemies, sizeof enemies);
    std::memcpy(s.effects, effects, sizeof effects);
    std::memcpy(s.shots, shots, sizeof shots);
    s.enemy_cursor = enemy_cursor;
    s.effect_cursor = effect_cursor;
    s.live_effect_count = live_effect_count;
    s.shot_cursor = shot_cursor;
    s.shot_count = shot_count;
    s.player = player;
    s.camera = camera;
    s.score = score;
    s.hit_stop = hit_stop;
    s.flash_alpha = flash_alpha;
    s.time_left = time_left;
    s.random_state = random_state;
}

void load_scene(const Scene& s) {
    current_stage = s.stage;
    std::memcpy(enemies, s.enemies, sizeof enemies);
    std::memcpy(effects, s.effects, sizeof effects);
    std::memcpy(shots, s.shots, sizeof shots);
    enemy_cursor = s.enemy_cursor;
    effect_cursor = s.effect_cursor;
    live_effect_count = s.live_effect_count;
    shot_cursor = s.shot_cursor;
    shot_count = s.shot_count;
    player = s.player;
    camera = s.camera;
    score = s.score;
    hit_stop = s.hit_stop;
    flash_alpha = s.flash_alpha;
    time_left = s.time_left;
    random_state = s.random_state;
}

int count_live_enemies() {
    int n = 0;
    for (const EnemySlot& e : enemies) n += e.kind >= 0;
    return n;
}

int count_live_effects() {
    int n = 0;
    for (const EffectSlot& e : effects) n += e.kind >= 0;
    return n;
}

int count_live_shots() {
    int n = 0;
    for (const ShotSlot& s : shots) n += s.kind >= 0;
    return n;
}

// A 100 x 20 map with ground at row 15, a band of breakable tiles above it and
// one-way ledges; the cat standing in its middle.
void build_scene() {
    seed_random(2024);
    init_trig_tables();
    init_effects();
    reset_shots();
    std::memset(&current_stage, 0, sizeof current_stage);
    current_stage.theme = 1;
    current_stage.width = 100;
    current_stage.height = 20;
    for (int c = 0; c < 100; ++c) {
        for (int r = 15; r < 20; ++r) current_stage.tiles[r * 100 + c] = 128;
        if (c % 3 == 0) current_stage.tiles[11 * 100 + c] = 230;
        if (c % 7 == 0) current_stage.tiles[9 * 100 + c] = 100;
    }
    clear_solid_boxes();
    reset_enemies();
    reset_effects();
    reset_shots();
    std::memset(&save_data.treasure, 0, sizeof save_data.treasure);
    std::memset(&player, 0, sizeof player);
    player.x = 800;
    player.y = 230;
    player.width = 14;
    player.height = 20;
    player.hit_points = 3;
    player.facing = 1;
    player.airborne = 0;
    player.in_control = 1;
    player.invincible_timer = 60;  // the scene should not end in a death
    camera.x = 800;
    camera.y = 230;
    score = 0;
    hit_stop = 0;
    time_left = 3000;
    fade_value = 0;
    fade_closing = 0;

    // Every kind with a behaviour, round robin, spread within the wake-up
    // distance so they all act; the ones that stand on spots are placed from the map.
    static const int kinds[] = {0, 1, 2, 4, 5, 6, 10, 11, 12, 13, 14, 16, 32, 33, 34, 35, 36, 38, 48, 49, 51};
    const int nkinds = sizeof kinds / sizeof kinds[0];
    for (int i = 0; count_live_enemies() < ENEMY_SLOTS && i < 4 * ENEMY_SLOTS; ++i) {
        const int kind = kinds[i % nkinds];
        const double x = 620 + (i * 37) % 360;
        const double y = kind == 5 || kind == 6 || kind == 4 || kind == 34 || kind == 38 ? 150 + (i * 13) % 80 : 232;
        spawn_enemy(kind, x, y, 0, 0, i & 1, 1);
    }
    // Run a few frames so that the actors are past their first steps.
    for (int f = 0; f < 3; ++f) {
        hit_stop = 0;
        stage_logic();
    }
    while (count_live_enemies() < ENEMY_SLOTS) spawn_enemy(5, 650 + count_live_enemies() * 2, 160, 0, 0, 0, 0);

    // Shots: one blast on the cat and 31 travelling shots along the field.
    reset_shots();
    spawn_shot(SHOT_BLAST, player.x, player.y, 1);
    shots[0].radius = 101;
    // The travelling shots fly above the crowd: the scan tests each of them
    // against every actor, the blast does the killing.
    for (int i = 1; i < MAX_SHOTS; ++i) spawn_shot(i % 3, 640 + 10 * i, 40 + (i * 7) % 30, i & 1);
    // Effects: long-lived sparks until every slot is live.
    for (int i = 0; count_live_effects() < MAX_EFFECTS; ++i)
        spawn_effect(EFFECT_DEFEAT_SPARK, 500 + (i * 29) % 600, 120 + (i * 17) % 200, 0.01 * (i % 7), -0.5, 0,
                     i % 256);
    // One update of the new effects so they have their rectangles, as in play.
    update_effects();
    while (count_live_effects() < MAX_EFFECTS) spawn_effect(EFFECT_DEFEAT_SPARK, 800, 200, 0, 0, 0, 0);
    hit_stop = 0;
    save_scene(scene);
    scene_built = true;
}

void report_counts(benchmark::State& state) {
    load_scene(scene);
    state.counters["actors"] = count_live_enemies();
    state.counters["effects"] = count_live_effects();
    state.counters["shots"] = count_live_shots();
}

// Each frame is timed alone with the monotonic clock (manual time): the
// snapshot copy before it stays outside, and so does the pausing of the
// benchmark's own timers, which read the thread's CPU clock (a system call
// costing microseconds on some machines).
void BM_StressStageFrame(benchmark::State& state) {
    if (!scene_built) build_scene();
    for (auto _ : state) {
        load_scene(scene);
        clear_sound_requests();
        const auto start = std::chrono::steady_clock::now();
        stage_logic();
        const auto end = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(score);
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    report_counts(state);
}
BENCHMARK(BM_StressStageFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The cost of the snapshot copy alone, to read the frame's figure against.
void BM_StressSceneRestoreOnly(benchmark::State& state) {
    if (!scene_built) build_scene();
    for (auto _ : state) {
        state.PauseTiming();
        state.ResumeTiming();
        load_scene(scene);
        benchmark::DoNotOptimize(effects[0].x);
    }
}
BENCHMARK(BM_StressSceneRestoreOnly)->Unit(benchmark::kMicrosecond);

// The stage picture of the scene through EGL (llvmpipe): background, tiles,
// 128 actors, the cat, 1024 effects, HUD, then a GL finish.
void BM_StressSceneDrawOffscreen(benchmark::State& state) {
    if (!scene_built) build_scene();
    if (gl_offscreen_open() != 0) {
        state.SkipWithError("no EGL off-screen context");
        return;
    }
#ifdef KV_BENCH_DATA_DIR
    // The game's images when the data has been built; otherwise empty slots.
    const std::string dir = KV_BENCH_DATA_DIR;
    const char* names[] = {"img_neko", "img_enemy", "img_map0", "img_map1", "img_effect", "img_font0",
                           "img_heart", "img_back0", "img_back1"};
    const int slots[] = {TEX_NEKO, TEX_ENEMY, TEX_MAP0, TEX_MAP1, TEX_EFFECT, TEX_FONT0, TEX_HEART, TEX_BACK0,
                         TEX_BACK1};
    for (int i = 0; i < 9; ++i)
        load_texture(slots[i], (dir + "/" + names[i]).c_str(), slots[i] == TEX_BACK0 ? 0 : COLOR_KEY);
#endif
    load_scene(scene);
    set_background(current_stage.theme % 20);
    for (auto _ : state) {
        clear_screen();
        draw_stage();
        present_frame();  // finishes GL off-screen
    }
    gl_offscreen_close();
    report_counts(state);
}
BENCHMARK(BM_StressSceneDrawOffscreen)->Unit(benchmark::kMicrosecond);

}  // namespace
