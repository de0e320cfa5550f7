// Unit tests of tunelib: parse errors and their lines, garbage input, pitch and level of rendered notes,
// band-limited edges, the loop seam, determinism, and the live API with and without an audio device.
#include "tunelib.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <string>
#include <vector>

namespace {

// TuneData and TunePlayer are large fixed records: keep them off the stack.
TuneData tune_a;
TuneData tune_b;
TunePlayer player_a;
TunePlayer player_b;

int parse(const std::string& text, TuneData* tune, TuneError* error) {
    return tunelib_parse(text.data(), text.size(), tune, error);
}

std::vector<int16_t> render(const TuneData* tune, int rate, int frames, int channels, int chunk) {
    std::vector<int16_t> out((size_t)frames * channels);
    tunelib_player_start(&player_a, tune, rate);
    for (int done = 0; done < frames; done += chunk) {
        int n = frames - done < chunk ? frames - done : chunk;
        tunelib_render(&player_a, out.data() + (size_t)done * channels, n, channels);
    }
    return out;
}

// One instrument held on one key: the fixture of the pitch, level and aliasing tests.
std::string single_note(const char* wave_and_keys, const char* notes) {
    return std::string("tempo 120\nvolume 100\ninst t ") + wave_and_keys + " a=1 d=1 s=100 r=10\ntrack x @t\n" + notes +
           "\n";
}

// Frequency from upward zero crossings of the left channel over [from, to) frames.
double crossing_hz(const std::vector<int16_t>& s, int rate, int from, int to) {
    int first = -1, last = -1, count = 0;
    for (int i = from + 1; i < to; i++) {
        if (s[2 * (i - 1)] < 0 && s[2 * i] >= 0) {
            if (first < 0)
                first = i;
            else
                count++;
            last = i;
        }
    }
    if (count == 0) return 0;
    return (double)count * rate / (last - first);
}

double rms_left(const std::vector<int16_t>& s, int from, int to) {
    double sum = 0;
    for (int i = from; i < to; i++) sum += (double)s[2 * i] * s[2 * i];
    return sqrt(sum / (to - from));
}

// Power of the left channel at hz over [from, from + n) frames, Hann-windowed (Goertzel).
double power_at(const std::vector<int16_t>& s, int rate, int from, int n, double hz) {
    double w = 2 * M_PI * hz / rate, coeff = 2 * cos(w), s1 = 0, s2 = 0;
    for (int i = 0; i < n; i++) {
        double win = 0.5 - 0.5 * cos(2 * M_PI * i / (n - 1));
        double s0 = s[2 * (from + i)] * win + coeff * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return s1 * s1 + s2 * s2 - coeff * s1 * s2;
}

std::string write_temp(const char* name, const std::string& text) {
    std::string path = std::string(::testing::TempDir()) + name;
    FILE* f = fopen(path.c_str(), "wb");
    EXPECT_NE(f, nullptr);
    if (f) {
        fwrite(text.data(), 1, text.size(), f);
        fclose(f);
    }
    return path;
}

const char* kHeader = "tempo 120\ninst t square\n";

}  // namespace

// ---- Parsing ----

TEST(TuneParse, ErrorsNameTheirLine) {
    struct Case {
        const char* text;
        int line;
        const char* message_part;
    };
    // clang-format off
    static const Case cases[] = {
        {"tempo 20\n", 1, "tempo"},
        {"# comment\n\ntempo 120\nbogus 3\n", 4, "unknown directive"},
        {"inst t square duty=99\n", 1, "out of range"},
        {"inst t square\ninst t saw\n", 2, "defined twice"},
        {"inst t sine\n", 1, "unknown wave"},
        {"inst t square env=none\n", 1, "unknown envelope"},
        {"env e a=1 z=3\n", 1, "unknown envelope key"},
        {"track x\n c\n", 1, "instrument before"},
        {"inst t square\ntrack x\n c d e\n c5\n", 4, "length"},
        {"inst t square\ntrack x\n c d\n\n  o9\n", 5, "octave"},
        {"inst t square\ntrack x @t\n c [d e\n f\n", 3, "without ']'"},
        {"inst t square\ntrack x\n c d ]\n", 3, "without '['"},
        {"inst t square\ntrack x\n c @nope d\n", 3, "unknown instrument"},
        {"inst t square\ntrack x\n c v16\n", 3, "volume"},
        {"inst t square\ntrack x\n c d e $\n", 3, "unexpected '$'"},
        {"inst t square\ntrack x\n c d e\n\x01\n", 4, "unexpected byte"},
        {"inst t square\ntrack x\n L c d\ntrack y\n c L d\n", 5, "different time"},
        {"inst t square\ntrack x\n c d L\n", 3, "at the end"},
        {"inst t square\ntrack x\n [c L d]\n", 3, "inside a repeat"},
        {"inst t square\ntrack x\n c\ntempo 90\n", 4, "unexpected 't'"},
        {"inst t square\n", 2, "no tracks"},
        {"inst t square\ntrack x\n o8 b >\n", 3, "octave above"},
        {"inst t square\ntrack x\n o8 k48 b\n", 3, "note out of range"},
        {"inst t square\ntrack x\n c12345678\n", 3, "length"},
        {"inst t square\ntrack x\n c16...\n", 3, "length"},
    };
    // clang-format on
    for (const Case& c : cases) {
        TuneError error;
        EXPECT_EQ(parse(c.text, &tune_a, &error), -1) << c.text;
        EXPECT_EQ(tune_a.valid, 0) << c.text;
        EXPECT_EQ(error.line, c.line) << c.text << " -> " << error.message;
        EXPECT_NE(strstr(error.message, c.message_part), nullptr) << c.text << " -> " << error.message;
    }
}

TEST(TuneParse, NotesRepeatsTiesAndVoltas) {
    TuneError error;
    ASSERT_EQ(parse(std::string(kHeader) + "track x\n o4 l8 q4 c4. d+16^16 r [e : f]3 | > c- L r2\n", &tune_a, &error),
              0)
        << error.message;
    const TuneTrack& t = tune_a.tracks[0];
    // c4. d+16^16 r e f e f e c- : the volta leaves the last pass after e
    static const int keys[] = {60, 63, 64, 65, 64, 65, 64, 71};
    static const uint32_t ticks[] = {0, 72, 96 + 24, 144, 168, 192, 216, 240};
    ASSERT_EQ(t.note_count, 8);
    for (int i = 0; i < 8; i++) {
        EXPECT_EQ(t.notes[i].key, keys[i]) << i;
        EXPECT_EQ(t.notes[i].tick, ticks[i]) << i;
    }
    EXPECT_EQ(t.notes[0].gate, 36u);    // q4: half of 72 ticks
    EXPECT_EQ(t.notes[1].length, 24u);  // the tie doubles the sixteenth
    EXPECT_EQ(t.notes[1].gate, 12u);
    EXPECT_EQ(tune_a.loop_tick, 264);
    EXPECT_EQ(tune_a.length_ticks, 264u + 96u);
    EXPECT_EQ(t.loop_note, 8);
}

TEST(TuneParse, GarbageNeverBreaksTheParser) {
    // Byte soup drawn from the format's own alphabet reaches deep into the parser; plain random bytes, flips of a
    // real tune and runaway repeats cover the rest. Whatever parses must also render.
    static const char alphabet[] = "cdefgabr^<>[]:0123456789.+-olvqpk@L|# \n\t\x01\xff";
    static const char* words[] = {"track x\n",
                                  "track y @t\n",
                                  "inst t square duty=25\n",
                                  "tempo 300\n",
                                  "env e a=1\n",
                                  "[",
                                  "]999",
                                  "c96",
                                  "L",
                                  "o8",
                                  "o0"};
    std::string base = single_note("saw", "o4 l8 [c e g > c <]4 L [a f d]3 r4 ^8 b-2.");
    uint32_t seed = 12345;
    auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7fff;
    };
    static int16_t sink[2 * 800];
    for (int round = 0; round < 3000; round++) {
        std::string text;
        int kind = round % 3;
        if (kind == 0) {
            text = base;
            for (int flips = 1 + next() % 6; flips > 0; flips--) text[next() % text.size()] = (char)next();
        } else if (kind == 1) {
            text = kHeader;
            int n = next() % 400;
            for (int i = 0; i < n; i++) {
                if (next() % 8 == 0)
                    text += words[next() % (sizeof words / sizeof words[0])];
                else
                    text += alphabet[next() % (sizeof alphabet - 1)];
            }
        } else {
            int n = next() % 300;
            for (int i = 0; i < n; i++) text += (char)next();
        }
        TuneError error;
        int r = parse(text, &tune_a, &error);
        ASSERT_TRUE(r == 0 || r == -1);
        if (r == 0) {
            ASSERT_EQ(tune_a.valid, 1);
            tunelib_player_start(&player_a, &tune_a, 8000);
            tunelib_render(&player_a, sink, 800, 2);
        } else {
            ASSERT_EQ(tune_a.valid, 0);
            ASSERT_GE(error.line, 0);
            ASSERT_GT(strlen(error.message), 0u);
        }
    }
}

