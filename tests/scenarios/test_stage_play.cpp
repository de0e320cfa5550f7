// Stage play through the simulator: the cat's jumps and landings, one-way
// platforms, the map's side edges, the fall-out line, the clock's time-out
// with the death sequence and its restart, game over, and the camera following
// the cat.
#include "scenario.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using scenario::find_frame;
using scenario::has_sound;
using scenario::Json;
using scenario::SimRun;
using scenario::Stage;
using scenario::WorkDir;

namespace {

const char* STAGE_ARGS = "--start stage --difficulty 0 --stage-index 0 --lives 3";

// Flat ground on rows 10..14 (its top at y 160): a cat standing on it has y 150.
Stage flat(int width = 40, int height = 15) {
    Stage s(width, height);
    s.fill(0, 10, width - 1, height - 1, 128);
    s.start(100, 150);  // the hop starts at x 36
    return s;
}

std::string frames_arg(long n) { return " --frames " + std::to_string(n) + " "; }

// First frame that starts with the cat in control, standing and at rest, so
// that input given in it is read.
long settled(const SimRun& r) {
    const long f = find_frame(
        r, [](const Json& f) { return f["p"]["ctrl"].i() == 1 && f["p"]["air"].i() == 0 && f["p"]["vx"].d() == 0.0; });
    return f < 0 ? -1 : f + 1;
}

struct Settled {
    long frame;
    double x;
};

Settled settle(const WorkDir& dir) {
    SimRun r = scenario::run_sim(dir, frames_arg(300) + STAGE_ARGS);
    const long f = settled(r);
    EXPECT_GE(f, 0) << "the cat never came to rest";
    if (f < 0) return {0, 0};
    return {f, r.frames[f]["p"]["x"].d()};
}

TEST(StagePlay, JumpFromFlatGroundRisesExactly63Pixels) {
    WorkDir dir;
    dir.write_stage(flat());
    const Settled s = settle(dir);
    const long press = s.frame + 5;
    SimRun r = scenario::run_sim(dir, frames_arg(press + 90) + STAGE_ARGS, std::to_string(press) + " J\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const double ground_y = r.frames[press - 1]["p"]["y"].d();
    EXPECT_EQ(ground_y, 150.0);
    EXPECT_TRUE(has_sound(r.frames[press], 16));
    EXPECT_FALSE(has_sound(r.frames[press], 19));
    EXPECT_EQ(r.frames[press]["p"]["jumps"].i(), 1);
    double top = ground_y;
    long top_frame = -1;
    for (long f = press; f < press + 90; f++) {
        if (r.frames[f]["p"]["y"].d() < top) {
            top = r.frames[f]["p"]["y"].d();
            top_frame = f;
        }
    }
    EXPECT_NEAR(ground_y - top, 63.0, 1e-9);
    // vy after gravity runs -3.5, -3.4, ..., -0.1: 35 rising frames.
    EXPECT_EQ(top_frame, press + 34);
    const long landed = find_frame(
        r, [](const Json& f) { return f["p"]["air"].i() == 0; }, press);
    ASSERT_GT(landed, press);
    EXPECT_EQ(r.frames[landed]["p"]["y"].d(), 150.0);
}

TEST(StagePlay, WalkingOffALedgeLeavesOneAirJumpWithSound19) {
    WorkDir dir;
    // Ground ends at x 240; lower ground beyond it at y 208, inside the view.
    Stage st(40, 15);
    st.fill(0, 10, 14, 14, 128);
    st.fill(15, 13, 39, 14, 128);
    st.start(100, 150);
    dir.write_stage(st);
    const Settled s = settle(dir);
    const std::string walk = std::to_string(s.frame) + " R\n";
    SimRun probe = scenario::run_sim(dir, frames_arg(s.frame + 200) + STAGE_ARGS, walk);
    const long off = find_frame(
        probe, [](const Json& f) { return f["p"]["air"].i() == 1; }, s.frame);
    ASSERT_GT(off, s.frame);
    EXPECT_EQ(probe.frames[off]["p"]["jumps"].i(), 2);      // counted when it still stood
    EXPECT_EQ(probe.frames[off + 1]["p"]["jumps"].i(), 1);  // first frame that starts airborne

    const long press = off + 3;
    SimRun r = scenario::run_sim(dir, frames_arg(press + 5) + STAGE_ARGS,
                                 walk + std::to_string(press) + " RJ\n" + std::to_string(press + 1) + " R\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const Json& p = r.frames[press]["p"];
    EXPECT_TRUE(has_sound(r.frames[press], 19));
    EXPECT_FALSE(has_sound(r.frames[press], 16));
    EXPECT_EQ(p["jumps"].i(), 0);
    EXPECT_DOUBLE_EQ(p["vy"].d(), -3.5);
    EXPECT_EQ(p["anim"].i(), 6);  // the spin of a last jump
    // No third jump.
    SimRun again = scenario::run_sim(dir, frames_arg(press + 8) + STAGE_ARGS,
                                     walk + std::to_string(press) + " RJ\n" + std::to_string(press + 1) + " R\n" +
                                         std::to_string(press + 4) + " RJ\n");
    EXPECT_TRUE(again.frames[press + 4]["sounds"].arr.empty());
    EXPECT_GT(again.frames[press + 4]["p"]["vy"].d(), again.frames[press + 3]["p"]["vy"].d());
}

TEST(StagePlay, StandingStillLandsEveryFrameWithoutDustOrSound) {
    WorkDir dir;
    dir.write_stage(flat());
    const Settled s = settle(dir);
    SimRun r = scenario::run_sim(dir, frames_arg(s.frame + 120) + STAGE_ARGS);
    // Skid dust of the entry lives 16 frames; after that nothing may appear.
    for (long f = s.frame + 20; f < s.frame + 120; f++) {
        const Json& p = r.frames[f]["p"];
        EXPECT_EQ(p["air"].i(), 0) << f;
        EXPECT_EQ(p["vy"].d(), 0.0) << f;  // gravity's 0.1 taken back by the landing
        EXPECT_EQ(p["y"].d(), 150.0) << f;
        EXPECT_EQ(p["anim"].i(), 0) << f;
        EXPECT_TRUE(r.frames[f]["sounds"].arr.empty()) << f;
        EXPECT_EQ(r.frames[f]["n"]["effects"].i(), 0) << f;
    }
}

TEST(StagePlay, OneWayPlatformLetsTheCatUpFromBelowAndHoldsItFromAbove) {
    WorkDir dir;
    Stage st = flat();
    st.fill(12, 7, 30, 7, 100);  // platform top at y 112, x 192..496
    st.start(280, 150);          // the entry hop starts at x 216, under the platform
    dir.write_stage(st);
    SimRun r = scenario::run_sim(dir, frames_arg(200) + STAGE_ARGS);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // Rises through the platform's row...
    const long above = find_frame(r, [](const Json& f) { return f["p"]["y"].d() + 10 < 112; });
    ASSERT_GE(above, 0);
    EXPECT_GE(r.frames[0]["p"]["x"].d(), 192.0);
    // ...and comes down onto it, staying there.
    const long landed = settled(r);
    ASSERT_GT(landed, above);
    for (long f = landed; f < 200; f++) {
        EXPECT_EQ(r.frames[f]["p"]["y"].d(), 102.0) << f;
        EXPECT_EQ(r.frames[f]["p"]["air"].i(), 0) << f;
    }
}

TEST(StagePlay, SideEdgesHoldTheCatOnlyOnceItIsInControl) {
    WorkDir dir;
    Stage st = flat();
    st.start(40, 150);  // the hop starts at x -24, left of the map
    dir.write_stage(st);
    const Settled s = settle(dir);
    SimRun r = scenario::run_sim(dir, frames_arg(s.frame + 200) + STAGE_ARGS, std::to_string(s.frame) + " L\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.frames[0]["p"]["ctrl"].i(), 0);
    EXPECT_LT(r.frames[0]["p"]["x"].d(), 0.0);  // not pushed in during the hop
    for (long f = s.frame; f < s.frame + 200; f++) EXPECT_GE(r.frames[f]["p"]["x"].d(), 15.0) << f;
    const Json& last = r.frames.back()["p"];
    EXPECT_EQ(last["x"].d(), 15.0);  // held 8 px inside the left edge
    EXPECT_EQ(last["vx"].d(), 0.0);
    EXPECT_EQ(r.frames.back()["cam"][0].d(), 168.0);
}

TEST(StagePlay, FallingBelowTheViewCostsTheAttempt) {
    WorkDir dir;
    Stage st(40, 15);
    st.fill(0, 10, 14, 14, 128);  // a bottomless pit right of x 240
    st.start(100, 150);
    dir.write_stage(st);
    const Settled s = settle(dir);
    SimRun r = scenario::run_sim(dir, frames_arg(s.frame + 300) + STAGE_ARGS, std::to_string(s.frame) + " R\n");
    const long out = find_frame(
        r, [](const Json& f) { return f["p"]["hp"].i() == 0; }, s.frame);
    ASSERT_GT(out, s.frame);
    const double line = r.frames[out]["cam"][1].d() + 140;
    EXPECT_EQ(r.frames[out]["cam"][1].d(), 116.0);  // held at the map's bottom
    EXPECT_GT(r.frames[out]["p"]["y"].d(), line);
    EXPECT_LE(r.frames[out - 1]["p"]["y"].d(), line);
    EXPECT_EQ(r.frames[out]["p"]["dying"].i(), 0);
    EXPECT_EQ(r.frames[out + 1]["p"]["dying"].i(), 1);
    EXPECT_TRUE(has_sound(r.frames[out + 1], 2));
}

// Runs a stage in which the cat breaks one block (score 20) and then stands
// until the clock runs out; the death sequence follows.
SimRun time_out_run(WorkDir& dir, int lives, long extra_frames, const char* until = "") {
    Stage st = flat();
    dir.write_stage(st);
    const Settled s = settle(dir);
    st.tile((int)(s.x + 24) / 16, 9, 224);  // a breakable block in front of the cat's feet
    dir.write_stage(st);
    const std::string args = frames_arg(4200 + extra_frames) + "--start stage --difficulty 0 --stage-index 0 --lives " +
                             std::to_string(lives) + " " + until;
    return scenario::run_sim(dir, args, std::to_string(s.frame + 5) + " S\n" + std::to_string(s.frame + 6) + " -\n");
}

TEST(StageFlow, TimeOutKillsTheCatAndTheStageRestartsWithALifeLessAndItsStartScore) {
    WorkDir dir;
    SimRun r = time_out_run(dir, 3, 400);
    ASSERT_EQ(r.exit_code, 0) << r.err;

    const long scored = find_frame(r, [](const Json& f) { return f["score"].i() == 20; });
    ASSERT_GE(scored, 0) << "the shot broke no block";
    EXPECT_TRUE(has_sound(r.frames[scored], 15));

    // Twelve beeps: 1200 frames left, then 600, 540, ..., 60 and 0.
    std::vector<long> beeps;
    for (const Json& f : r.frames)
        if (has_sound(f, 1) && f["mode"].i() == 0) beeps.push_back(f["time"].i());
    const std::vector<long> want = {1200, 600, 540, 480, 420, 360, 300, 240, 180, 120, 60, 0};
    EXPECT_EQ(beeps, want);

    const long zero = find_frame(r, [](const Json& f) { return f["time"].i() == 0; });
    ASSERT_EQ(zero, 4199);
    const Json& death = r.frames[zero];
    EXPECT_EQ(death["p"]["hp"].i(), 0);
    EXPECT_EQ(death["p"]["dying"].i(), 1);
    EXPECT_TRUE(has_sound(death, 2));
    EXPECT_EQ(death["tune"].str, "data/5.pttune");
    EXPECT_EQ(death["score"].i(), 20);

    // Frozen for 11 frames, then the tumble; the clock stands still.
    EXPECT_EQ(r.frames[zero + 10]["p"]["y"].d(), death["p"]["y"].d());
    EXPECT_LT(r.frames[zero + 11]["p"]["y"].d(), death["p"]["y"].d());
    EXPECT_EQ(r.frames[zero + 100]["time"].i(), 0);

    const long closing = find_frame(
        r, [](const Json& f) { return f["fade"][0].i() == 1; }, zero);
    ASSERT_GT(closing, zero);
    EXPECT_EQ(r.frames[closing]["p"]["seq"].i(), 180);
    EXPECT_EQ(r.frames[closing]["fade"][2].i(), 1);  // full-screen darkening

    const long restart = find_frame(
        r, [](const Json& f) { return f["enter"].i() == 1; }, zero);
    ASSERT_EQ(restart, closing + 20);  // 16 per frame up to 320
    EXPECT_EQ(r.frames[restart]["fade"][1].i(), 320);
    EXPECT_EQ(r.frames[restart]["p"]["lives"].i(), 2);
    EXPECT_EQ(r.frames[restart]["score"].i(), 0);
    EXPECT_EQ(r.frames[restart]["mode"].i(), 0);

    const Json& again = r.frames[restart + 1];
    EXPECT_EQ(again["enter"].i(), 0);
    EXPECT_EQ(again["time"].i(), 4199);
    EXPECT_EQ(again["p"]["hp"].i(), 3);
    EXPECT_EQ(again["p"]["dying"].i(), 0);
    EXPECT_EQ(again["p"]["lives"].i(), 2);
    EXPECT_EQ(again["score"].i(), 0);
    EXPECT_EQ(again["tune"].str, "data/0.pttune");
}

TEST(StageFlow, LosingTheLastLifeGoesToTheTitle) {
    WorkDir dir;
    SimRun r = time_out_run(dir, 0, 400, "--until mode");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const Json& last = r.frames.back();
    EXPECT_EQ(last["mode"].i(), 1);
    EXPECT_EQ(last["enter"].i(), 1);
    EXPECT_EQ(last["p"]["lives"].i(), 0);
    EXPECT_EQ(last["score"].i(), 0);
    EXPECT_EQ(r.frames[r.frames.size() - 2]["mode"].i(), 0);
    // The next frame is the title's entry: its menu and its tune.
    const long n = (long)r.frames.size();
    SimRun more = time_out_run(dir, 0, n - 4200 + 1);
    ASSERT_EQ((long)more.frames.size(), n + 1);
    const Json& title = more.frames.back();
    EXPECT_EQ(title["mode"].i(), 1);
    EXPECT_EQ(title["enter"].i(), 0);
    EXPECT_EQ(title["tune"].str, "data/2.pttune");
    EXPECT_TRUE(title.has("menu"));
}

// The camera is the cat's position after its move in every frame of the
// stage, clamped as CameraClamp in the unit tests lays out: a run from the
// left end of a 100-tile map to its right edge with a jump on the way.
TEST(Camera, FollowsTheCatEveryFrame) {
    WorkDir dir;
    dir.write_stage(flat(100, 15));
    const Settled s = settle(dir);
    const long jump = s.frame + 100;
    SimRun r = scenario::run_sim(
        dir, frames_arg(s.frame + 900) + STAGE_ARGS,
        std::to_string(s.frame) + " R\n" + std::to_string(jump) + " RJ\n" + std::to_string(jump + 1) + " R\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.frames[0]["cam"][0].d(), 168.0);
    const Json& last = r.frames.back();
    EXPECT_EQ(last["p"]["x"].d(), 1585.0);
    EXPECT_EQ(last["cam"][0].d(), 1432.0);
    double highest = 1e9;
    for (const Json& f : r.frames) {
        const double x = f["p"]["x"].d(), y = f["p"]["y"].d();
        EXPECT_EQ(f["cam"][0].d(), x < 168 ? 168 : x > 1432 ? 1432 : x) << f["f"].i();
        EXPECT_EQ(f["cam"][1].d(), y > 116 ? 116 : y) << f["f"].i();
        if (f["cam"][1].d() < highest) highest = f["cam"][1].d();
    }
    EXPECT_LT(highest, 90.0) << "the jump is followed upwards";
}

}  // namespace
