// Rendering cost of the busiest tune (7, HARD's finale: six voices, echo): 60 seconds at 22050 Hz stereo, the
// game's mixer format, in the mixer's 1024-frame buffers. Target: well under 50 ms, so the audio thread stays a
// small share of one core. The second benchmark forces the four-lane loop that processors without AVX2 run.
#include "tunelib.h"

#include <benchmark/benchmark.h>

#include <vector>

static TuneData tune;
static TunePlayer player;

static void render_busiest(benchmark::State& state, int four_lanes)
{
    TuneError error;
    if (tunelib_parse_file(KV_TUNES_DIR "/7.tune", &tune, &error) != 0) {
        state.SkipWithError("7.tune does not parse");
        return;
    }
    const int rate = 22050;
    std::vector<int16_t> buffer(1024 * 2);
    for (auto _ : state) {
        tunelib_player_start(&player, &tune, rate);
        if (four_lanes) player.wide = 0;
        for (int done = 0; done < rate * 60; done += 1024) {
            tunelib_render(&player, buffer.data(), 1024, 2);
            benchmark::DoNotOptimize(buffer.data());
        }
    }
    state.SetLabel(four_lanes ? "60 s at 22050 Hz stereo, four lanes" : "60 s at 22050 Hz stereo");
}

static void BM_Render60sBusiestTune(benchmark::State& state) { render_busiest(state, 0); }
static void BM_Render60sBusiestTuneFourLanes(benchmark::State& state) { render_busiest(state, 1); }
BENCHMARK(BM_Render60sBusiestTune)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Render60sBusiestTuneFourLanes)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
