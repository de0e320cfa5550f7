// The title menu built from prepared save files, its cursor, scroll and key swap, the save points
// of the title, and a whole run on tiny stages from the title through the ending and back.
#include "scenario.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "data/save_file.h"

using scenario::find_frame;
using scenario::has_sound;
using scenario::Json;
using scenario::SimRun;
using scenario::Stage;
using scenario::WorkDir;

namespace {

SaveData fresh_save() {
    SaveData s;
    std::memset(&s, 0, sizeof s);
    std::memcpy(s.magic, "KESTAVIMSAVEDATA", 16);
    return s;
}

void put_save(const WorkDir& dir, const SaveData& s) {
    dir.write_file("save", std::string(reinterpret_cast<const char*>(&s), sizeof s));
}

std::string read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

SaveData get_save(const WorkDir& dir) {
    const std::string bytes = read_bytes(dir.path + "/save");
    SaveData s;
    std::memset(&s, 0xAB, sizeof s);
    EXPECT_EQ(bytes.size(), sizeof s);
    if (bytes.size() == sizeof s) std::memcpy(&s, bytes.data(), sizeof s);
    return s;
}

std::vector<long> menu_list(const Json& frame) {
    std::vector<long> out;
    const Json& list = frame["menu"]["list"];
    for (size_t i = 0; i < list.size(); i++) out.push_back(list[(int)i].i());
    return out;
}

// The first frame whose logic takes menu input: the one after the opening fade has reached 0.
long first_input_frame(const SimRun& r) {
    const long f = find_frame(r, [](const Json& j) { return j["fade"][1].i() == 0; });
    return f < 0 ? -1 : f + 1;
}

}  // namespace

