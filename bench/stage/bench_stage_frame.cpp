// The logic of one stage frame (no drawing) on a stage whose view is full of
// tiles: decorative tiles behind, a floor, one-way ledges and breakable
// blocks, with the cat running, jumping and shooting through it.
#include "data/stage_file.h"
#include "game/game.h"
#include "mode/mode_request.h"
#include "platform/input.h"
#include "platform/main_loop.h"
#include "platform/random.h"
#include "stage/effects.h"
#include "stage/flow.h"
#include "stage/player.h"
#include "stage/shots.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <string>
#include <unistd.h>

namespace {

// 60 x 20 tiles: every cell filled (decorations 1..95 where the cat moves).
void write_full_stage(const char* path) {
    StageData s;
    std::memset(&s, 0, sizeof s);
    s.theme = 1;
    s.width = 60;
    s.height = 20;
    for (int r = 0; r < 20; r++)
        for (int c = 0; c < 60; c++) {
            int t = 1 + (r * 7 + c * 3) % 95;     // empty class: drawn, never blocks
            if (r >= 16) t = 128 + (c % 16);      // floor
            if (r == 12 && c % 10 < 4) t = 100;   // one-way ledges
            if (r == 15 && c % 12 == 5) t = 224;  // breakable blocks in the floor's top
            s.tiles[r * 60 + c] = (uint16_t)t;
        }
    StageEntry& e = s.entries[s.entry_count++];
    e.type = PLAYER_START;
    e.x = 200;
    e.y = 200;
    save_stage(&s, path, 0);
}

void BM_StageLogicFullScreenOfTiles(benchmark::State& state) {
    char tmpl[] = "/tmp/kv-bench-XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    char old[4096];
    if (!getcwd(old, sizeof old)) old[0] = 0;
    if (chdir(dir.c_str()) != 0) state.SkipWithError("chdir");
    if (mkdir("data", 0755) != 0) state.SkipWithError("mkdir data");
    write_full_stage("data/stg_00");

    seed_random(1);
    set_default_bindings();
    reset_effects();
    reset_shots();
    difficulty = 0;
    stage_index = 0;
    player.lives = 3;
    late_frame = 1;  // logic only
    start_stage();

    long f = 0;
    for (auto _ : state) {
        // Run right and left in turns of 120 frames, jump every 45, shoot every 30.
        const bool right = (f / 120) % 2 == 0;
        button_hold[BUTTON_RIGHT] = right ? button_hold[BUTTON_RIGHT] + 1 : -1;
        button_hold[BUTTON_LEFT] = right ? -1 : button_hold[BUTTON_LEFT] + 1;
        button_hold[BUTTON_JUMP] = f % 45 == 0 ? 0 : -1;
        button_hold[BUTTON_SHOT] = f % 30 == 0 ? 0 : -1;
        if (time_left < 100) time_left = 4000;  // no time-out during the run
        if (player.dying) start_stage();
        stage_logic();
        benchmark::DoNotOptimize(player.x);
        f++;
    }
    state.SetItemsProcessed(state.iterations());
    if (old[0] && chdir(old) != 0) state.SkipWithError("chdir back");
    if (system(("rm -rf '" + dir + "'").c_str()) != 0) state.SkipWithError("scratch directory left behind");
}
BENCHMARK(BM_StageLogicFullScreenOfTiles);

}  // namespace
