// Stage flow verbs and stage start: gauge refills, combo end, hit-stop, the
// stage clock's frames, start entries and spawns, stage file names and tunes.
#include "data/stage_file.h"
#include "game/game.h"
#include "mode/fade.h"
#include "mode/mode_request.h"
#include "platform/input.h"
#include "platform/main_loop.h"
#include "platform/sound.h"
#include "platform/tune.h"
#include "stage/actors/enemy_pool.h"
#include "stage/camera.h"
#include "stage/collision.h"
#include "stage/flow.h"
#include "stage/player.h"

#include <gtest/gtest.h>

#include "actors_world.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(GaugeFromShot, RefillsUpToTheShotsLevelAndPowersAtFull) {
    struct {
        int kind, gauge, power, want_gauge, want_power;
        // clang-format off
    } cases[] = {
        {1, 0, 0, 1280, 0},     {2, 0, 0, 1920, 1}, {4, 0, 0, 0, 0},
        {0, 1500, 0, 1500, 0},  {2, 0, 2, 1920, 2}, {0, 0, 0, 640, 0},
        {1, 1920, 1, 1920, 1},
    };
    // clang-format on
    for (const auto& c : cases) {
        player.gauge = c.gauge;
        player.power_level = c.power;
        gauge_from_shot(c.kind);
        EXPECT_EQ(player.gauge, c.want_gauge) << c.kind << " " << c.gauge;
        EXPECT_EQ(player.power_level, c.want_power) << c.kind << " " << c.gauge;
    }
}

TEST(EndCombo, OnlyAChainOfTenShowsTheBanner) {
    player.combo_fade = 0;
    player.combo_shown = 0;
    player.combo = 9;
    end_combo();
    EXPECT_EQ(player.combo, 0);
    EXPECT_EQ(player.combo_fade, 0);
    player.combo = 10;
    end_combo();
    EXPECT_EQ(player.combo, 0);
    EXPECT_EQ(player.combo_shown, 10);
    EXPECT_EQ(player.combo_fade, 800);
    EXPECT_EQ(player.combo_slide, 320);
}

// A stage world in which the logic frame can run: a floor, the cat standing
// in control, empty pools.
const actors_world::WorldShape FLOW_FLOOR = {40, 15, 12, 1, 200.0, 182.0, 0, 200.0, 116.0, 1};

class Flow : public ::testing::Test {
  protected:
    void SetUp() override {
        actors_world::reset_world(FLOW_FLOOR);
        player.in_control = 1;
        time_left = 4000;
        fade_closing = 0;
        fade_value = 0;
        mode_enter_pending = 0;
        late_frame = 1;
    }
};

TEST_F(Flow, HitStopFreezesTheWorldButNotTheClockFlashOrFade) {
    request_hit_stop(3);
    request_hit_stop(2);
    EXPECT_EQ(hit_stop, 3);
    start_flash(0);
    fade_value = 100;
    const int bg = background_frame;
    for (int i = 0; i < 3; i++) {
        player.vx = 1.0;  // would move the cat if the world ran
        const double x = player.x;
        stage_logic();
        EXPECT_EQ(player.x, x) << i;
    }
    EXPECT_EQ(background_frame, bg);
    EXPECT_EQ(time_left, 3997);
    EXPECT_EQ(flash_alpha, 255 - 96);
    EXPECT_EQ(fade_value, 100 - 48);
    const double x = player.x;
    stage_logic();
    EXPECT_NE(player.x, x);  // the fourth frame simulates
    EXPECT_EQ(background_frame, bg + 1);
}

TEST_F(Flow, FlashFadesOutInEightFrames) {
    start_flash(1);
    EXPECT_EQ(flash_dark, 1);
    const int want[] = {223, 191, 159, 127, 95, 63, 31, 0, 0};
    for (int w : want) {
        stage_logic();
        EXPECT_EQ(flash_alpha, w);
    }
}

TEST_F(Flow, ClockBeepsAndTimeOut) {
    struct {
        int before;
        bool beep;
    } cases[] = {{1201, true}, {1200, false}, {601, true}, {541, true}, {542, false}, {1, true}, {61, true}};
    for (const auto& c : cases) {
        SetUp();
        time_left = c.before;
        clear_sound_requests();
        stage_logic();
        EXPECT_EQ(time_left, c.before - 1);
        EXPECT_EQ(sound_request[1] == 1, c.beep) << c.before;
    }
    // At 0 the hearts go; the death begins in the same frame and the clock stops.
    SetUp();
    time_left = 1;
    stage_logic();
    EXPECT_EQ(time_left, 0);
    EXPECT_EQ(player.dying, 1);
    stage_logic();
    EXPECT_EQ(time_left, 0);
    // Neither dying nor cleared: the clock stands still.
    SetUp();
    player.cleared = 1;
    stage_logic();
    EXPECT_EQ(time_left, 4000);
}

