// Frame pacing on a simulated clock (no sleeping): the 17/17/16 cycle, the
// first frame, the late-frame scenarios of one slow frame, the catch-up limit
// and the clock wrapping; plus the dispatch of an unknown mode and the event
// drain's count of view key presses.
#include "game/game.h"
#include "mode/mode_request.h"
#include "platform/main_loop.h"
#include "platform/sound.h"

#include <gtest/gtest.h>
#include <SDL.h>
#include <stdlib.h>
#include <string.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

struct PacedFrame {
    int behind;  // ms between the end of the wait and the new schedule_tick
    int late;    // late_frame after the wait
};

struct Pacer {
    PaceClock clock;
    explicit Pacer(uint32_t start) {
        clock.simulated = 1;
        clock.now = start;
        schedule_tick = 0;
        pace_phase = 0;
        late_frame = 0;
    }
    // One frame whose logic and drawing take `work` ms, then the wait.
    PacedFrame frame(uint32_t work) {
        clock.now += work;
        pace_frame(&clock, 1);
        return PacedFrame{(int)(int32_t)(clock.now - schedule_tick), late_frame};
    }
};

}  // namespace

TEST(Pacing, FirstFrameEndsAfterTheFixedSleepAndRestartsTheSchedule) {
    Pacer p(100000);
    PacedFrame f = p.frame(1);
    EXPECT_EQ(p.clock.now, 100003u);  // 1 ms of work + the 2 ms sleep, no more
    EXPECT_EQ(schedule_tick, 100003u);
    EXPECT_EQ(f.late, 0);
    EXPECT_EQ(pace_phase, 1);
}

TEST(Pacing, FramesLast17And17And16Milliseconds) {
    Pacer p(5000);
    p.frame(1);
    std::vector<uint32_t> lengths;
    for (int i = 0; i < 9; i++) {
        uint32_t start = p.clock.now;
        PacedFrame f = p.frame(1);
        lengths.push_back(p.clock.now - start);
        EXPECT_EQ(f.behind, 0);
        EXPECT_EQ(f.late, 0);
    }
    EXPECT_EQ(lengths, (std::vector<uint32_t>{17, 16, 17, 17, 16, 17, 17, 16, 17}));
    // 60 frames per second on average: 50 ms per three frames.
    uint32_t start = p.clock.now;
    for (int i = 0; i < 300; i++) p.frame(1);
    EXPECT_EQ(p.clock.now - start, 5000u);
}

// One frame takes `extra` ms longer than the usual 1 ms; the frames after it
// end `behind` ms behind the schedule and set late_frame as listed.
struct SlowFrameCase {
    uint32_t extra;
    std::vector<int> behind;
    std::vector<int> late;
};

void PrintTo(const SlowFrameCase& c, std::ostream* os) {
    *os << c.extra << " ms slower, behind " << ::testing::PrintToString(c.behind) << ", late "
        << ::testing::PrintToString(c.late);
}

class SlowFrame : public ::testing::TestWithParam<SlowFrameCase> {};

TEST_P(SlowFrame, LateFramesAndCatchUp) {
    const SlowFrameCase& c = GetParam();
    Pacer p(20000);
    // 30 ordinary frames: the slow frame then has a 17 ms period.
    for (int i = 0; i < 30; i++) p.frame(1);
    std::vector<int> behind, late;
    PacedFrame f = p.frame(1 + c.extra);
    behind.push_back(f.behind);
    late.push_back(f.late);
    for (size_t i = 1; i < c.behind.size(); i++) {
        f = p.frame(1);
        behind.push_back(f.behind);
        late.push_back(f.late);
    }
    EXPECT_EQ(behind, c.behind);
    EXPECT_EQ(late, c.late);
}

