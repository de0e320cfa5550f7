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

#include "busy_field.h"
#include "data/content.h"
#include "data/save_file.h"
#include "data/stage_file.h"
#include "mode/fade.h"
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
#include "stage/flow.h"
#include "stage/player.h"
#include "stage/shots.h"
#include "stage/stage_state.h"

namespace {

// The scene, saved once built; every timed frame starts from it.
StageSnapshot scene;
bool scene_built = false;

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

// The busy field filled to the brim: every actor, shot and effect slot live.
void build_scene() {
    // The scene should not end in a death: the cat is invincible for longer than a measurement.
    build_busy_field({2024, 0, 3, 60, 0});
    init_trig_tables();
    reset_effects();
    reset_shots();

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
        spawn_effect(EFFECT_DEFEAT_SPARK, 500 + (i * 29) % 600, 120 + (i * 17) % 200, 0.01 * (i % 7), -0.5, 0, i % 256);
    // One update of the new effects so they have their rectangles, as in play.
    update_effects();
    while (count_live_effects() < MAX_EFFECTS) spawn_effect(EFFECT_DEFEAT_SPARK, 800, 200, 0, 0, 0, 0);
    hit_stop = 0;
    save_stage_state(scene);
    scene_built = true;
}

void report_counts(benchmark::State& state) {
    restore_stage_state(scene);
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
        restore_stage_state(scene);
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
        restore_stage_state(scene);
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
    const char* names[] = {"img_neko",  "img_enemy", "img_map0",  "img_map1", "img_effect",
                           "img_font0", "img_heart", "img_back0", "img_back1"};
    const int slots[] = {TEX_NEKO,  TEX_ENEMY, TEX_MAP0,  TEX_MAP1, TEX_EFFECT,
                         TEX_FONT0, TEX_HEART, TEX_BACK0, TEX_BACK1};
    for (int i = 0; i < 9; ++i)
        load_texture(slots[i], (dir + "/" + names[i]).c_str(), slots[i] == TEX_BACK0 ? 0 : COLOR_KEY);
#endif
    restore_stage_state(scene);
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