TEST(TitleMenu, RowsFollowTheSaveData) {
    struct Case {
        const char* name;
        int completed[3];
        int treasures;  // flags set to 1, spread over the difficulties
        int foreign;    // magic spoilt
        std::vector<long> rows;
    };
    const Case cases[] = {
        {"fresh", {0, 0, 0}, 0, 0, {0, 3}},
        {"easy done", {1, 0, 0}, 0, 0, {0, 1, 3}},
        {"normal done, two treasures", {1, 1, 0}, 2, 0, {0, 1, 3}},
        {"normal done, three treasures", {1, 1, 0}, 3, 0, {0, 1, 2, 3}},
        {"foreign file resets everything", {1, 1, 0}, 9, 1, {0, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WorkDir dir;
        SaveData s = fresh_save();
        for (int d = 0; d < 3; d++) s.completed[d] = c.completed[d];
        for (int t = 0; t < c.treasures; t++) s.treasure[(t * 2) % 3][t / 3] = 1;  // on varied difficulties
        s.key_swap = 1;
        if (c.foreign) s.magic[0] = 'X';
        put_save(dir, s);
        SimRun r = scenario::run_sim(dir, "--start title --frames 2");
        ASSERT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(menu_list(r.frames[0]), c.rows);
        EXPECT_EQ(r.frames[0]["menu"]["cursor"].i(), 0);
        EXPECT_EQ(r.frames[0]["tune"].str, "data/2.pttune");
        // The title's entry writes the save: a foreign file is replaced by the defaults.
        const SaveData after = get_save(dir);
        EXPECT_EQ(std::memcmp(after.magic, "KESTAVIMSAVEDATA", 16), 0);
        EXPECT_EQ(after.key_swap, c.foreign ? 0 : 1);
        EXPECT_EQ(after.completed[1], c.foreign ? 0 : c.completed[1]);
    }
}

TEST(TitleMenu, FreshStartWritesA108ByteSaveAfterTheOpening) {
    WorkDir dir;
    SimRun r = scenario::run_sim(dir, "--frames 112");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // The opening's 108th frame sets the title; the title's entry runs in the next one.
    const long title = find_frame(r, [](const Json& f) { return f["mode"].i() == 1 && f["enter"].i() == 0; });
    ASSERT_EQ(title, 108);
    const std::string bytes = read_bytes(dir.path + "/save");
    ASSERT_EQ(bytes.size(), 108u);
    EXPECT_EQ(bytes.substr(0, 16), "KESTAVIMSAVEDATA");
    EXPECT_EQ(bytes.substr(16), std::string(92, '\0'));
}

TEST(TitleMenu, HeldDownRepeatsAt30Then6AndScrollsWithFourRows) {
    WorkDir dir;
    SaveData s = fresh_save();
    s.completed[0] = s.completed[1] = 1;
    s.treasure[0][0] = s.treasure[1][1] = s.treasure[2][2] = 1;
    put_save(dir, s);
    SimRun probe = scenario::run_sim(dir, "--start title --frames 30");
    const long in = first_input_frame(probe);
    ASSERT_GT(in, 0);
    // Hold down from `in` for 50 frames, then press up three times.
    const std::string script = std::to_string(in) + " D\n" + std::to_string(in + 50) + " -\n" +
                               std::to_string(in + 52) + " U\n" + std::to_string(in + 53) + " -\n" +
                               std::to_string(in + 54) + " U\n" + std::to_string(in + 55) + " -\n" +
                               std::to_string(in + 56) + " U\n" + std::to_string(in + 57) + " -\n";
    SimRun r = scenario::run_sim(dir, "--start title --frames " + std::to_string(in + 60), script);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_EQ(menu_list(r.frames[in]), (std::vector<long>{0, 1, 2, 3}));
    std::vector<long> moves;
    for (long f = in; f < in + 50; f++)
        if (has_sound(r.frames[f], 16)) moves.push_back(f - in);
    EXPECT_EQ(moves, (std::vector<long>{0, 30, 36, 42, 48}));  // also at the last row
    EXPECT_EQ(r.frames[in + 49]["menu"]["cursor"].i(), 3);
    EXPECT_EQ(r.frames[in + 49]["menu"]["scroll"].i(), 1);
    // Back up: rows 2 and 1 keep the scroll, only row 0 brings it back.
    EXPECT_EQ(r.frames[in + 52]["menu"]["cursor"].i(), 2);
    EXPECT_EQ(r.frames[in + 52]["menu"]["scroll"].i(), 1);
    EXPECT_EQ(r.frames[in + 54]["menu"]["cursor"].i(), 1);
    EXPECT_EQ(r.frames[in + 54]["menu"]["scroll"].i(), 1);
    EXPECT_EQ(r.frames[in + 56]["menu"]["cursor"].i(), 0);
    EXPECT_EQ(r.frames[in + 56]["menu"]["scroll"].i(), 0);
}

// Down to the key-swap row, confirm it with `swap_key`, then up to EASY and start it with S: S is
// the shot button, which after a flip is z, so the run starts whichever way the keys lie.
std::string key_swap_script(long in, const char* swap_key) {
    struct Step {
        long at;
        const char* held;
    };
    const Step steps[] = {{0, "D"}, {2, swap_key}, {3, "-"}, {5, "U"}, {6, "-"}, {8, "S"}, {9, "-"}};
    std::string script;
    for (const Step& st : steps) script += std::to_string(in + st.at) + " " + st.held + "\n";
    return script;
}

TEST(TitleMenu, KeySwapFlipsAtOnceAndIsSavedWhenTheRunStarts) {
    struct Case {
        const char* name;
        int stored;
        const char* swap_key;
        int saved;
    };
    // A key_swap of 7 (a foreign file with the right magic) counts as swapped, and the flip turns it
    // into the plain layout rather than into another odd value.
    const Case cases[] = {{"plain to swapped", 0, "J", 1}, {"foreign value to plain", 7, "S", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WorkDir dir;
        SaveData s = fresh_save();
        s.key_swap = c.stored;
        put_save(dir, s);
        SimRun probe = scenario::run_sim(dir, "--start title --frames 30");
        const long in = first_input_frame(probe);
        ASSERT_GT(in, 0);
        const std::string script = key_swap_script(in, c.swap_key);
        SimRun r = scenario::run_sim(dir, "--start title --frames " + std::to_string(in + 40), script);
        ASSERT_EQ(r.exit_code, 0) << r.err;
        EXPECT_TRUE(has_sound(r.frames[in + 2], 17));
        EXPECT_EQ(r.frames[in + 2]["fade"][0].i(), 0);  // the key row starts no fade
        EXPECT_EQ(r.frames[in + 8]["fade"][0].i(), 1);
        // 20 frames of closing bars, then stage 0 of EASY with 3 lives and score 0.
        const long stage = find_frame(
            r, [](const Json& f) { return f["mode"].i() == 0; }, in + 8);
        ASSERT_GT(stage, 0);
        EXPECT_EQ(stage - (in + 8), 20);
        EXPECT_EQ(r.frames[stage]["diff"].i(), 0);
        EXPECT_EQ(r.frames[stage]["stage"].i(), 0);
        EXPECT_EQ(r.frames[stage]["p"]["lives"].i(), 3);
        EXPECT_EQ(r.frames[stage]["score"].i(), 0);
        EXPECT_EQ(get_save(dir).key_swap, c.saved);

        // Stopped before the run starts, the flip is still only in memory.
        WorkDir early;
        put_save(early, s);
        SimRun e = scenario::run_sim(early, "--start title --frames " + std::to_string(in + 6), script);
        ASSERT_EQ(e.exit_code, 0) << e.err;
        EXPECT_EQ(get_save(early).key_swap, c.stored != 0 ? 1 : 0);
    }
}

// Three tiny stages whose goal lies a few tiles right of the start, played from the title through
// the ending and back to the title by holding right and tapping jump.
TEST(WholeRun, EasyRunReachesTheEndingAndUnlocksNormal) {
    WorkDir dir;
    SaveData before = fresh_save();
    before.best_score[0][0] = 12345;  // a better earlier run: the record must stay
    put_save(dir, before);
    for (int index = 0; index < 3; index++) {
        Stage s(40, 15);
        s.fill(0, 10, 39, 14, 128);
        s.start(100, 150);
        if (index == 0) s.entry(48, 230, 150);  // treasure A on the way, past the hop-in
        s.entry(16, 290, 148);                  // the goal item
        dir.write_stage(s, 0, index);
    }
    // J starts the run; then right is held, with a jump tap every 100 frames to leave the ending.
    std::string script = "30 J\n31 -\n40 R\n";
    for (int f = 400; f < 2400; f += 100) script += std::to_string(f) + " RJ\n" + std::to_string(f + 1) + " R\n";
    SimRun r = scenario::run_sim(dir, "--start title --frames 2600", script);
    ASSERT_EQ(r.exit_code, 0) << r.err;

    const long ending = find_frame(r, [](const Json& f) { return f["mode"].i() == 3 && f["enter"].i() == 0; });
    ASSERT_GT(ending, 0) << "the run never reached the ending";
    std::vector<long> stages;  // the stages played before the ending, in order
    for (long f = 0; f < ending; f++)
        if (r.frames[f]["mode"].i() == 0 && (stages.empty() || stages.back() != r.frames[f]["stage"].i()))
            stages.push_back(r.frames[f]["stage"].i());
    EXPECT_EQ(stages, (std::vector<long>{0, 1, 2}));
    EXPECT_EQ(r.frames[ending]["tune"].str, "data/6.pttune");
    EXPECT_EQ(r.frames[ending]["score"].i(), 0);
    const long opening = find_frame(
        r, [](const Json& f) { return f["mode"].i() == 2 && f["enter"].i() == 0; }, ending);
    ASSERT_GT(opening, ending);
    const long title = find_frame(
        r, [](const Json& f) { return f["mode"].i() == 1 && f["enter"].i() == 0; }, opening);
    ASSERT_GT(title, opening) << "no title after the ending's opening";
    EXPECT_EQ(menu_list(r.frames[title]), (std::vector<long>{0, 1, 3}));

    const SaveData s = get_save(dir);
    EXPECT_EQ(s.completed[0], 1);
    EXPECT_EQ(s.completed[1], 0);
    EXPECT_EQ(s.best_score[0][0], 12345);
    EXPECT_EQ(s.treasure[0][0], 1);
    EXPECT_EQ(s.treasure[0][1], 0);
    EXPECT_EQ(s.full_clear, 0);

    // Stopped on the ending screen, before its fade has closed: the run is not yet on disk.
    WorkDir early;
    put_save(early, before);
    for (int index = 0; index < 3; index++) {
        std::string bytes = read_bytes(dir.path + "/data/stg_0" + std::to_string(index));
        early.write_file("data/stg_0" + std::to_string(index), bytes);
    }
    SimRun e = scenario::run_sim(early, "--start title --frames " + std::to_string(ending + 10), script);
    ASSERT_EQ(e.exit_code, 0) << e.err;
    EXPECT_EQ(get_save(early).completed[0], 0);
}