INSTANTIATE_TEST_SUITE_P(Pacing, SlowFrame,
                         ::testing::Values(
                             // 6 ms behind: nothing dropped, the next wait is shorter.
                             SlowFrameCase{20, {6, 0, 0}, {0, 0, 0}},
                             // 26 ms behind: the next frame is not drawn; it ends 12 behind, the one after is drawn.
                             SlowFrameCase{40, {26, 12, 0, 0}, {1, 0, 0, 0}},
                             // 46 behind: three undrawn frames (32, 19 and 5 behind), the fourth drawn.
                             SlowFrameCase{60, {46, 32, 19, 5, 0}, {1, 1, 1, 0, 0}},
                             // Beyond 50 ms: the schedule restarts from the clock and nothing is dropped.
                             SlowFrameCase{100, {0, 0, 0}, {0, 0, 0}}),
                         [](const ::testing::TestParamInfo<SlowFrameCase>& info) {
                             return "Slower" + std::to_string(info.param.extra) + "ms";
                         });

TEST(Pacing, LostTimeBeyondTheLimitIsNotMadeUp) {
    Pacer p(20000);
    for (int i = 0; i < 30; i++) p.frame(1);
    p.frame(101);
    // The frame after the restart waits its full period again.
    uint32_t start = p.clock.now;
    p.frame(1);
    EXPECT_GE(p.clock.now - start, 16u);
}

TEST(Pacing, ClockWrappingRestartsTheScheduleAtOnce) {
    Pacer p(5);
    schedule_tick = 0xFFFFFFF0u;  // the clock has wrapped past the schedule
    pace_phase = 2;
    PacedFrame f = p.frame(0);
    EXPECT_EQ(p.clock.now, 7u);  // only the 2 ms sleep
    EXPECT_EQ(schedule_tick, 7u + 16u);
    EXPECT_EQ(f.late, 0);

    // Running straight across the wrap never stalls and keeps the 50 ms cycle.
    Pacer q(0xFFFFFF00u);
    q.frame(1);
    for (int i = 0; i < 100; i++) {
        uint32_t start = q.clock.now;
        q.frame(1);
        uint32_t length = q.clock.now - start;
        ASSERT_GE(length, 3u);
        ASSERT_LE(length, 17u);
    }
}

TEST(ModeDispatch, UnknownModeOnlyResetsAndFlushesSounds) {
    GameMode saved = game_mode;
    game_mode = (GameMode)7;
    mode_enter_pending = 1;
    sound_request[3] = 1;
    late_frame = 0;
    run_mode_frame();
    EXPECT_EQ(sound_request[3], 0);
    EXPECT_EQ(mode_enter_pending, 1);  // no mode ran its entry step
    EXPECT_EQ(game_mode, (GameMode)7);
    game_mode = saved;
}

// The event drain counts the view key's presses: however many of them wait
// in one drain (switching the mode takes longer than a frame), an odd number
// switches once and an even number not at all. SDL's event queue is fed
// directly, on a video driver that opens nothing.
TEST(EventDrain, EachViewKeyPressSwitchesOnce) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    ASSERT_NE(SDL_SetVideoMode(64, 48, 32, SDL_SWSURFACE), nullptr) << SDL_GetError();
    struct Burst {
        int f11, alt_return, other;
        int switched;
    };
    const Burst bursts[] = {
        {1, 0, 0, 1}, {2, 0, 0, 0}, {50, 0, 0, 0}, {51, 0, 0, 1}, {1, 1, 0, 0}, {0, 3, 2, 1}, {0, 0, 4, 0},
    };
    for (const Burst& b : bursts) {
        SCOPED_TRACE(testing::Message() << b.f11 << " F11, " << b.alt_return << " Alt+Return, " << b.other << " x");
        auto push_key = [](SDLKey key, int mod) {
            SDL_Event e;
            memset(&e, 0, sizeof e);
            e.type = SDL_KEYDOWN;
            e.key.state = SDL_PRESSED;
            e.key.keysym.sym = key;
            e.key.keysym.mod = (SDLMod)mod;
            ASSERT_EQ(SDL_PushEvent(&e), 0);
        };
        for (int i = 0; i < b.f11; i++) push_key(SDLK_F11, 0);
        for (int i = 0; i < b.alt_return; i++) push_key(SDLK_RETURN, KMOD_LALT);
        for (int i = 0; i < b.other; i++) push_key(SDLK_x, 0);
        EXPECT_EQ(poll_events(), 0);
        EXPECT_EQ(view_key_seen, b.switched);
        EXPECT_EQ(pause_key_seen, 0);
    }
    SDL_Quit();
    unsetenv("SDL_VIDEODRIVER");
}
