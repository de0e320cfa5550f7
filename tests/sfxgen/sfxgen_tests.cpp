// Tests of sfxgen: recipe errors name file and line, rendering is deterministic and in the right units, the WAV
// container is laid out as loaders expect, and the twenty built game sounds keep the length, peak, fade and
// loudness rules.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "sfx_recipe.h"
#include "sfx_synth.h"
#include "wav_file.h"

namespace {

const double PI = 3.14159265358979323846;

// Parses `text` as a recipe named "t.sfx"; returns the parse result and leaves the message in `error`.
int parse(const std::string& text, SfxRecipe* recipe, std::string* error) {
    char buffer[SFX_ERROR_SIZE];
    int result = parse_recipe(text.c_str(), "t.sfx", recipe, buffer, sizeof buffer);
    *error = buffer;
    return result;
}

// Renders `text`, which must be a good recipe.
std::vector<int16_t> render(const std::string& text) {
    static SfxRecipe recipe;
    std::string error;
    EXPECT_EQ(parse(text, &recipe, &error), 0) << error;
    char buffer[SFX_ERROR_SIZE];
    std::vector<int16_t> pcm;
    EXPECT_EQ(render_recipe(&recipe, "t.sfx", &pcm, buffer, sizeof buffer), 0) << buffer;
    return pcm;
}

std::vector<uint8_t> read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

uint32_t le16(const std::vector<uint8_t>& b, size_t at) { return b[at] | (uint32_t)b[at + 1] << 8; }
uint32_t le32(const std::vector<uint8_t>& b, size_t at) { return le16(b, at) | le16(b, at + 2) << 16; }
std::string tag(const std::vector<uint8_t>& b, size_t at) { return std::string(b.begin() + at, b.begin() + at + 4); }

// Sign changes from negative to non-negative in samples [from, to): one per period of a clean tone.
int rising_crossings(const std::vector<int16_t>& pcm, size_t from, size_t to) {
    int count = 0;
    for (size_t n = from + 1; n < to && n < pcm.size(); n++)
        if (pcm[n - 1] < 0 && pcm[n] >= 0) count++;
    return count;
}

// Amplitude of the component at `hz` in samples [from, to) (a single DFT bin with a Hann window).
double tone_level(const std::vector<int16_t>& pcm, size_t from, size_t to, double hz) {
    double re = 0.0, im = 0.0;
    size_t n = to - from;
    for (size_t k = 0; k < n; k++) {
        double w = 0.5 - 0.5 * std::cos(2.0 * PI * k / (n - 1));
        double a = 2.0 * PI * hz * k / SFX_RATE;
        re += pcm[from + k] * w * std::cos(a);
        im += pcm[from + k] * w * std::sin(a);
    }
    return std::sqrt(re * re + im * im);
}

std::string slurp(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// ---- recipe errors ----

struct ErrorCase {
    const char* what;
    const char* text;
    int line;
    const char* message_part;
};

TEST(SfxRecipe, ErrorsNameFileLineAndCause) {
    static const ErrorCase cases[] = {
        {"unknown key", "wave sine\n\nfrequency 440\n", 3, "unknown key 'frequency'"},
        {"trailing junk in a number", "# c\nfreq 440x\n", 2, "wants a number"},
        {"number with a comma", "freq 4,5\n", 1, "wants a number"},
        {"not a number at all", "decay nan\n", 1, "wants a number"},
        {"below range", "voice\nfreq 5\n", 2, "out of range"},
        {"above range", "voice\nsustain 0.1\nduty 1.5\n", 3, "out of range"},
        {"unknown wave", "wave sawtooth\n", 1, "unknown wave 'sawtooth'"},
        {"key given twice", "voice\nfreq 200\nfreq 300\n", 3, "given twice"},
        {"arp missing its time", "arp 5\n", 1, "two values"},
        {"arp going backwards", "arp 5 0.2\narp 2 0.1\n", 2, "backwards"},
        {"missing value", "voice\ndecay\n", 2, "takes one value"},
        {"extra value", "freq 440 880\n", 1, "takes one value"},
        {"voice with a value", "voice 2\n", 1, "takes no value"},
        {"negative seed", "wave noise\nseed -3\n", 2, "seed"},
        {"seed over 32 bits", "wave noise\nseed 4294967296\n", 2, "out of range"},
        {"peak above -1 dBFS", "peak 0\n", 1, "out of range"},
        {"silent first voice, named at its line", "voice\nsustain 0\nvoice\nsustain 0.1\n", 1, "no length"},
        {"silent last voice", "voice\nsustain 0.1\n\nvoice\nsustain 0\n", 4, "no length"},
        {"no voice at all", "# nothing here\npeak -3\n", 2, "no voice"},
        {"too long", "sustain 2\ndecay 2\ntail 1\nstart 1\n", 1, "longer than"},
    };
    for (const ErrorCase& c : cases) {
        SfxRecipe recipe;
        std::string error;
        EXPECT_EQ(parse(c.text, &recipe, &error), -1) << c.what;
        std::string prefix = "t.sfx:" + std::to_string(c.line) + ": ";
        EXPECT_EQ(error.compare(0, prefix.size(), prefix), 0) << c.what << ": " << error;
        EXPECT_NE(error.find(c.message_part), std::string::npos) << c.what << ": " << error;
    }
}

TEST(SfxRecipe, ReadsVoicesDefaultsAndComments) {
    SfxRecipe recipe;
    std::string error;
    ASSERT_EQ(parse("loudness -12   # level\r\n"
                    "wave saw\nfreq 220\n\tarp 7 0.05\narp 5 0.1\n"
                    "voice\nwave noise\nseed 77\nstart 0.2\ndecay 0.3\n",
                    &recipe, &error),
              0)
        << error;
    ASSERT_EQ(recipe.voice_count, 2);
    EXPECT_EQ(recipe.loudness, -12.0);
    EXPECT_EQ(recipe.loudness_line, 1);
    EXPECT_EQ(recipe.peak, -1.0);
    EXPECT_EQ(recipe.voices[0].wave, SFX_WAVE_SAW);
    EXPECT_EQ(recipe.voices[0].freq, 220.0);
    ASSERT_EQ(recipe.voices[0].arp_count, 2);
    EXPECT_EQ(recipe.voices[0].arps[1].semitones, 5.0);
    EXPECT_EQ(recipe.voices[1].wave, SFX_WAVE_NOISE);
    EXPECT_EQ(recipe.voices[1].seed, 77u);
    EXPECT_EQ(recipe.voices[1].freq, 440.0);  // a new voice starts from the defaults, not from the voice before
    EXPECT_EQ(recipe.voices[1].arp_count, 0);
    // The second voice ends at 0.2 + 0.1 (default sustain) + 0.3 s.
    EXPECT_DOUBLE_EQ(recipe_duration(&recipe), 0.6);
}

TEST(SfxRender, LoudnessThatWouldClipIsAnErrorAtItsLine) {
    SfxRecipe recipe;
    std::string error;
    // A pure sine has a crest factor of 3 dB, so an RMS of -3 dBFS needs a 0 dBFS peak.
    ASSERT_EQ(parse("wave sine\nfreq 500\nsustain 0.2\n\nloudness -3\n", &recipe, &error), 0) << error;
    char buffer[SFX_ERROR_SIZE];
    std::vector<int16_t> pcm;
    EXPECT_EQ(render_recipe(&recipe, "t.sfx", &pcm, buffer, sizeof buffer), -1);
    EXPECT_EQ(std::string(buffer).rfind("t.sfx:5: loudness", 0), 0u) << buffer;
}

// ---- the executable ----

TEST(SfxgenTool, BadRecipeGivesOneLineAndFailureStatus) {
    // A directory of its own: another build's suite may run this test at the same time.
    std::string pattern = (std::filesystem::temp_directory_path() / "kv_sfxgen_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    std::filesystem::path dir = pattern;
    std::string bad = (dir / "bad.sfx").string();
    std::string out = (dir / "out.wav").string();
    std::string log = (dir / "log.txt").string();
    std::ofstream(bad) << "wave sine\nfreq 440\nwobble 3\n";
    std::remove(out.c_str());

    std::string command = std::string(SFXGEN_EXE) + " " + bad + " " + out + " 2>" + log;
    int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(slurp(log), bad + ":3: unknown key 'wobble'\n");
    EXPECT_FALSE(std::filesystem::exists(out));

    std::string missing = (dir / "missing.sfx").string();
    status = std::system((std::string(SFXGEN_EXE) + " " + missing + " " + out + " 2>" + log).c_str());
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(slurp(log).rfind(missing + ": cannot open", 0), 0u);

    status = std::system((std::string(SFXGEN_EXE) + " only-one-argument 2>" + log).c_str());
    EXPECT_EQ(WEXITSTATUS(status), 2);

    std::ofstream(bad) << "wave sine\nfreq 440\n";
    status = std::system((std::string(SFXGEN_EXE) + " " + bad + " " + out + " 2>" + log).c_str());
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(std::filesystem::exists(out));
    std::filesystem::remove_all(dir);
}

// ---- rendering ----

TEST(SfxRender, SameRecipeSameSamplesAndTheSeedMatters) {
    const std::string recipe =
        "wave noise\nfreq 900\nseed 12\ndecay 0.2\nlpf 2000\nlpf_sweep -2\n"
        "voice\nwave square\nduty 0.3\nduty_sweep 1\nvibrato_depth 1\nvibrato_speed 8\n"
        "phaser_delay 2\nphaser_sweep 5\narp 3 0.05\nrepeat 0.08\n";
    std::vector<int16_t> a = render(recipe);
    std::vector<int16_t> b = render(recipe);
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a, b);
    std::string reseeded = recipe;
    reseeded.replace(reseeded.find("seed 12"), 7, "seed 13");
    EXPECT_NE(render(reseeded), a);
}

TEST(SfxRender, PitchFollowsFreqArpAndSlide) {
    // 0.5 s of a 1000 Hz sine: 500 periods.
    std::vector<int16_t> plain = render("wave sine\nfreq 1000\nsustain 0.5\n");
    ASSERT_EQ(plain.size(), (size_t)std::ceil(0.5 * SFX_RATE));
    EXPECT_NEAR(rising_crossings(plain, 0, plain.size()), 500, 2);

    // An arp of +12 semitones at 0.25 s doubles the pitch for the second half.
    std::vector<int16_t> arp = render("wave sine\nfreq 500\nsustain 0.5\narp 12 0.25\n");
    size_t half = SFX_RATE / 4;
    EXPECT_NEAR(rising_crossings(arp, 0, half), 125, 2);
    EXPECT_NEAR(rising_crossings(arp, half, arp.size()), 250, 2);

    // A slide of one octave per second: 400 Hz at the start, 800 Hz after one second.
    std::vector<int16_t> slid = render("wave sine\nfreq 400\nslide 1\nsustain 1.1\n");
    size_t tenth = SFX_RATE / 10;
    EXPECT_NEAR(rising_crossings(slid, 0, tenth), 40 * std::pow(2.0, 0.05), 2);
    EXPECT_NEAR(rising_crossings(slid, SFX_RATE, SFX_RATE + tenth), 80 * std::pow(2.0, 0.05), 2);
}

TEST(SfxRender, FreqMinEndsTheVoiceWhenTheSlidePassesIt) {
    // 1000 Hz falling 5 octaves per second reaches 300 Hz after log2(1000 / 300) / 5 = 0.347 s; then a 5 ms fade.
    std::vector<int16_t> pcm = render("wave sine\nfreq 1000\nslide -5\nfreq_min 300\nsustain 1\n");
    ASSERT_EQ(pcm.size(), (size_t)SFX_RATE);
    size_t last_loud = 0;
    for (size_t n = 0; n < pcm.size(); n++)
        if (std::abs(pcm[n]) > 100) last_loud = n;
    EXPECT_NEAR((double)last_loud / SFX_RATE, 0.350, 0.006);
}

TEST(SfxRender, SquareAndSawEdgesDoNotAlias) {
    // Voices run at 8 x 22050 = 176400 Hz. Naive edges would fold harmonics 74 and 75 of 2300 Hz (170200 and
    // 172500 Hz) back to 6200 and 3900 Hz, between the tone's own harmonics, at about -37 dB: clearly audible
    // grit. Band-limited edges keep those places far down.
    for (const char* wave : {"square\nduty 0.3", "saw"}) {
        std::vector<int16_t> pcm =
            render(std::string("wave ") + wave + "\nfreq 2300\nattack 0.01\nsustain 0.3\ndecay 0.01\n");
        size_t from = SFX_RATE / 20, to = from + 4096;
        double fundamental = tone_level(pcm, from, to, 2300.0);
        for (double alias : {3900.0, 6200.0})
            EXPECT_LT(20.0 * std::log10(tone_level(pcm, from, to, alias) / fundamental), -55.0)
                << wave << " at " << alias << " Hz";
    }
}

TEST(SfxRender, PeakAndLoudnessTargetsAreMet) {
    std::vector<int16_t> peaked = render("peak -6\nwave triangle\nfreq 300\nsustain 0.2\n");
    SfxLevels levels;
    measure_pcm(peaked.data(), peaked.size(), &levels);
    EXPECT_LE(levels.peak_dbfs, -6.0);
    EXPECT_GT(levels.peak_dbfs, -6.05);

    std::vector<int16_t> loud = render("loudness -15\nwave noise\nfreq 800\nsustain 0.2\nlpf 3000\n");
    measure_pcm(loud.data(), loud.size(), &levels);
    EXPECT_NEAR(levels.loudest_dbfs, -15.0, 0.05);
    EXPECT_LE(levels.peak_dbfs, -1.0);
}

TEST(SfxRender, LimiterTurnsAPeakDownWithoutSquaringItOff) {
    // A click of noise on top of a quiet tone: scaled to -14 dBFS loudness, the click would reach -0.8 dBFS.
    const std::string body =
        "wave noise\nfreq 4000\nsustain 0.004\nvolume 2\n"
        "voice\nwave sine\nfreq 330\nsustain 0.25\nvolume 0.5\n";
    std::string error;
    static SfxRecipe recipe;
    char buffer[SFX_ERROR_SIZE];
    std::vector<int16_t> pcm;
    ASSERT_EQ(parse("loudness -14\npeak -6\n" + body, &recipe, &error), 0) << error;
    EXPECT_NE(render_recipe(&recipe, "t.sfx", &pcm, buffer, sizeof buffer), 0);

    std::vector<int16_t> limited = render("loudness -14\npeak -6\nlimit 0.002\n" + body);
    SfxLevels levels;
    measure_pcm(limited.data(), limited.size(), &levels);
    EXPECT_LE(levels.peak_dbfs, -6.0);
    EXPECT_GT(levels.peak_dbfs, -6.5);
    // the tone after the click keeps its level: the gain comes back within a few milliseconds
    std::vector<int16_t> tone = render("loudness -14\npeak -1\nlimit 0.002\n" + body);  // 0.2 dB off the click
    size_t from = SFX_RATE / 20, to = from + 2048;
    EXPECT_NEAR(tone_level(limited, from, to, 330.0) / tone_level(tone, from, to, 330.0), 1.0, 0.01);
    // no step: the gain ramps, so no sample jumps further than in the barely limited sound
    int step = 0, tone_step = 0;
    for (size_t n = 1; n < limited.size(); n++) {
        step = std::max(step, std::abs(limited[n] - limited[n - 1]));
        tone_step = std::max(tone_step, std::abs(tone[n] - tone[n - 1]));
    }
    EXPECT_LE(step, tone_step);

    // more than 6 dB of limiting is refused at the loudness line
    ASSERT_EQ(parse("peak -12\nlimit 0.002\nloudness -14\n" + body, &recipe, &error), 0) << error;
    EXPECT_NE(render_recipe(&recipe, "t.sfx", &pcm, buffer, sizeof buffer), 0);
    EXPECT_NE(std::string(buffer).find("t.sfx:3: loudness -14 dBFS"), std::string::npos) << buffer;
}

TEST(SfxRender, EdgesFadeToZeroEvenWhenTheSoundStartsAtFullLevel) {
    // A square with no attack and no decay would start and end on a full-scale step.
    std::vector<int16_t> pcm = render("wave square\nfreq 220\nattack 0\nsustain 0.1\ndecay 0\nfade_out 0.005\n");
    ASSERT_GT(pcm.size(), 100u);
    EXPECT_EQ(pcm.front(), 0);
    EXPECT_EQ(pcm.back(), 0);
    int top = 0;
    for (int16_t s : pcm) top = std::max(top, std::abs((int)s));
    for (size_t n = 0; n < 10; n++) {
        EXPECT_LT(std::abs(pcm[n]), top / 8) << "start " << n;
        EXPECT_LT(std::abs(pcm[pcm.size() - 1 - n]), top / 8) << "end " << n;
    }
}

// ---- the WAV container ----

TEST(WavFile, HeaderFieldsAndLittleEndianSamples) {
    const int16_t samples[3] = {1, -2, 0x1234};
    std::vector<uint8_t> b;
    encode_wav(samples, 3, 22050, 1, &b);
    ASSERT_EQ(b.size(), 44u + 6u);
    EXPECT_EQ(tag(b, 0), "RIFF");
    EXPECT_EQ(le32(b, 4), b.size() - 8);
    EXPECT_EQ(tag(b, 8), "WAVE");
    EXPECT_EQ(tag(b, 12), "fmt ");
    EXPECT_EQ(le32(b, 16), 16u);     // fmt chunk size
    EXPECT_EQ(le16(b, 20), 1u);      // PCM
    EXPECT_EQ(le16(b, 22), 1u);      // channels
    EXPECT_EQ(le32(b, 24), 22050u);  // rate
    EXPECT_EQ(le32(b, 28), 44100u);  // bytes per second
    EXPECT_EQ(le16(b, 32), 2u);      // bytes per frame
    EXPECT_EQ(le16(b, 34), 16u);     // bits
    EXPECT_EQ(tag(b, 36), "data");
    EXPECT_EQ(le32(b, 40), 6u);
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 44, b.end()),
              (std::vector<uint8_t>{0x01, 0x00, 0xFE, 0xFF, 0x34, 0x12}));