TEST(TuneParse, RunawayInputIsRefusedQuickly) {
    struct Case {
        std::string body;
        const char* message_part;
    };
    std::string many(TUNE_MAX_NOTES + 1, 'c');
    std::string long_comment = "[[[[[[[[ #" + std::string(200000, 'x') + "\n]999]999]999]999]999]999]999]999";
    const Case cases[] = {
        {"[[[[[[[[ ]999]999]999]999]999]999]999]999", "expand too far"},
        {"[[[[[[[[ c ]99]99]99]99]99]99]99]99", "too many notes"},
        {long_comment, "expand too far"},
        {many, "too many notes"},
        {"[r1]999 [[r1]999]999", "too long"},
    };
    for (const Case& c : cases) {
        TuneError error;
        // The processor time this process spent, not the wall clock: other work on the machine cannot
        // make a quick refusal look slow, while a runaway expansion still costs seconds of it.
        const clock_t t0 = clock();
        EXPECT_EQ(parse(std::string(kHeader) + "track x\n" + c.body + "\n", &tune_a, &error), -1);
        EXPECT_NE(strstr(error.message, c.message_part), nullptr) << error.message;
        EXPECT_LT(double(clock() - t0) / CLOCKS_PER_SEC, 2.0);
    }
    std::string huge(TUNE_MAX_FILE_BYTES + 1, ' ');
    TuneError error;
    EXPECT_EQ(parse(huge, &tune_a, &error), -1);
}

