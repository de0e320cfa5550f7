// The nine stages (every stage of the run's shape on every difficulty) as they
// are played: each stage's replay (tests/replays, the
// input that clears it) runs through the game's own frame function, exactly as
// kestavim-sim runs it, in a scratch directory whose data/ is the build's.
//
//   BM_StageLogic/<stage>   one iteration is the whole replay after its entry
//                           frame, logic only (late frames: nothing is drawn);
//                           frame_us is the mean cost of one frame, worst_us and
//                           p99_us come from a separate pass that times every
//                           frame on its own; replay_ok is 1 when the stage was
//                           cleared at the replay's recorded frame.
//   BM_StageDraw/<stage>    one iteration is one picture (clear, draw_stage,
//                           glFinish) through off-screen EGL, taken every 7th
//                           frame along the replay; quads is the mean number of
//                           textured and flat quads per picture.
//
// Quads are counted by standing in for glVertex2d (every quad the drawing code
// emits is four of them) in this binary; the count of the whole run is printed
// at exit, so a run filtered to one benchmark gives that benchmark's figure too.
#include <benchmark/benchmark.h>

#include <dlfcn.h>
#include <unistd.h>

#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "data/run_shape.h"
#include "data/save_file.h"
#include "game/game.h"
#include "mode/fade.h"
#include "mode/mode_request.h"
#include "platform/draw.h"
#include "platform/gl_offscreen.h"
#include "platform/input.h"
#include "platform/main_loop.h"
#include "platform/random.h"
#include "platform/tune.h"
#include "screens/stage_draw.h"
#include "stage/actors/enemy_pool.h"
#include "stage/camera.h"
#include "stage/collision.h"
#include "stage/effects.h"
#include "stage/flow.h"
#include "stage/player.h"
#include "stage/shots.h"
#include "stage/stage_state.h"

// ---- quad counting -------------------------------------------------------
static long long vertex_calls = 0;
static long long finish_calls = 0;

extern "C" void glVertex2d(GLdouble x, GLdouble y) {
    static void (*real)(GLdouble, GLdouble) = (void (*)(GLdouble, GLdouble))dlsym(RTLD_NEXT, "glVertex2d");
    vertex_calls++;
    real(x, y);
}

extern "C" void glFinish(void) {
    static void (*real)(void) = (void (*)(void))dlsym(RTLD_NEXT, "glFinish");
    finish_calls++;
    real();
}

__attribute__((destructor)) static void print_quads() {
    if (finish_calls > 0)
        std::fprintf(stderr, "quads per finished picture over the whole run: %.1f (%lld pictures)\n",
                     vertex_calls / 4.0 / finish_calls, finish_calls);
}