    encode_wav(samples, 1, 44100, 2, &b);  // one stereo frame: two samples
    EXPECT_EQ(le32(b, 28), 176400u);
    EXPECT_EQ(le16(b, 32), 4u);
    EXPECT_EQ(le32(b, 40), 4u);
}

// ---- the twenty built game sounds ----

struct BuiltSound {
    std::string recipe;
    std::vector<uint8_t> file;
    std::vector<int16_t> pcm;
    SfxLevels levels;
};

class BuiltSounds : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        for (const auto& entry : std::filesystem::directory_iterator(KV_SOUND_RECIPE_DIR)) {
            std::string name = entry.path().filename().string();
            if (entry.path().extension() != ".sfx" || name.size() < 3 || name[2] != '-') continue;
            int id = std::atoi(name.substr(0, 2).c_str());
            BuiltSound& s = sounds[id];
            s.recipe = entry.path().string();
            s.file = read_bytes(std::string(KV_TEST_DATA_DIR) + "/" + std::to_string(id) + ".wav");
            if (s.file.size() < WAV_HEADER_SIZE) continue;
            size_t count = le32(s.file, 40) / 2;
            for (size_t n = 0; n < count && 44 + 2 * n + 1 < s.file.size(); n++)
                s.pcm.push_back((int16_t)le16(s.file, 44 + 2 * n));
            measure_pcm(s.pcm.data(), s.pcm.size(), &s.levels);
        }
    }
    static std::map<int, BuiltSound> sounds;
};
std::map<int, BuiltSound> BuiltSounds::sounds;