// ---- Rendering ----

TEST(TuneRender, NotesHaveTheirPitchAndLevel) {
    struct Case {
        const char* wave;
        const char* notes;
        double hz;
        double rms;  // of the left channel, as a share of full scale
    };
    // volume 100, v15 and centre pan (cos 45 degrees) give a peak of 0.707 of full scale per channel.
    const double pan = cos(M_PI / 4);
    // clang-format off
    const Case cases[] = {
        {"square", "o4 v15 a1 a1", 440.0, 1.0 * pan},
        {"square duty=25 vol=50", "o4 v15 e1 e1", 329.63, 0.5 * sqrt(0.75) * pan},  // a zero-mean pulse
        {"triangle", "o3 v15 c1 c1", 130.81, pan / sqrt(3.0)},
        {"saw", "o3 v15 g1 g1", 196.0, pan / sqrt(3.0)},
        {"square", "o4 v15 k-12 a1 a1", 220.0, 1.0 * pan},
        {"square vol=50", "o4 v15 a1 a1", 440.0, 0.5 * pan},
        {"square", "o4 v5 a1 a1", 440.0, pan / 3},
    };
    // clang-format on
    for (const Case& c : cases) {
        TuneError error;
        ASSERT_EQ(parse(single_note(c.wave, c.notes), &tune_a, &error), 0) << error.message;
        for (int rate : {22050, 44100}) {
            std::vector<int16_t> s = render(&tune_a, rate, rate * 2, 2, 4096);
            double hz = crossing_hz(s, rate, rate / 2, rate * 3 / 2);
            EXPECT_NEAR(hz, c.hz, c.hz * 0.003) << c.wave << " " << c.notes << " at " << rate;
            double rms = rms_left(s, rate / 2, rate * 3 / 2) / 32767.0;
            EXPECT_NEAR(rms, c.rms, c.rms * 0.03) << c.wave << " " << c.notes << " at " << rate;
        }
    }
}