namespace {

struct Step {
    long frame;
    int held;  // bit b: button b (L R U D J S) held
};

// The simulator's script format: "FRAME HELD" lines, '#' comments, HELD from
// the letters L R U D J S or '-'.
bool read_replay(const std::string& path, std::vector<Step>& steps, long& clear_frame) {
    std::ifstream in(path);
    if (!in) return false;
    std::string line;
    clear_frame = -1;
    while (std::getline(in, line)) {
        if (std::sscanf(line.c_str(), "# clear at frame %ld", &clear_frame) == 1) continue;
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        std::istringstream ls(line);
        Step s;
        std::string held;
        if (!(ls >> s.frame >> held)) continue;
        s.held = 0;
        static const char letters[] = "LRUDJS";
        for (char c : held)
            for (int b = 0; b < 6; b++)
                if (c == letters[b]) s.held |= 1 << b;
        steps.push_back(s);
    }
    return !steps.empty();
}

// A stage being played from its replay, frame by frame.
struct Play {
    std::vector<Step> steps;
    long clear_frame = -1;
    size_t step = 0;
    int held = 0;
    long frame = 0;
};

std::string scratch_dir;

// One scratch working directory for the whole run: data/ points at the build's
// data, and there is no save (a fresh player, as the replays were found).
bool enter_scratch() {
    if (!scratch_dir.empty()) return true;
    char tmpl[] = "/tmp/kv-bench-stages-XXXXXX";
    if (!mkdtemp(tmpl)) return false;
    scratch_dir = tmpl;
    if (symlink(KV_BENCH_DATA_DIR, (scratch_dir + "/data").c_str()) != 0) return false;
    if (chdir(scratch_dir.c_str()) != 0) return false;
    std::atexit([] {
        int status = std::system(("rm -rf '" + scratch_dir + "'").c_str());
        (void)status;  // nothing to do about a scratch directory left behind at exit
    });
    return true;
}

bool platform_ready = false;

// Start-up as the simulator makes it (no window, no audio device).
void ready_platform(bool textures) {
    if (!platform_ready) {
        init_platform_tables();
        reset_effects();
        reset_shots();
        tune_library_start();
        platform_ready = true;
    }
    if (textures)
        load_resources();
    else
        load_resources_without_textures();
}

// Everything a stage carries over from the one before (the pools' ring cursors, the cat's record, the save's
// treasures, the counters), as a fresh process has it, so every pass plays as the recorded one did.
StageSnapshot fresh;
bool fresh_taken = false;

// The run start of the simulator's --start stage, with seed 1 as the replays
// were recorded.
void start_play(Play& p, int diff, int index) {
    if (!fresh_taken) {
        save_stage_state(fresh);
        fresh_taken = true;
    }
    restore_stage_state(fresh);
    seed_random(1);
    // as start-up leaves them: all released, jump and shot at 1 from the saved key swap
    for (int b = 0; b < BUTTON_COUNT; b++) button_hold[b] = -1;
    button_hold[BUTTON_JUMP] = 1;
    button_hold[BUTTON_SHOT] = 1;
    begin_run(diff, index, 3);
    p.step = 0;
    p.held = 0;
    p.frame = 0;
}

// One frame of play; returns false once the replay's stage is cleared.
bool play_frame(Play& p, int late) {
    while (p.step < p.steps.size() && p.steps[p.step].frame <= p.frame) p.held = p.steps[p.step++].held;
    count_held_buttons((unsigned)p.held);
    late_frame = late;
    run_mode_frame();
    p.frame++;
    return !player.cleared;
}

// The replays beside this file's directory in the source tree.
std::string replay_path(int stage) {
    std::string here = __FILE__;
    here.resize(here.rfind("/bench/"));
    char name[32];
    stage_file_name(name, (int)sizeof name, stage / 10, stage % 10);  // "data/stg_DS"
    return here + "/tests/replays/" + (std::strchr(name, '/') + 1) + ".txt";
}

bool load_play(benchmark::State& state, Play& p, int stage) {
    const std::string path = replay_path(stage);
    if (!enter_scratch()) {
        state.SkipWithError("no scratch directory");
        return false;
    }
    if (!read_replay(path, p.steps, p.clear_frame) || p.clear_frame < 0) {
        state.SkipWithError(("no replay " + path).c_str());
        return false;
    }
    return true;
}

using Clock = std::chrono::steady_clock;

// The stages of the run's shape as arguments: 10 x difficulty + stage index.
static void nine_stages(benchmark::internal::Benchmark* b) {
    for (int d = 0; d < DIFFICULTY_COUNT; d++)
        for (int s = 0; s < STAGES_PER_RUN; s++) b->Arg(10 * d + s);
    b->ArgName("stg");
}

void BM_StageLogic(benchmark::State& state) {
    const int stage = (int)state.range(0);
    Play p;
    if (!load_play(state, p, stage)) return;
    ready_platform(false);

    // Separate pass: every frame timed on its own, for the worst and the 99th percentile.
    std::vector<double> each;
    start_play(p, stage / 10, stage % 10);
    play_frame(p, 1);  // entry frame: loads the stage file
    for (;;) {
        const auto t0 = Clock::now();
        const bool going = play_frame(p, 1);
        each.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
        if (!going || p.frame >= 4300) break;
    }
    // 1 when the stage was cleared at the replay's recorded frame (as tests/replays checks through the
    // simulator); 0 means the stage or the game changed since the replay was found, and the figures are of
    // whatever that input now does on the stage (at most 4300 frames).
    const double replay_ok = p.frame - 1 == p.clear_frame ? 1.0 : 0.0;
    std::sort(each.begin(), each.end());

    long frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        start_play(p, stage / 10, stage % 10);
        play_frame(p, 1);
        state.ResumeTiming();
        while (play_frame(p, 1) && p.frame < 4300) {}
        frames += p.frame - 1;
    }
    state.counters["frames"] = (double)(p.frame - 1);
    state.counters["replay_ok"] = replay_ok;
    state.counters["frame_us"] =
        benchmark::Counter((double)frames * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["p99_us"] = each[each.size() * 99 / 100];
    state.counters["worst_us"] = each.back();
}
BENCHMARK(BM_StageLogic)->Apply(nine_stages)->Unit(benchmark::kMillisecond);

void BM_StageDraw(benchmark::State& state) {
    const int stage = (int)state.range(0);
    Play p;
    if (!load_play(state, p, stage)) return;
    if (gl_offscreen_open() != 0) {
        state.SkipWithError("no EGL off-screen context");
        return;
    }
    ready_platform(true);
    start_play(p, stage / 10, stage % 10);
    const long long vertices_before = vertex_calls;
    long pictures = 0;
    for (auto _ : state) {
        // Play on (logic only) to the next sample frame; start again after the clear.
        for (int k = 0; k < 7; k++)
            if (!play_frame(p, 1)) start_play(p, stage / 10, stage % 10);
        const auto t0 = Clock::now();
        clear_screen();
        draw_stage();
        present_frame();  // a glFinish off-screen
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
        pictures++;
    }
    gl_offscreen_close();
    state.counters["quads"] = pictures ? (double)(vertex_calls - vertices_before) / 4.0 / (double)pictures : 0.0;
}
BENCHMARK(BM_StageDraw)->Apply(nine_stages)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