TEST_F(BuiltSounds, TwentyMonoFilesAtTheMixerRate) {
    ASSERT_EQ(sounds.size(), 20u);
    for (int id = 0; id < 20; id++) {
        ASSERT_EQ(sounds.count(id), 1u) << "no recipe for sound " << id;
        const BuiltSound& s = sounds[id];
        ASSERT_GE(s.file.size(), (size_t)WAV_HEADER_SIZE) << id;
        EXPECT_EQ(tag(s.file, 0), "RIFF") << id;
        EXPECT_EQ(le16(s.file, 22), 1u) << id;
        EXPECT_EQ(le32(s.file, 24), 22050u) << id;
        EXPECT_EQ(le16(s.file, 34), 16u) << id;
        EXPECT_EQ(le32(s.file, 40) + 44, s.file.size()) << id;
    }
}

TEST_F(BuiltSounds, ShortPeakAtMostMinusOneDbAndFadedEdges) {
    const size_t ms = SFX_RATE / 1000;
    for (auto& [id, s] : sounds) {
        ASSERT_GT(s.pcm.size(), 2 * ms) << id;
        EXPECT_LT(s.levels.duration, 1.5) << id;
        EXPECT_LE(s.levels.peak_dbfs, -1.0) << id;
        EXPECT_EQ(s.pcm.front(), 0) << id;
        EXPECT_EQ(s.pcm.back(), 0) << id;
        int top = 0, head = 0, end = 0;
        for (size_t n = 0; n < s.pcm.size(); n++) top = std::max(top, std::abs((int)s.pcm[n]));
        for (size_t n = 0; n < ms; n++) {
            head = std::max(head, std::abs((int)s.pcm[n]));
            end = std::max(end, std::abs((int)s.pcm[s.pcm.size() - 1 - n]));
        }
        EXPECT_LE(head, top / 2) << id << ": the first millisecond is not faded";
        EXPECT_LE(end, top / 2) << id << ": the last millisecond is not faded";
    }
}