TEST(TuneRender, SquareAndSawEdgesAreBandLimited) {
    // A1760 Hz square at 22050 Hz: its 7th, 9th and 11th harmonics fold back to 9730, 6210 and 2690 Hz. A naive
    // square has them at 1/7, 1/9 and 1/11 of the fundamental (-17 to -21 dB); the smoothed edges must keep them
    // far lower. The saw's 7th harmonic folds the same way.
    // The fold nearest Nyquist is the hardest to suppress, so each fold has its own limit.
    struct Case {
        const char* wave;
        double fold[3];
        double limit_db[3];
    };
    const Case cases[] = {
        {"square", {9730, 6210, 2690}, {-24, -32, -45}},
        {"saw", {9730, 6210, 2690}, {-24, -32, -45}},
    };
    const int rate = 22050;
    for (const Case& c : cases) {
        TuneError error;
        ASSERT_EQ(parse(single_note(c.wave, "o6 v15 a1 a1"), &tune_a, &error), 0);
        std::vector<int16_t> s = render(&tune_a, rate, rate * 2, 2, 4096);
        double fundamental = power_at(s, rate, rate / 2, rate, 1760);
        for (int k = 0; k < 3; k++) {
            double db = 10 * log10(power_at(s, rate, rate / 2, rate, c.fold[k]) / fundamental);
            EXPECT_LT(db, c.limit_db[k]) << c.wave << " alias at " << c.fold[k] << " Hz";
        }
    }
}

TEST(TuneRender, LoopSeamIsContinuousAndReturnsToTheLoopPoint) {
    // c1 is an intro before L; the loop body is g held over two whole notes; at the seam g must go on.
    TuneError error;
    ASSERT_EQ(parse("tempo 120\nvolume 100\ninst t triangle a=5 d=1 s=100 r=5\ntrack x @t\n o4 v15 c1 L g1 g1\n",
                    &tune_a, &error),
              0);
    const int rate = 22050;
    int seam = (int)tunelib_tick_frame(&tune_a, rate, tune_a.length_ticks);
    int loop = (int)tunelib_tick_frame(&tune_a, rate, (uint32_t)tune_a.loop_tick);
    ASSERT_EQ(seam, rate * 6);
    ASSERT_EQ(loop, rate * 2);
    std::vector<int16_t> s = render(&tune_a, rate, seam + rate * 2, 2, 1000);
    int steady = 0;
    for (int i = seam - rate; i < seam - 200; i++) steady = std::max(steady, abs(s[2 * i] - s[2 * (i - 1)]));
    int around = 0;
    for (int i = seam - 200; i < seam + 200; i++) around = std::max(around, abs(s[2 * i] - s[2 * (i - 1)]));
    EXPECT_GT(steady, 0);
    EXPECT_LE(around, steady + steady / 10);
    // no level dip at the seam: every 10 ms around it carries the steady level
    double level = rms_left(s, seam - rate, seam - 200);
    for (int i = seam - 2205; i < seam + 2205; i += 220)
        EXPECT_GT(rms_left(s, i, i + 220), level * 0.8) << "at frame " << i - seam << " from the seam";
    EXPECT_NEAR(crossing_hz(s, rate, seam + rate / 4, seam + rate), 392.0, 1.5);
    EXPECT_NEAR(crossing_hz(s, rate, rate / 4, rate), 261.6, 1.5);
}

TEST(TuneRender, TuneThatPlaysOnceEndsInSilence) {
    TuneError error;
    ASSERT_EQ(parse("tempo 120\nvolume 60\necho 200 60\ninst t square r=100 echo=50\ntrack x @t\n o5 c4 e4 g2\n",
                    &tune_a, &error),
              0);
    const int rate = 22050;
    std::vector<int16_t> s = render(&tune_a, rate, rate * 12, 2, 512);
    EXPECT_GT(rms_left(s, rate / 2, rate), 100.0);
    // the last note has ended at 2 s; its release and the echo's tail die out within seconds
    for (int i = rate * 10; i < rate * 12; i++) ASSERT_EQ(s[2 * i] | s[2 * i + 1], 0) << "frame " << i;
}

