// The actor kinds inside whole stages through the simulator: springs under
// the cat's entry hop, the goal with its exit ride, the boss's rise and
// volleys, the summoner brought by a save with all nine treasures, and a
// stage holding every kind played through with scripted input.
#include "scenario.h"
#include "stage/actors/kinds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

using scenario::find_frame;
using scenario::has_sound;
using scenario::Json;
using scenario::SimRun;
using scenario::Stage;
using scenario::WorkDir;

namespace {

const char* STAGE_ARGS = " --start stage --difficulty 0 --stage-index 0 --lives 3 --trace-detail";

std::string frames_arg(long n) { return " --frames " + std::to_string(n); }

// Flat ground on rows 10..14 (its top at y 160). The cat hops in from x -4
// at 2 px per frame and comes to rest at x 178 by frame 104.
Stage flat_field(int width = 40) {
    Stage s(width, 15);
    s.fill(0, 10, width - 1, 14, 128);
    s.start(60, 150);
    return s;
}

const long READY = 110;  // the cat stands still in control

// Actors of a trace line: [slot, kind, x, y, vx, vy, hp, dying, active].
const Json* first_of_kind(const Json& f, int kind) {
    const Json& list = f["enemies"];
    for (size_t i = 0; i < list.size(); i++)
        if (list[(int)i][1].i() == kind) return &list[(int)i];
    return nullptr;
}

int count_kind(const Json& f, int kind) {
    int n = 0;
    const Json& list = f["enemies"];
    for (size_t i = 0; i < list.size(); i++)
        if (list[(int)i][1].i() == kind) n++;
    return n;
}

// A save file (108 bytes) with the given treasure flags, nothing else set.
std::string save_with_treasures(int flags) {
    std::string bytes(108, '\0');
    std::memcpy(&bytes[0], "KESTAVIMSAVEDATA", 16);
    for (int i = 0; i < 9; i++) {
        int32_t v = (flags >> i) & 1;
        std::memcpy(&bytes[68 + 4 * i], &v, 4);
    }
    return bytes;
}

}  // namespace

// Before any stage has started, the actor and shot pools hold no live slot
// (and the effects none but the title's own twinkles), whatever the
// zero-filled memory would say.
TEST(ActorKinds, PoolsAreFreeFromProgramStart) {
    for (const char* start : {"opening", "title"}) {
        WorkDir dir;
        SimRun r = scenario::run_sim(dir, frames_arg(3) + " --trace-detail --start " + start);
        ASSERT_EQ(r.exit_code, 0) << r.err;
        ASSERT_EQ(r.frames.size(), 3u);
        for (const Json& f : r.frames) {
            SCOPED_TRACE(start);
            EXPECT_EQ(f["n"]["enemies"].i(), 0);
            EXPECT_EQ(f["n"]["shots"].i(), 0);
            if (std::string(start) == "opening") {
                EXPECT_EQ(f["n"]["effects"].i(), 0);
            }
            EXPECT_EQ(f["enemies"].size(), 0u);
            EXPECT_EQ(f["shots"].size(), 0u);
        }
    }
}

// A spring hung at (140, 130) in the path of the entry hop: the cat comes
// down on its top at frame 68 and is thrown up; the spring bounces with its
// sound one frame later (it steps before the cat).
TEST(ActorKinds, SpringsThrowTheCatUpByThreeAndSix) {
    const struct {
        int kind;
        double vy;
    } cases[] = {{10, -3.0}, {11, -6.0}};
    for (const auto& k : cases) {
        WorkDir dir;
        Stage st = flat_field();
        st.entry(k.kind, 140, 130);
        dir.write_stage(st);
        SimRun r = scenario::run_sim(dir, frames_arg(90) + STAGE_ARGS);
        ASSERT_EQ(r.exit_code, 0) << r.err;
        long land = find_frame(
            r, [](const Json& f) { return f["p"]["vy"].d() < 0; }, 50);
        SCOPED_TRACE(k.kind);
        ASSERT_EQ(land, 68);
        EXPECT_EQ(r.frames[land]["p"]["vy"].d(), k.vy);
        EXPECT_EQ(r.frames[land]["p"]["y"].d(), 130.0 - 6 - 10);  // on the spring's top
        EXPECT_FALSE(has_sound(r.frames[land], 18));
        EXPECT_TRUE(has_sound(r.frames[land + 1], 18));
        const Json* spring = first_of_kind(r.frames[land + 1], k.kind);
        ASSERT_NE(spring, nullptr);
        EXPECT_EQ((*spring)[3].d(), 130.0) << "a spring never moves";
    }
}

