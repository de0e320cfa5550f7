// Shots, combos and fever through the simulator: a shot's life and reach in
// the detailed trace, the one-shot rule, block breaking, the combo awards
// with their pop-ups, the hit-stop of each kill, and fever from a
// fever-trigger kill with its rain of flyers every 24 points of gauge.
#include "scenario.h"

#include <gtest/gtest.h>

#include <string>

using scenario::find_frame;
using scenario::has_sound;
using scenario::Json;
using scenario::SimRun;
using scenario::Stage;
using scenario::WorkDir;

namespace {

const char* STAGE_ARGS = " --start stage --difficulty 0 --stage-index 0 --lives 3 --trace-detail";

// Flat ground on rows 10..14 (its top at y 160); the cat hops in from the
// start spot and comes to rest at x 178, y 150, facing right, by frame 104.
Stage flat_field() {
    Stage s(40, 15);
    s.fill(0, 10, 39, 14, 128);
    s.start(60, 150);
    return s;
}

const long READY = 110;  // a frame by which the cat stands still in control

std::string frames_arg(long n) { return " --frames " + std::to_string(n); }

std::string press(long f, const char* held = "S") {
    return std::to_string(f) + " " + held + "\n" + std::to_string(f + 1) + " -\n";
}

// Live shots of a trace line as [slot, kind, x, y, radius].
const Json& shots_of(const Json& f) { return f["shots"]; }

int count_kind(const Json& f, int kind) {
    int n = 0;
    const Json& list = f["enemies"];
    for (size_t i = 0; i < list.size(); i++)
        if (list[(int)i][1].i() == kind) n++;
    return n;
}

}  // namespace

TEST(ShotsAndCombos, SmallShotLifeOneShotRuleAndBlockBreaking) {
    WorkDir dir;
    Stage st = flat_field();
    st.tile(13, 9, 223);  // centre (216, 152): solid but never breaks
    st.tile(14, 9, 224);  // centre (232, 152): the first breakable value
    dir.write_stage(st);
    // A second press once the wind-up is over but the shot still flies: refused.
    SimRun r = scenario::run_sim(dir, frames_arg(READY + 60) + STAGE_ARGS, press(READY) + press(READY + 15));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_EQ(r.frames[READY - 1]["p"]["x"].d(), 178.0);

    const long born = READY + 4;
    EXPECT_TRUE(has_sound(r.frames[born], 9));
    ASSERT_EQ(shots_of(r.frames[born]).size(), 1u);
    const Json& s0 = shots_of(r.frames[born])[0];
    EXPECT_EQ(s0[1].i(), 0);
    EXPECT_EQ(s0[2].d(), 178.0);
    EXPECT_EQ(s0[4].i(), 16);
    // It rides its body at 4 px per frame for 12 updates, then ends.
    for (long k = 1; k <= 12; k++) {
        ASSERT_EQ(shots_of(r.frames[born + k]).size(), 1u) << k;
        EXPECT_EQ(shots_of(r.frames[born + k])[0][2].d(), 178.0 + 4 * k);
    }
    EXPECT_EQ(shots_of(r.frames[born + 13]).size(), 0u);
    EXPECT_EQ(r.frames[born + 13]["n"]["shots"].i(), 0);
    // The second press made no shot at all.
    for (long f = born + 13; f < READY + 60; f++) {
        EXPECT_EQ(shots_of(r.frames[f]).size(), 0u) << f;
        EXPECT_FALSE(has_sound(r.frames[f], 9)) << f;
    }
    // One tile broke (the 224), once, for 20 points; the 223 stood.
    int breaks = 0;
    for (const Json& f : r.frames) breaks += has_sound(f, 15) ? 1 : 0;
    EXPECT_EQ(breaks, 1);
    EXPECT_EQ(r.frames.back()["score"].i(), 20);
    // A shot that defeated nothing ends the (empty) chain with the gauge still 0.
    EXPECT_EQ(r.frames.back()["p"]["gauge"].i(), 0);
}