TEST(TuneRender, IsDeterministicAndIndependentOfBufferSize) {
    std::string text =
        "tempo 133\nvolume 50\necho 150 40\ninst t noise hp=400 echo=30\ninst u saw vib=20,5,100 sweep=12,80 "
        "lp=3000 echo=40\ntrack n @t\n L o7 l16 [c d e g]16\ntrack m @u\n L o4 l8 [c e g > c <]6 c1\n";
    TuneError error;
    ASSERT_EQ(parse(text, &tune_a, &error), 0) << error.message;
    std::vector<int16_t> ref = render(&tune_a, 22050, 22050 * 20, 2, 4096);
    EXPECT_EQ(render(&tune_a, 22050, 22050 * 20, 2, 4096), ref);
    EXPECT_EQ(render(&tune_a, 22050, 22050 * 20, 2, 1), ref);
    EXPECT_EQ(render(&tune_a, 22050, 22050 * 20, 2, 333), ref);
    // mono is the mean of the two sides
    std::vector<int16_t> mono = render(&tune_a, 22050, 22050 * 2, 1, 512);
    for (int i = 0; i < 22050 * 2; i++) ASSERT_NEAR(mono[i], (ref[2 * i] + ref[2 * i + 1]) / 2.0, 1.0) << i;
    // a second parse of the same text is the same tune
    ASSERT_EQ(parse(text, &tune_b, &error), 0);
    tunelib_player_start(&player_b, &tune_b, 22050);
    std::vector<int16_t> again(ref.size());
    tunelib_render(&player_b, again.data(), 22050 * 20, 2);
    EXPECT_EQ(again, ref);
}

TEST(TuneRender, TracksRenderedTogetherAddUpToEachAlone) {
    // A voice must sound the same whatever the other tracks play: no state shared between voices. Each case pairs
    // two tracks and checks their tune against the sum of each track rendered alone; the echo and the mix are
    // linear, so only the rounding of the two renders (1 LSB each) may differ. The drum track switches between a
    // triangle kick and a high-passed noise snare on one voice, so a filter state left over from one instrument
    // must not leak into the next.
    struct Case {
        const char* insts;
        const char* first;
        const char* second;
    };
    const Case cases[] = {
        {"inst kick triangle a=1 d=80 s=0 r=30 sweep=20,40\ninst snare noise a=1 d=90 s=0 r=40 hp=400\n"
         "inst hat noise a=1 d=20 s=0 r=10 hp=4000 pan=40\n",
         "track d @kick\n L l8 [o2 @kick c @snare o7 c c @kick o2 c]4\n", "track h @hat\n L r8 l16 o8 [c c c c]7 c8\n"},
        {"inst lead square duty=20 vib=30,6,50 lp=5000 echo=40 pan=-50\ninst ns noise noise=short a=1 d=60 s=0 r=20\n",
         "track a @lead\n L o5 l8 [c e g > c <]4\n", "track b @ns\n L o6 l8 [c r c c]4\n"},
        {"inst s saw hp=300 echo=30\ninst t triangle lp=900 pan=60\n", "track a @s\n L o4 l4 [c g e a]2\n",
         "track b @t\n L o3 l2 [c g]2\n"},
    };
    const int rate = 22050, frames = rate * 3;
    for (const Case& c : cases) {
        const std::string head = std::string("tempo 120\nvolume 30\necho 120 40\n") + c.insts;
        TuneError error;
        ASSERT_EQ(parse(head + c.first + c.second, &tune_a, &error), 0) << error.line << ": " << error.message;
        const std::vector<int16_t> both = render(&tune_a, rate, frames, 2, 1024);
        ASSERT_EQ(parse(head + c.first, &tune_a, &error), 0) << error.message;
        const std::vector<int16_t> first = render(&tune_a, rate, frames, 2, 1024);
        ASSERT_EQ(parse(head + c.second, &tune_a, &error), 0) << error.message;
        const std::vector<int16_t> second = render(&tune_a, rate, frames, 2, 1024);
        int worst = 0, at = 0;
        for (size_t i = 0; i < both.size(); i++) {
            const int d = abs(both[i] - (first[i] + second[i]));
            if (d > worst) worst = d, at = (int)i / 2;
        }
        EXPECT_LE(worst, 2) << c.first << c.second << "first at frame " << at;
        EXPECT_GT(rms_left(first, 0, frames), 300.0) << c.first;
        EXPECT_GT(rms_left(second, 0, frames), 300.0) << c.second;
    }
}

