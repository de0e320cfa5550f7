// Checks of the game's eight tunes as shipped: they parse, stay at or below -6 dBFS, loop long enough and without
// a click at the seam, and the jingles end in silence within the game's 200-frame sequences.
#include "tunelib.h"

#include <gtest/gtest.h>
#include <math.h>

#include <string>
#include <vector>

namespace {

TuneData tune;
TunePlayer player;

struct TuneCase {
    int number;
    int loops;          // 1: must loop
    double min_loop_s;  // shortest loop body (looping tunes)
    double max_end_s;   // latest end (tunes that play once)
};

// 0, 1, 3, 7 stage music; 2 title; 4 stage cleared; 5 life lost; 6 ending.
const TuneCase kTunes[] = {
    {0, 1, 40, 0},   {1, 1, 40, 0},   {2, 1, 30, 0}, {3, 1, 40, 0},
    {4, 0, 0, 3.34}, {5, 0, 0, 3.34}, {6, 1, 30, 0}, {7, 1, 40, 0},
};

std::string tune_path(int n) { return std::string(KV_TUNES_DIR) + "/" + std::to_string(n) + ".tune"; }

}  // namespace

TEST(TuneAssets, LevelsLengthsAndSeams) {
    const int rate = 22050;
    for (const TuneCase& c : kTunes) {
        TuneError error;
        ASSERT_EQ(tunelib_parse_file(tune_path(c.number).c_str(), &tune, &error), 0)
            << c.number << ":" << error.line << ": " << error.message;
        uint64_t end = tunelib_tick_frame(&tune, rate, tune.length_ticks);
        ASSERT_EQ(tune.loop_tick >= 0, c.loops == 1) << c.number;
        // every track runs to the end, so no voice falls silent before the seam
        for (int t = 0; t < tune.track_count; t++)
            EXPECT_EQ(tune.tracks[t].end_tick, tune.length_ticks) << c.number << " track " << tune.tracks[t].name;
        int frames = (int)end + rate * 4;
        std::vector<int16_t> s((size_t)frames * 2);
        tunelib_player_start(&player, &tune, rate);
        tunelib_render(&player, s.data(), frames, 2);
        int peak = 0;
        for (int16_t v : s) peak = std::max(peak, abs((int)v));
        EXPECT_LE(20 * log10(peak / 32768.0), -6.0) << c.number;
        if (c.loops) {
            uint64_t loop = tunelib_tick_frame(&tune, rate, (uint32_t)tune.loop_tick);
            EXPECT_GE((double)(end - loop) / rate, c.min_loop_s) << c.number;
            // the seam: no sample step around it larger than the largest step of the second before it
            int steady = 0, around = 0;
            for (int i = (int)end - rate; i < (int)end - 100; i++)
                steady = std::max(steady, abs(s[2 * i] - s[2 * i - 2]) + abs(s[2 * i + 1] - s[2 * i - 1]));
            for (int i = (int)end - 100; i < (int)end + 100; i++)
                around = std::max(around, abs(s[2 * i] - s[2 * i - 2]) + abs(s[2 * i + 1] - s[2 * i - 1]));
            EXPECT_LE(around, steady) << c.number;
            // and the music goes on after it
            double sum = 0;
            for (int i = (int)end; i < (int)end + rate; i++) sum += (double)s[2 * i] * s[2 * i];
            EXPECT_GT(sqrt(sum / rate), 300.0) << c.number;
        } else {
            EXPECT_LE((double)end / rate, c.max_end_s) << c.number;
            EXPECT_GE((double)end / rate, 2.0) << c.number;
            // silent two seconds after the end: no note or echo is left hanging
            for (int i = (int)end + 2 * rate; i < frames; i++) ASSERT_EQ(s[2 * i] | s[2 * i + 1], 0) << c.number;
        }
    }
}
