// Rendering cost of the busiest tune (7, HARD's finale: six voices, echo): 60 seconds at 22050 Hz stereo, the
// game's mixer format, in the mixer's 1024-frame buffers. Budget: under 300 ms (200 times real time), so the audio
// thread stays a small share of one core. Run with --benchmark_repetitions=5 and read the median.
#include "tunelib.h"

#include <benchmark/benchmark.h>

#include <vector>

static TuneData tune;
static TunePlayer player;

static void BM_Render60sBusiestTune(benchmark::State& state) {
    TuneError error;
    if (tunelib_parse_file(KV_TUNES_DIR "/7.tune", &tune, &error) != 0) {
        state.SkipWithError("7.tune does not parse");
        return;
    }
    const int rate = 22050;
    std::vector<int16_t> buffer(1024 * 2);
    for (auto _ : state) {
        tunelib_player_start(&player, &tune, rate);
        for (int done = 0; done < rate * 60; done += 1024) {
            tunelib_render(&player, buffer.data(), 1024, 2);
            benchmark::DoNotOptimize(buffer.data());
        }
    }
    state.SetLabel("60 s at 22050 Hz stereo");
}
BENCHMARK(BM_Render60sBusiestTune)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