TEST(TuneRender, InvalidTuneRendersSilence) {
    TuneError error;
    ASSERT_EQ(parse("nonsense\n", &tune_a, &error), -1);
    std::vector<int16_t> s(2000, 1234);
    tunelib_player_start(&player_a, &tune_a, 22050);
    tunelib_render(&player_a, s.data(), 1000, 2);
    for (int16_t v : s) ASSERT_EQ(v, 0);
}

// ---- Live playback ----

TEST(TuneLive, CallSequenceWorksWithoutAudioDevice) {
    ASSERT_EQ(SDL_Init(0), 0);
    std::string good = write_temp("good.pttune", single_note("square", "o4 L c d e f"));
    std::string bad = write_temp("bad.pttune", single_note("square", "o4 c d e f\n c9\n"));
    // the game's own calls, in its order, with its arguments
    EXPECT_EQ(tunelib_ready(nullptr, 2, 44100, 8, 0.1f, 0, 0), 1);
    EXPECT_EQ(tunelib_tune_load(0, 0, good.c_str()), 0);
    EXPECT_EQ(tunelib_tune_start(0, 0), 0);
    EXPECT_EQ(tunelib_tune_playing(), 1);
    EXPECT_EQ(tunelib_tune_stop(), 0);
    EXPECT_EQ(tunelib_tune_playing(), 0);
    EXPECT_EQ(tunelib_tune_release(), 0);
    // a tune that does not parse is silent; its error is kept with its line
    EXPECT_EQ(tunelib_tune_load(0, 0, bad.c_str()), -1);
    EXPECT_EQ(tunelib_last_error()->line, 6);
    EXPECT_EQ(tunelib_tune_start(0, 0), -1);
    EXPECT_EQ(tunelib_tune_playing(), 0);
    EXPECT_EQ(tunelib_tune_load(0, 0, "/nonexistent/9.pttune"), -1);
    EXPECT_EQ(tunelib_tune_stop(), 0);
    EXPECT_EQ(tunelib_tune_release(), 0);
    // the hook has nothing to say without a device
    uint8_t stream[64];
    memset(stream, 0, sizeof stream);
    tunelib_mix_hook(nullptr, stream, sizeof stream);
    for (uint8_t b : stream) EXPECT_EQ(b, 0);
    tunelib_release();
    tunelib_release();
    SDL_Quit();
}

namespace {

// Opens SDL's dummy audio driver, which runs the mixer's thread without a sound card.
bool open_dummy_audio(int rate, Uint16 format, int channels) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (SDL_Init(SDL_INIT_AUDIO) != 0) return false;
    return Mix_OpenAudio(rate, format, channels, 1024) == 0;
}

void close_dummy_audio() {
    tunelib_release();
    Mix_CloseAudio();
    SDL_Quit();
}

// What the hook adds to a silent buffer, taken under the audio lock as the mixer's thread would.
std::vector<uint8_t> hook_output(int bytes, uint8_t silence) {
    std::vector<uint8_t> buf((size_t)bytes, silence);
    SDL_LockAudio();
    tunelib_mix_hook(nullptr, buf.data(), bytes);
    SDL_UnlockAudio();
    return buf;
}

}  // namespace