TEST_F(BuiltSounds, BuiltBytesEqualAFreshRender) {
    for (auto& [id, s] : sounds) {
        static SfxRecipe recipe;
        char error[SFX_ERROR_SIZE];
        ASSERT_EQ(read_recipe_file(s.recipe.c_str(), &recipe, error, sizeof error), 0) << error;
        std::vector<int16_t> pcm;
        ASSERT_EQ(render_recipe(&recipe, s.recipe.c_str(), &pcm, error, sizeof error), 0) << error;
        std::vector<uint8_t> bytes;
        encode_wav(pcm.data(), pcm.size(), SFX_RATE, 1, &bytes);
        EXPECT_EQ(bytes, s.file) << id;
    }
}

TEST_F(BuiltSounds, QuietEverydaySoundsSitBelowTheBigEvents) {
    // The footstep repeats all through a run and the hop doubles as the menu cursor: both stay well under the
    // treasure, death, goal, boss and blast.
    for (int quiet : {8, 16}) {
        for (int big : {0, 2, 3, 6, 12}) {
            EXPECT_LT(sounds[quiet].levels.loudest_dbfs + 4.0, sounds[big].levels.loudest_dbfs)
                << quiet << " against " << big;
        }
    }
    EXPECT_LT(sounds[8].levels.loudest_dbfs, sounds[16].levels.loudest_dbfs);
}