// The cat walks right into a goal item resting on the floor.
TEST(ActorKinds, GoalClearsTheStageAndTheExitRideCarriesTheCatAway) {
    WorkDir dir;
    Stage st = flat_field();
    st.entry(16, 230, 152);
    dir.write_stage(st);
    SimRun r = scenario::run_sim(dir, frames_arg(READY + 140) + STAGE_ARGS, std::to_string(READY) + " R\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    long c = find_frame(r, [](const Json& f) { return f["p"]["cleared"].i() == 1; });
    ASSERT_GT(c, READY);
    const Json& fc = r.frames[c];
    EXPECT_TRUE(has_sound(fc, 3));
    EXPECT_EQ(fc["flash"].i(), 255);
    EXPECT_EQ(count_kind(fc, 16), 0);
    ASSERT_EQ(count_kind(fc, 17), 1);
    EXPECT_EQ(fc["tune"].str, "data/4.pttune");
    EXPECT_EQ(count_kind(r.frames[c - 1], 17), 0);
    // The cat sits in the ride: 30 steps still, then rising at 0.2 px/frame^2.
    const Json& ride0 = *first_of_kind(fc, 17);
    const double ride_y = ride0[3].d();
    for (long f = c; f < c + 20; f++) {
        const Json& ride = *first_of_kind(r.frames[f], 17);
        EXPECT_EQ(r.frames[f]["p"]["x"].d(), ride[2].d() + 8) << f;
        EXPECT_EQ(r.frames[f]["p"]["y"].d(), ride[3].d() + 16) << f;
        EXPECT_EQ(ride[3].d(), ride_y) << f;
        EXPECT_EQ(ride[5].d(), 0.0) << f;
    }
    long rise = find_frame(
        r, [](const Json& f) { return (*first_of_kind(f, 17))[5].d() < 0; }, c);
    ASSERT_GT(rise, c);
    for (long f = rise; f < rise + 40; f++) {
        const Json& a = *first_of_kind(r.frames[f], 17);
        const Json& b = *first_of_kind(r.frames[f + 1], 17);
        EXPECT_NEAR(b[5].d() - a[5].d(), -0.2, 1e-9) << f;
        EXPECT_EQ(r.frames[f + 1]["p"]["y"].d(), b[3].d() + 16) << f;
    }
    EXPECT_LT(r.frames[rise + 40]["p"]["y"].d(), ride_y + 16 - 150);
    EXPECT_EQ(r.frames[rise + 40]["time"].i(), fc["time"].i()) << "the clock stopped at the clear";
}

// A boss far right of the cat: it starts 320 px below home, rises from its
// 60th step and fires its first fan of five at its 240th step (frame 239:
// its first step ran inside the stage start).
TEST(ActorKinds, BossRisesAndFiresItsFirstVolleyAtStep240) {
    WorkDir dir;
    Stage st = flat_field(60);
    st.entry(36, 760, 90);
    dir.write_stage(st);
    SimRun r = scenario::run_sim(dir, frames_arg(256) + STAGE_ARGS);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const Json* boss = first_of_kind(r.frames[0], 36);
    ASSERT_NE(boss, nullptr);
    EXPECT_EQ((*boss)[3].d(), 90.0 + 320);
    EXPECT_EQ((*boss)[6].i(), 20);
    EXPECT_EQ((*first_of_kind(r.frames[58], 36))[3].d(), 410.0);
    EXPECT_EQ((*first_of_kind(r.frames[59], 36))[3].d(), 410.0 - 32);
    EXPECT_LT(std::abs((*first_of_kind(r.frames[120], 36))[3].d() - 90.0), 8.0);
    const int expected[] = {0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 5};
    EXPECT_EQ(count_kind(r.frames[238], 38), 0);
    for (int k = 0; k < 16; k++) EXPECT_EQ(count_kind(r.frames[238 + k], 38), expected[k]) << 238 + k;
    EXPECT_EQ(count_kind(r.frames[255], 38), 5);
}

// With all nine treasures in the save, the boss comes as the summoner with 30
// hit points and sends a chaser at step 120 and a shelled walker at 180; with
// one missing it stays the plain boss.
TEST(ActorKinds, SaveWithAllNineTreasuresBringsTheSummoner) {
    for (int flags : {0x1ff, 0x1ef}) {
        WorkDir dir;
        Stage st = flat_field(60);
        st.entry(36, 760, 90);
        dir.write_stage(st);
        dir.write_file("save", save_with_treasures(flags));
        SimRun r = scenario::run_sim(dir, frames_arg(200) + STAGE_ARGS);
        ASSERT_EQ(r.exit_code, 0) << r.err;
        SCOPED_TRACE(flags);
        if (flags != 0x1ff) {
            EXPECT_NE(first_of_kind(r.frames[0], 36), nullptr);
            EXPECT_EQ(count_kind(r.frames[199], 34), 0);
            continue;
        }
        const Json* boss = first_of_kind(r.frames[0], 37);
        ASSERT_NE(boss, nullptr);
        EXPECT_EQ((*boss)[6].i(), 30);
        EXPECT_EQ(count_kind(r.frames[118], 34), 0);
        EXPECT_EQ(count_kind(r.frames[119], 34), 1);
        EXPECT_EQ(count_kind(r.frames[178], 1), 0);
        EXPECT_EQ(count_kind(r.frames[179], 1), 1);
        EXPECT_EQ(count_kind(r.frames[199], 38), 0);
    }
}

// Every kind with a behaviour (but the exit ride, which would seize the cat
// at once), and a few without, on one stage with ledges,
// a pit, one-way platforms and breakable tiles, played with running,
// jumping and shooting. The simulator must run it through (the sanitizer
// build catches any fault) and the pool must stay consistent.
TEST(ActorKinds, StageWithEveryKindPlaysThrough) {
    WorkDir dir;
    Stage st(80, 15);
    st.fill(0, 10, 79, 14, 128);
    st.fill(30, 10, 33, 14, 0);  // a pit down to the map's bottom
    st.fill(44, 7, 48, 7, 100);  // a one-way platform
    st.fill(52, 8, 53, 9, 230);  // breakable tiles
    st.fill(70, 4, 70, 9, 128);  // a wall
    st.start(60, 150);
    // Kinds without a row, as the table gives them, and one below 0.
    const int none0 = kind_without_row(0), none1 = kind_without_row(1), none2 = kind_without_row(2);
    // clang-format off
    const int kinds[][3] = {
        {0, 260, 152},  {1, 300, 152},  {2, 340, 152},  {3, 360, 100},  {4, 380, 90},   {5, 420, 100},
        {6, 460, 100},  {none0, 480, 100}, {10, 500, 154}, {11, 540, 154}, {12, 580, 136}, {13, 640, 136},
        {14, 700, 136}, {none1, 720, 120}, {16, 1240, 152}, {32, 760, 120}, {33, 800, 152},
        {34, 840, 100}, {35, 870, 150}, {36, 1000, 100}, {38, 1040, 60}, {48, 640, 90},  {49, 680, 90},
        {50, 720, 90},  {51, 760, 90},  {none2, 780, 90},  {-5, 790, 90},  {33, 500, 100}, {1, 1100, 152},
    };
    // clang-format on
    for (const auto& k : kinds) st.entry(k[0], k[1], k[2]);
    dir.write_stage(st);
    std::string script;
    for (long f = 100; f < 1500; f += 40) {
        script += std::to_string(f) + " R\n" + std::to_string(f + 10) + " RJ\n" + std::to_string(f + 14) + " R\n" +
                  std::to_string(f + 20) + " RS\n" + std::to_string(f + 22) + " R\n" + std::to_string(f + 30) +
                  " DS\n" + std::to_string(f + 32) + " -\n";
    }
    SimRun r = scenario::run_sim(dir, frames_arg(1500) + " --seed 7" + STAGE_ARGS, script);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_FALSE(r.frames.empty());
    bool saw_boss = false, saw_spring_sound = false, saw_clear = false;
    long best_score = 0;
    for (const Json& f : r.frames) {
        if (f["mode"].i() != 0) break;
        const Json& list = f["enemies"];
        ASSERT_LE(list.size(), 128u);
        EXPECT_EQ((long)list.size(), f["n"]["enemies"].i());
        for (size_t i = 0; i < list.size(); i++) {
            const Json& e = list[(int)i];
            ASSERT_GE(e[1].i(), 0) << "only live slots are listed";
            if (e[1].i() == 36) saw_boss = true;
        }
        if (has_sound(f, 18)) saw_spring_sound = true;
        if (f["p"]["cleared"].i() == 1) saw_clear = true;
        best_score = std::max(best_score, f["score"].i());
    }
    EXPECT_TRUE(saw_boss);
    EXPECT_TRUE(saw_spring_sound);
    EXPECT_TRUE(saw_clear) << "the script reaches the goal at the far end";
    EXPECT_GE(best_score, 1000) << "kills were scored on the way";
}