TEST(TuneLive, PlaysInTheMixersFormatAndStopSilencesAtOnce) {
    struct Case {
        Uint16 format;
        int channels;
        int bytes_per_frame;
        uint8_t silence;
    };
    const Case cases[] = {
        {AUDIO_S16SYS, 2, 4, 0},
        {AUDIO_S16SYS, 1, 2, 0},
        {AUDIO_U8, 2, 2, 0x80},
        {AUDIO_S16MSB, 2, 4, 0},
    };
    std::string path = write_temp("live.pttune", single_note("square", "o4 v15 L a1"));
    for (const Case& c : cases) {
        ASSERT_TRUE(open_dummy_audio(22050, c.format, c.channels)) << SDL_GetError();
        int rate = 0, channels = 0;
        Uint16 format = 0;
        ASSERT_NE(Mix_QuerySpec(&rate, &format, &channels), 0);
        if (format != c.format || channels != c.channels) {
            close_dummy_audio();
            continue;  // the dummy driver chose another format; that case is not testable here
        }
        ASSERT_EQ(tunelib_ready(nullptr, 2, 44100, 8, 0.1f, 0, 0), 0);
        ASSERT_EQ(tunelib_tune_load(0, 0, path.c_str()), 0);
        ASSERT_EQ(tunelib_tune_start(0, 0), 0);
        const int frames = 2048;
        std::vector<uint8_t> playing = hook_output(frames * c.bytes_per_frame, c.silence);
        // the samples swing both ways around silence by roughly the note's level
        int lo = 1 << 20, hi = -(1 << 20);
        for (int i = frames / 2; i < frames; i++) {
            const uint8_t* b = &playing[(size_t)i * c.bytes_per_frame];
            int v;
            if (c.format == AUDIO_U8)
                v = (b[0] - 128) * 256;
            else if (c.format == AUDIO_S16MSB)
                v = (int16_t)(uint16_t)((b[0] << 8) | b[1]);
            else
                v = (int16_t)(uint16_t)(b[0] | (b[1] << 8));
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        EXPECT_LT(lo, -2000) << c.format << "/" << c.channels;
        EXPECT_GT(hi, 2000) << c.format << "/" << c.channels;
        EXPECT_EQ(tunelib_tune_stop(), 0);
        std::vector<uint8_t> stopped = hook_output(frames * c.bytes_per_frame, c.silence);
        for (uint8_t b : stopped) ASSERT_EQ(b, c.silence);
        // start plays from the beginning again; release silences too
        ASSERT_EQ(tunelib_tune_start(0, 0), 0);
        EXPECT_NE(hook_output(frames * c.bytes_per_frame, c.silence), stopped);
        EXPECT_EQ(tunelib_tune_release(), 0);
        for (uint8_t b : hook_output(frames * c.bytes_per_frame, c.silence)) ASSERT_EQ(b, c.silence);
        close_dummy_audio();
    }
}

// The player's music volume: full gain leaves the bytes as rendered, half
// gain halves each sample (truncated), none is silence, and the gain holds
// across tunes until changed.
TEST(TuneLive, GainScalesTheLiveTune) {
    std::string path = write_temp("gain.pttune", single_note("square", "o4 v15 L a1"));
    ASSERT_TRUE(open_dummy_audio(22050, AUDIO_S16SYS, 2)) << SDL_GetError();
    int rate = 0, channels = 0;
    Uint16 format = 0;
    ASSERT_NE(Mix_QuerySpec(&rate, &format, &channels), 0);
    if (format != AUDIO_S16SYS || channels != 2) {
        close_dummy_audio();
        GTEST_SKIP() << "the dummy driver chose another format";
    }
    ASSERT_EQ(tunelib_ready(nullptr, 2, 44100, 8, 0.1f, 0, 0), 0);
    const int bytes = 2048 * 4;
    auto take = [&](int gain) {
        tunelib_set_gain(gain);
        EXPECT_EQ(tunelib_tune_load(0, 0, path.c_str()), 0);
        EXPECT_EQ(tunelib_tune_start(0, 0), 0);
        std::vector<uint8_t> b = hook_output(bytes, 0);
        std::vector<int> v;
        for (int i = 0; i < bytes; i += 2) v.push_back((int16_t)(uint16_t)(b[i] | (b[i + 1] << 8)));
        return v;
    };
    const std::vector<int> full = take(TUNE_GAIN_FULL);
    const std::vector<int> half = take(TUNE_GAIN_FULL / 2);
    const std::vector<int> none = take(0);
    const std::vector<int> clamped = take(TUNE_GAIN_FULL * 4);
    int loud = 0;
    for (size_t i = 0; i < full.size(); i++) {
        ASSERT_EQ(half[i], full[i] * (TUNE_GAIN_FULL / 2) / TUNE_GAIN_FULL) << i;
        ASSERT_EQ(none[i], 0) << i;
        ASSERT_EQ(clamped[i], full[i]) << i;
        loud += abs(full[i]) > 2000;
    }
    EXPECT_GT(loud, 100);
    tunelib_set_gain(TUNE_GAIN_FULL);
    close_dummy_audio();
}
