// Checks of the built sounds and tunes as the game plays them: each effect over each tune in the game's mix keeps
// headroom, effects sit over the music (the footstep under it), the loop seams run on without a click or a
// drop-out, the jingles are silent when their 200-frame sequence ends, the melody does not clash with the bass on
// strong beats and the bass stays in its octave. The measuring code is tools/audiocheck/audio_measure.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio_measure.h"

namespace {

std::vector<std::vector<int16_t>> sounds;  // data/0.wav .. data/19.wav
std::vector<TuneRender> tunes;             // data/0.pttune .. data/7.pttune, 6 s past the end

const int kStageTunes[] = {0, 1, 3, 7};
const int kJingles[] = {4, 5};

class BuiltAudio : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (!sounds.empty()) return;
        std::string error;
        sounds.resize(20);
        for (int id = 0; id < 20; id++) {
            int rate = 0;
            std::string path = std::string(KV_TEST_DATA_DIR) + "/" + std::to_string(id) + ".wav";
            ASSERT_EQ(read_wav_mono16(path, &sounds[id], &rate, &error), 0) << error;
            ASSERT_EQ(rate, AUDIO_RATE) << path;
        }
        tunes.resize(8);
        for (int n = 0; n < 8; n++) {
            std::string path = std::string(KV_TEST_DATA_DIR) + "/" + std::to_string(n) + ".pttune";
            ASSERT_EQ(render_tune_file(path, 6.0, ~0u, &tunes[n], &error), 0) << error;
        }
    }
};

}  // namespace

TEST(AudioMix, SaturatesLikeTheMixerAndFindsTheWorstAlignment) {
    // A tune whose loudest sample is +20000 at frame 1000 of a quiet tone, and an effect whose loudest is +20000
    // at its frame 10: the worst start is frame 990, where the sum saturates at 32767.
    TuneRender tune;
    tune.pcm.assign(4000 * 2, 0);
    tune.end_frame = 4000;
    tune.loop_frame = 0;
    tune.loops = 0;
    for (int f = 0; f < 4000; f++) tune.pcm[2 * f] = tune.pcm[2 * f + 1] = (int16_t)(f % 50 < 25 ? 3000 : -3000);
    tune.pcm[2 * 1000] = 20000;
    tune.pcm[2 * 3000 + 1] = -15000;
    std::vector<int16_t> fx(100, 0);
    fx[10] = 20000;
    fx[60] = -21000;
    MixFigures m = worst_mix(tune, fx, 0);
    EXPECT_EQ(m.worst, 40000);
    EXPECT_EQ(m.side, 0);
    EXPECT_EQ(m.offset, 990);
    EXPECT_EQ(m.mixed_peak, 32767);
    EXPECT_LT(m.margin_db, -1.7);
    // panned fully to the right, the left side hears the effect at 255 - 255 = 0: the right's negative peaks
    // (-15000 and -21000) decide, and the effect may start before the tune does
    m = worst_mix(tune, fx, 255);
    EXPECT_EQ(m.side, 1);
    EXPECT_EQ(m.worst, 36000);
    EXPECT_EQ(m.offset, 3000 - 60);
    std::vector<int16_t> mixed;
    mix_effect(tune, fx, -50, 255, &mixed);
    EXPECT_EQ(mixed[2 * 10], 0);                 // left: before the tune, effect silent on this side
    EXPECT_EQ(mixed[2 * 60 + 1], 3000 - 21000);  // right: tune frame 10 plus the effect
}

TEST_F(BuiltAudio, EveryEffectOverEveryTuneKeepsHeadroom) {
    for (int n = 0; n < 8; n++) {
        for (int id = 0; id < 20; id++) {
            MixFigures m = worst_mix(tunes[n], sounds[id], 0);
            EXPECT_LT(m.mixed_peak, 32767) << "sound " << id << " over tune " << n;
            EXPECT_GE(m.margin_db, 0.5) << "sound " << id << " over tune " << n;
        }
    }
}

