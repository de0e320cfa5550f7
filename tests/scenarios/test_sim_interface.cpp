// The simulator's own interface: bad arguments, the trace's keys and number
// format, determinism, --until, --late, --png and the input script's counting.
#include "scenario.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>

using scenario::find_frame;
using scenario::Json;
using scenario::SimRun;
using scenario::Stage;
using scenario::WorkDir;

namespace {

// The map is 480 by 240 px with ground on rows 10 to 14, so the floor's top is at y 160 and a
// standing cat has y 150. The entry hop begins 64 px left of the start spot, at x 36.
Stage small_stage() {
    Stage s(30, 15);
    s.fill(0, 10, 29, 14, 128);
    s.start(100, 150);
    return s;
}

TEST(SimInterface, BadArgumentsGiveOneLineAndStatus2) {
    WorkDir dir;
    dir.write_file("bad_order.txt", "10 J\n5 -\n");
    dir.write_file("bad_letter.txt", "# comment\n0 JX\n");
    const char* bad[] = {
        "",          // --frames missing
        "--frames",  // value missing
        "--frames -3",
        "--frames 10 --start somewhere",
        "--frames 10 --seed x",
        "--frames 10 --start stage --difficulty 3",
        "--frames 10 --start stage --lives -1",
        "--frames 10 --until never",
        "--frames 10 --png-frames 1,2",  // without --png
        "--frames 10 --png out --png-frames 3:1",
        "--frames 10 --late 1,,2",
        "--frames 10 --input missing.txt",
        "--frames 10 --input bad_order.txt",
        "--frames 10 --input bad_letter.txt",
        "--frames 10 --what",
    };
    for (const char* args : bad) {
        SimRun r = scenario::run_sim(dir, args);
        EXPECT_EQ(r.exit_code, 2) << args;
        // Needed beside the next check: on empty text, find gives npos and size() - 1 wraps round
        // to the same value, so silence would pass as one line.
        EXPECT_FALSE(r.err.empty()) << args;
        // The first newline must also be the last character, which means exactly one complete
        // line.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << args << ": " << r.err;
    }
    SimRun r = scenario::run_sim(dir, "--frames 10 --input bad_letter.txt");
    EXPECT_NE(r.err.find("bad_letter.txt:2"), std::string::npos) << r.err;
}

TEST(SimInterface, TraceLinesCarryEveryKeyAndDoublesReadBackExactly) {
    WorkDir dir;
    dir.write_stage(small_stage());
    SimRun r = scenario::run_sim(dir, "--frames 30 --start stage --trace-detail");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_EQ(r.frames.size(), 30u);
    const char* top[] = {"f", "mode", "enter", "stage",  "diff", "score", "time",  "hit_stop", "flash",
                         "p", "cam",  "fade",  "sounds", "tune", "n",     "shots", "enemies"};
    const char* pk[] = {"x",      "y",     "vx",    "vy",    "hp",  "lives", "air",     "jumps", "anim", "frame",
                        "facing", "gauge", "power", "combo", "inv", "dying", "cleared", "seq",   "ctrl"};
    for (const Json& f : r.frames) {
        for (const char* k : top) EXPECT_TRUE(f.has(k)) << k;
        for (const char* k : pk) EXPECT_TRUE(f["p"].has(k)) << k;
        EXPECT_EQ(f["cam"].size(), 2u);
        EXPECT_EQ(f["fade"].size(), 3u);
        EXPECT_TRUE(f["n"].has("enemies") && f["n"].has("effects") && f["n"].has("shots"));
        // The menu key belongs to title frames, so a stage frame must lack it.
        EXPECT_FALSE(f.has("menu"));
    }
    EXPECT_EQ(r.frames[0]["f"].i(), 0);
    EXPECT_EQ(r.frames[0]["tune"].str, "data/0.pttune");
    // The key stays on the line but holds null when the frame starts no tune.
    EXPECT_TRUE(r.frames[1]["tune"].is_null());
    // Frame 0: the hop from (36, 150) with vy -4 + 0.1; y = 150 - 3.9 exactly as a double.
    EXPECT_EQ(r.frames[0]["p"]["y"].d(), 150.0 - 3.9);
    // The raw text holds 17 significant digits.
    std::ifstream in(dir.path + "/trace.jsonl");
    std::string first;
    std::getline(in, first);
    // Checked in the raw text because a shorter "146.1" would parse to the same double, and the
    // parsed value could not tell the two apart.
    EXPECT_NE(first.find("\"y\":146.09999999999999"), std::string::npos) << first;
}

TEST(SimInterface, SameSeedAndScriptGiveTheSameBytes) {
    WorkDir dir;
    dir.write_stage(small_stage());
    // Both runs write the same trace.jsonl, so each call reads the file back before the next run
    // starts.
    auto trace_text = [&](const char* seed) {
        SimRun r = scenario::run_sim(dir, std::string("--frames 300 --start stage --seed ") + seed,
                                     "0 -\n100 R\n130 RJ\n140 S\n150 L\n");
        // EXPECT, not ASSERT: the lambda returns a string, and ASSERT's bare return would not
        // compile in it.
        EXPECT_EQ(r.exit_code, 0);
        std::ifstream in(dir.path + "/trace.jsonl");
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    };
    const std::string a = trace_text("7"), b = trace_text("7");
    // Two unreadable traces would compare equal, so one must be shown to hold text.
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, b);
}

