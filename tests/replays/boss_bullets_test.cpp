// The boss stages as arenas: the boss is awake from the stage's first frame
// and its bullets fly through walls, so a bullet that reaches the cat while
// the boss is still off screen is a shot nobody could see coming. Along each
// boss stage's replay, and for a cat that stands still for 30 s from the
// start, no boss bullet may come within 24 pixels of the cat while a live boss
// is off screen (its 64 x 64 box outside the 320 x 240 view around the camera).
#include "scenario.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using scenario::Json;

const double NEAR_PX = 24.0;  // closer than this a bullet all but touches the cat (16 x 16 against 14 x 20)
const int KIND_BOSS = 36, KIND_SUMMONER = 37, KIND_BULLET = 38;

struct Play {
    int difficulty;
    bool idle;  // true: no input for 30 s; false: the stage's replay up to its clear
};

std::string play_name(const testing::TestParamInfo<Play>& info) {
    const char* names[3] = {"easy", "normal", "hard"};
    return std::string(names[info.param.difficulty]) + (info.param.idle ? "_idle" : "_replay");
}

bool boss_on_screen(double bx, double by, double cx, double cy) {
    return bx + 32 > cx - 160 && bx - 32 < cx + 160 && by + 32 > cy - 120 && by - 32 < cy + 120;
}

class BossBullets : public testing::TestWithParam<Play> {};

TEST_P(BossBullets, NoneReachesTheCatWhileTheBossIsOffScreen) {
    const Play play = GetParam();
    scenario::WorkDir dir;
    ASSERT_EQ(rmdir((dir.path + "/data").c_str()), 0);
    ASSERT_EQ(symlink(KV_DATA_DIR, (dir.path + "/data").c_str()), 0);
    const std::string replay = std::string(KV_REPLAY_DIR) + "/stg_" + std::to_string(play.difficulty) + "2.txt";
    std::string cmd = "cd '" + dir.path + "' && '" KV_SIM_PATH "' --start stage --difficulty " +
                      std::to_string(play.difficulty) + " --stage-index 2 --trace-detail --trace trace.jsonl";
    cmd += play.idle ? " --frames 1800 --until dead" : " --frames 4300 --until cleared --input '" + replay + "'";
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;

    std::ifstream trace(dir.path + "/trace.jsonl");
    std::string line;
    int frames = 0, boss_frames = 0, off_screen_frames = 0, near = 0, cleared = 0;
    std::string first;
    while (std::getline(trace, line)) {
        Json f;
        ASSERT_TRUE(scenario::parse_json(line, f)) << "trace line " << frames + 1 << " does not parse";
        frames++;
        const Json& p = f["p"];
        const double px = p["x"].d(), py = p["y"].d(), cx = f["cam"][0].d(), cy = f["cam"][1].d();
        cleared = (int)p["cleared"].i();
        const Json& actors = f["enemies"];
        int boss = -1;
        for (size_t i = 0; i < actors.size(); i++) {
            const long kind = actors[(int)i][1].i();
            if ((kind == KIND_BOSS || kind == KIND_SUMMONER) && actors[(int)i][7].i() == 0) boss = (int)i;
        }
        if (boss < 0) continue;
        boss_frames++;
        const double bx = actors[boss][2].d(), by = actors[boss][3].d();
        if (boss_on_screen(bx, by, cx, cy)) continue;
        off_screen_frames++;
        for (size_t i = 0; i < actors.size(); i++) {
            if (actors[(int)i][1].i() != KIND_BULLET) continue;
            const double d = std::hypot(actors[(int)i][2].d() - px, actors[(int)i][3].d() - py);
            if (d >= NEAR_PX) continue;
            if (near++ == 0) {
                char text[200];
                std::snprintf(text, sizeof text,
                              "frame %ld: a bullet %.1f px from the cat at (%.0f, %.0f), the boss at (%.0f, %.0f) "
                              "off the view around (%.0f, %.0f)",
                              f["f"].i(), d, px, py, bx, by, cx, cy);
                first = text;
            }
        }
    }
    // The play must have happened as meant, or the rule holds of nothing.
    ASSERT_GT(boss_frames, 0) << "no boss in the trace";
    if (play.idle)
        EXPECT_GT(frames, 300) << "the idle cat's play ended before the boss's first volley could reach it";
    else
        EXPECT_EQ(cleared, 1) << replay << " does not clear the stage";
    EXPECT_EQ(near, 0) << near << " bullet-frames within " << NEAR_PX << " px of the cat with the boss off screen ("
                       << off_screen_frames << " of " << boss_frames << " boss frames off screen); first: " << first;
}

INSTANTIATE_TEST_SUITE_P(BossStages, BossBullets,
                         testing::Values(Play{0, false}, Play{0, true}, Play{1, false}, Play{1, true}, Play{2, false},
                                         Play{2, true}),
                         play_name);

}  // namespace