TEST_F(BuiltAudio, EffectsSitOverTheMusicAndTheFootstepUnderIt) {
    // The loudest 50 ms of an effect against the music's average over its loop: clearly over it, but not so far
    // that it jumps out; the footstep repeats four times a second while running, so it stays under.
    for (int n : kStageTunes) {
        double music = tune_levels(tunes[n]).rms_dbfs;
        for (int id = 0; id < 20; id++) {
            double fx = measure_levels(sounds[id].data(), sounds[id].size(), 1).loudest_dbfs;
            if (id == 8) {
                EXPECT_LT(fx, music) << "tune " << n;
                EXPECT_GT(fx, music - 8.0) << "tune " << n;
            } else {
                EXPECT_GT(fx, music + 5.0) << "sound " << id << " over tune " << n;
                EXPECT_LT(fx, music + 13.0) << "sound " << id << " over tune " << n;
            }
        }
    }
}

TEST_F(BuiltAudio, LoopSeamsRunOnWithoutClickOrDropOut) {
    for (int n = 0; n < 8; n++) {
        if (!tunes[n].loops) continue;
        SeamFigures s = measure_seam(tunes[n]);
        EXPECT_LE(s.seam_step, s.steady_step) << n;
        EXPECT_GT(s.gap_db, -20.0) << n;
        EXPECT_LT(s.envelope_db, 4.0) << n;  // after the seam the loop's opening is heard again
    }
}

TEST_F(BuiltAudio, JinglesAreOverWhenTheirSequenceEnds) {
    for (int n : kJingles) {
        double end = (double)audible_end_frame(tunes[n]) / AUDIO_RATE;
        EXPECT_LE(end, 200.0 / AUDIO_FRAME_RATE) << n;  // below -60 dBFS for good by frame 200
        EXPECT_GE(end, 2.5) << n;
    }
}

TEST_F(BuiltAudio, MelodyAgreesWithTheBassAndTheBassSitsLow) {
    for (int n = 0; n < 8; n++) {
        const TuneData& t = *tunes[n].tune;
        std::vector<Clash> clashes = find_clashes(t);
        for (const Clash& c : clashes)
            ADD_FAILURE() << "tune " << n << " bar " << c.bar << " beat " << c.beat << ": key " << c.melody_key
                          << " against " << t.tracks[c.other_track].name << " key " << c.other_key;
        int low, high;
        bass_range(t, &low, &high);
        EXPECT_GE(low, 28) << n;   // E1, 41 Hz: lower is felt more than heard
        EXPECT_LE(high, 60) << n;  // C4: above it the bass crowds the chords
        double outside = 0;
        estimate_key(t, &outside);
        // the life-lost jingle falls by semitones on purpose; everything else keeps to its scale
        EXPECT_LT(outside, n == 5 ? 0.15 : 0.05) << n << ": too much of the music outside its key";
    }
}

TEST_F(BuiltAudio, StageTunesHaveTheirOwnMoods) {
    // Distinct tempo or key for each pair of stage tunes, and no single stage tune that is all drums.
    for (int a : kStageTunes) {
        for (int b : kStageTunes) {
            if (a >= b) continue;
            double ignore;
            bool same_key = estimate_key(*tunes[a].tune, &ignore) == estimate_key(*tunes[b].tune, &ignore);
            bool near_tempo = std::abs(tunes[a].tune->bpm - tunes[b].tune->bpm) < 8;
            EXPECT_FALSE(same_key && near_tempo) << a << " and " << b;
        }
    }
    for (int n = 0; n < 8; n++) {
        TuneRender drums;
        unsigned mask = 0;
        for (int k = 0; k < tunes[n].tune->track_count; k++)
            if (track_role(*tunes[n].tune, k) == ROLE_DRUMS) mask |= 1u << k;
        std::string error;
        ASSERT_EQ(render_tune_file(std::string(KV_TEST_DATA_DIR) + "/" + std::to_string(n) + ".pttune", 1.0, mask,
                                   &drums, &error),
                  0)
            << error;
        EXPECT_LT(tune_levels(drums).rms_dbfs, tune_levels(tunes[n]).rms_dbfs - 6.0) << n << ": drums dominate";
    }
}