// Stage start reads data/stg_<difficulty><index> from the working directory.
class StageStart : public ::testing::Test {
  protected:
    std::string old_cwd, dir;
    void SetUp() override {
        char buf[4096];
        old_cwd = getcwd(buf, sizeof buf) ? buf : ".";
        char tmpl[] = "/tmp/kv-flow-XXXXXX";
        dir = mkdtemp(tmpl);
        ASSERT_EQ(chdir(dir.c_str()), 0);
        mkdir("data", 0755);
        late_frame = 1;
    }
    void TearDown() override {
        if (chdir(old_cwd.c_str()) != 0) ADD_FAILURE();
        std::error_code ec;
        if (std::filesystem::remove_all(dir, ec) == static_cast<std::uintmax_t>(-1)) ADD_FAILURE() << ec.message();
    }
    static void write(int diff, int index, const StageData& s) {
        char name[32];
        stage_file_name(name, (int)sizeof name, diff, index);
        ASSERT_EQ(save_stage(&s, name, 0), 0);
    }
    static StageData stage(int theme) {
        StageData s;
        std::memset(&s, 0, sizeof s);
        s.theme = theme;
        s.width = 30;
        s.height = 15;
        return s;
    }
    static void add(StageData& s, int type, int x, int y) {
        StageEntry& e = s.entries[s.entry_count++];
        e.type = (int16_t)type;
        e.x = (int16_t)x;
        e.y = (int16_t)y;
    }
};

TEST_F(StageStart, LaterStartEntryWinsAndOnlyTypesBelow160Spawn) {
    StageData s = stage(23);
    add(s, PLAYER_START, 100, 50);
    add(s, 161, 300, 60);
    add(s, PLAYER_START, 200, 80);
    write(1, 2, s);
    difficulty = 1;
    stage_index = 2;
    score = 1234;
    player.lives = 2;
    player.combo_shown = 7;
    start_stage();
    EXPECT_EQ(current_stage.theme, 23);  // data/stg_12 was read
    EXPECT_EQ(player.x, 136.0);
    EXPECT_EQ(player.y, 80.0);
    EXPECT_EQ(player.vx, 2.0);
    EXPECT_EQ(player.vy, -4.0);
    EXPECT_EQ(camera.x, 136.0);
    EXPECT_EQ(camera.y, 80.0);
    EXPECT_EQ(player.lives, 2);
    EXPECT_EQ(player.combo_shown, 7);
    EXPECT_EQ(player.hit_points, 3);
    EXPECT_EQ(stage_start_score, 1234);
    EXPECT_EQ(time_left, STAGE_TIME);
    EXPECT_EQ(background_kind, 3);
    EXPECT_EQ(fade_value, FADE_END);
    EXPECT_EQ(fade_closing, 0);
    EXPECT_EQ(fade_kind, FADE_BARS);
    for (const EnemySlot& e : enemies) EXPECT_LT(e.kind, 0);  // 161 spawns nothing
    EXPECT_STREQ(tune_change_path, "data/1.pttune");          // NORMAL stage 2
}

TEST_F(StageStart, WithoutAStartEntryTheCatRestsAtTheOrigin) {
    StageData s = stage(1);
    s.entry_count = 3;  // three entries of type 0 at (0, 0) would be walkers...
    s.entries[0].type = 200;
    s.entries[1].type = 170;
    s.entries[2].type = 300;
    write(0, 0, s);
    difficulty = 0;
    stage_index = 0;
    start_stage();
    EXPECT_EQ(player.x, 0.0);
    EXPECT_EQ(player.y, 0.0);
    EXPECT_EQ(player.vx, 0.0);
    EXPECT_EQ(player.vy, 0.0);
}

TEST(StageTunes, ByDifficultyAndStage) {
    EXPECT_EQ(stage_tune_number(DIFF_EASY, 1), 3);
    EXPECT_EQ(stage_tune_number(DIFF_HARD, 2), 7);
    EXPECT_EQ(stage_tune_number(DIFF_NORMAL, 0), 0);
    EXPECT_EQ(stage_tune_number(DIFF_HARD, 0), 3);
    EXPECT_EQ(stage_tune_number(DIFF_EASY, 2), 1);
}

TEST(Fade, StepsOf16BetweenTheEnds) {
    fade_closing = 0;
    fade_value = 40;
    update_fade();
    EXPECT_EQ(fade_value, 24);
    update_fade();
    update_fade();
    EXPECT_EQ(fade_value, 0);
    fade_closing = 1;
    fade_value = 310;
    update_fade();
    EXPECT_EQ(fade_value, 320);
    update_fade();
    EXPECT_EQ(fade_value, 320);
}

// The camera on the cat, kept 168 px from the map's sides (the right clamp
// last, so it wins on a map under 336 px wide) and 124 px above its bottom;
// there is no clamp at the top. That it follows the cat in every frame of a
// stage is seen through the simulator (Camera.FollowsTheCatEveryFrame).
TEST(CameraClamp, WideNarrowAndShortMaps) {
    struct {
        const char* what;
        int w, h;
        double px, py, cx, cy;
    } cases[] = {
        {"wide map, left end", 100, 15, 20, 100, 168, 100},
        {"wide map, right end", 100, 15, 1500, 100, 1432, 100},
        {"wide map, at the right edge", 100, 15, 1585, 150, 1432, 116},
        {"wide and tall map, free", 100, 30, 800, 150, 800, 150},
        {"narrow map, cat left", 20, 15, 20, 100, 152, 100},
        {"narrow map, cat right", 20, 15, 300, 100, 152, 100},
        {"short map, on the ground", 40, 15, 200, 200, 200, 116},
        {"short map, jumping", 40, 15, 200, 80, 200, 80},
        {"above the map", 40, 15, 200, -50, 200, -50},
    };
    for (const auto& c : cases) {
        current_stage.width = c.w;
        current_stage.height = c.h;
        player.x = c.px;
        player.y = c.py;
        update_camera();
        EXPECT_EQ(camera.x, c.cx) << c.what;
        EXPECT_EQ(camera.y, c.cy) << c.what;
    }
}

}  // namespace