TEST(SimInterface, UntilStopsAfterTheFirstFrameOfTheEvent) {
    WorkDir dir;
    Stage s(30, 15);
    // Columns 0 to 10 end at 11 * 16 = 176; holding R from frame 120 takes the cat over that edge.
    s.fill(0, 10, 10, 14, 128);  // a pit beyond x 176
    s.start(100, 150);
    dir.write_stage(s);
    SimRun dead = scenario::run_sim(dir, "--frames 2000 --start stage --until dead", "120 R\n");
    ASSERT_FALSE(dead.frames.empty());
    EXPECT_EQ(dead.frames.back()["p"]["dying"].i(), 1);
    // The frame before the last is still alive, so the run ended on the first dying frame and
    // included it in the trace.
    EXPECT_EQ(dead.frames[dead.frames.size() - 2]["p"]["dying"].i(), 0);

    // The opening hands over to the title by itself.
    SimRun mode = scenario::run_sim(dir, "--frames 5000 --until mode");
    ASSERT_GE(mode.frames.size(), 2u);
    // Fewer frames than asked for shows that the mode change ended the run, not the frame limit.
    EXPECT_LT(mode.frames.size(), 5000u);
    EXPECT_EQ(mode.frames[0]["mode"].i(), 2);
    EXPECT_EQ(mode.frames[mode.frames.size() - 2]["mode"].i(), 2);
    EXPECT_EQ(mode.frames.back()["mode"].i(), 1);
    EXPECT_EQ(mode.frames.back()["enter"].i(), 1);
}

TEST(SimInterface, HoldCountersFollowTheGameRule) {
    // Jump held for many frames is one press: one jump, one sound.
    WorkDir dir;
    dir.write_stage(small_stage());
    // A script line holds its keys until the next line, so J stays down from frame 150 to the end.
    SimRun r = scenario::run_sim(dir, "--frames 260 --start stage", "150 J\n");
    int jumps = 0;
    // Sound 16 is a jump from the ground and 19 one in the air; counting both catches a held key
    // that fires again after take-off.
    for (const Json& f : r.frames) jumps += scenario::has_sound(f, 16) || scenario::has_sound(f, 19);
    EXPECT_EQ(jumps, 1);
    // Released and pressed again: a second press.
    SimRun r2 = scenario::run_sim(dir, "--frames 260 --start stage", "150 J\n151 -\n152 J\n");
    // Two frames after take-off the cat is still rising, so the second press gives the air jump's
    // sound.
    EXPECT_TRUE(scenario::has_sound(r2.frames[152], 19));
}

TEST(SimInterface, PicturesOfListedFramesAndLateFramesKeepThePreviousPicture) {
    WorkDir dir;
    dir.write_stage(small_stage());
    mkdir((dir.path + "/png").c_str(), 0755);
    // Ranges include both ends: pictures are asked for at 2, 30, 31 and 33, while 31, 32 and 33
    // are late. Frame 30 is thus the last one drawn on time before them.
    SimRun r = scenario::run_sim(dir, "--frames 40 --start stage --png png --png-frames 2,30:31,33 --late 31:33");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // A file that does not exist reads as an empty string, which the checks below take as "no
    // picture written".
    auto bytes = [&](const char* name) {
        std::ifstream in(dir.path + "/png/" + name, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    };
    std::set<std::string> want = {"000002.png", "000030.png", "000031.png", "000033.png"};
    for (const std::string& n : want) EXPECT_GT(bytes(n.c_str()).size(), 100u) << n;
    EXPECT_TRUE(bytes("000001.png").empty());
    // Frame 32 is late but not listed, and being late alone must not write a file.
    EXPECT_TRUE(bytes("000032.png").empty());
    // Frames 31 and 33 were late: nothing new was drawn.
    EXPECT_EQ(bytes("000031.png"), bytes("000030.png"));
    EXPECT_EQ(bytes("000033.png"), bytes("000030.png"));
    // Without this difference, the two equalities above would also hold if every picture came out
    // the same.
    EXPECT_NE(bytes("000002.png"), bytes("000030.png"));  // the fade was still open at 2
}

}  // namespace