// Two bobbers and a sleeping shelled walker in a row: a small shot, then a
// medium, then a large one, each defeating one of them.
TEST(ShotsAndCombos, ComboChainPopupsFeverAndTheRain) {
    WorkDir dir;
    Stage st = flat_field();
    st.entry(5, 210, 150);  // bobbers: die at the first hit
    st.entry(5, 280, 150);
    st.entry(1, 400, 150);  // shelled walker, 222 px from the camera: asleep, still shootable
    dir.write_stage(st);
    const long second = READY + 30, third = READY + 65, end = READY + 260;
    SimRun r = scenario::run_sim(dir, frames_arg(end) + STAGE_ARGS, press(READY) + press(second) + press(third));
    ASSERT_EQ(r.exit_code, 0) << r.err;

    // The kill frames are those that start a hit-stop of 3.
    std::vector<long> kills;
    for (size_t f = 1; f < r.frames.size(); f++)
        if (r.frames[f]["hit_stop"].i() == 3 && r.frames[f - 1]["hit_stop"].i() == 0) kills.push_back((long)f);
    ASSERT_EQ(kills.size(), 3u);
    const int awards[] = {400, 500, 600};
    const int gauges[] = {640, 1280};
    int total = 0;
    for (int k = 0; k < 3; k++) {
        const Json& f = r.frames[kills[k]];
        const Json& before = r.frames[kills[k] - 1];
        total += awards[k];
        EXPECT_EQ(f["score"].i(), total) << "kill " << k + 1;
        EXPECT_EQ(f["p"]["combo"].i(), k + 1);
        EXPECT_TRUE(has_sound(f, 5));
        if (k < 2) {
            EXPECT_EQ(f["p"]["gauge"].i(), gauges[k]);
        }
        // The world stands still for three frames: the shot does not move.
        for (long g = kills[k] + 1; g <= kills[k] + 3; g++)
            EXPECT_EQ(shots_of(r.frames[g])[0][2].d(), shots_of(f)[0][2].d()) << g;
        EXPECT_EQ(shots_of(r.frames[kills[k] + 4])[0][2].d() > shots_of(f)[0][2].d(), true);
        // The shot kinds follow the refilled gauge: small, medium, large.
        EXPECT_EQ(shots_of(f)[0][1].i(), k);
        // Pop-ups: none for the first kill, digits from the second on.
        const long digits_added = f["n"]["effects"].i() - before["n"]["effects"].i();
        EXPECT_EQ(digits_added, (k == 0 ? 0 : 1) + 8) << "defeat sparks plus the pop-up digit";
    }
    // The third kill: a large shot fills the gauge (power 1) and the
    // shelled walker's fever trigger turns that into fever, with a dark flash.
    const Json& fever = r.frames[kills[2]];
    EXPECT_EQ(fever["p"]["power"].i(), 2);
    EXPECT_EQ(fever["p"]["gauge"].i(), 1920 - 4) << "filled, then the cat's own update drains it";
    EXPECT_EQ(fever["flash"].i(), 255);
    // A new chain was never started: the chain kept going through three shots.
    EXPECT_EQ(r.frames[kills[2] + 20]["p"]["combo"].i(), 3);

    // The rain: a flyer appears in every frame whose drained gauge is a
    // multiple of 24, while the gauge is at least 1280.
    int rained = 0;
    for (long f = kills[2] + 1; f < end; f++) {
        const Json& now = r.frames[f];
        const Json& prev = r.frames[f - 1];
        const int g = (int)now["p"]["gauge"].i();
        const bool drained = g != prev["p"]["gauge"].i();
        const bool due = drained && g >= 1280 && (g / 4) % 6 == 0 && now["p"]["power"].i() == 2;
        const bool came = has_sound(now, 13);
        EXPECT_EQ(came, due) << "frame " << f << " gauge " << g;
        if (came) {
            rained++;
            EXPECT_GE(count_kind(now, 4), 1);
        }
    }
    EXPECT_GE(rained, 20);
}
