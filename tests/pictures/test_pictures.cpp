// Picture tests: stage scenes and HUD states rendered by the simulator with
// the game's own drawing code and art, compared pixel for pixel with the
// reviewed references in ref/. A mismatch leaves the new picture in out/.
#include "scenario.h"

#include <gtest/gtest.h>

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using scenario::SimRun;
using scenario::Stage;
using scenario::WorkDir;

namespace {

bool read_png(const std::string& path, std::vector<unsigned char>& rgba, int& w, int& h) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGBA;
    rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) return false;
    w = (int)image.width;
    h = (int)image.height;
    return true;
}

bool copy_file(const std::string& from, const std::string& to) {
    FILE* in = std::fopen(from.c_str(), "rb");
    if (!in) return false;
    FILE* out = std::fopen(to.c_str(), "wb");
    if (!out) {
        std::fclose(in);
        return false;
    }
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, in)) > 0) std::fwrite(buf, 1, n, out);
    std::fclose(in);
    return std::fclose(out) == 0;
}

// The game's images and tunes from the build's data directory; the stage
// files are the scene's own.
void link_game_data(const WorkDir& dir) {
    DIR* d = opendir(KV_DATA_DIR);
    ASSERT_NE(d, nullptr) << KV_DATA_DIR;
    int images = 0;
    while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name.rfind("img_", 0) == 0 || name.find(".pttune") != std::string::npos) {
            images += name.rfind("img_", 0) == 0;
            const std::string from = std::string(KV_DATA_DIR) + "/" + name;
            ASSERT_EQ(symlink(from.c_str(), (dir.path + "/data/" + name).c_str()), 0) << name;
        }
    }
    closedir(d);
    ASSERT_EQ(images, 11) << "build the data target first";
}

// What a scene's own checks read besides the reference comparison.
struct Rendered {
    std::vector<unsigned char> rgba;  // the picture, 320 x 240
    int view_x = 0, view_y = 0;       // the view origin of the pictured frame
};

// Renders `frame` of a run and compares it with ref/<name>.png; `rendered`, if
// given, receives the picture and its view origin.
void check_picture(const std::string& name, const WorkDir& dir, const std::string& args, const std::string& script,
                   long frame, Rendered* rendered = nullptr) {
    link_game_data(dir);
    mkdir((dir.path + "/png").c_str(), 0755);
    char frame_file[32];
    std::snprintf(frame_file, sizeof frame_file, "/png/%06ld.png", frame);
    SimRun r = scenario::run_sim(
        dir, args + " --frames " + std::to_string(frame + 1) + " --png png --png-frames " + std::to_string(frame),
        script);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::string got = dir.path + frame_file;
    const std::string ref = std::string(KV_PICTURE_REF_DIR) + "/" + name + ".png";
    if (std::getenv("KV_UPDATE_PICTURES")) {
        ASSERT_TRUE(copy_file(got, ref)) << ref;
        return;
    }
    std::vector<unsigned char> a, b;
    int aw = 0, ah = 0, bw = 0, bh = 0;
    ASSERT_TRUE(read_png(got, a, aw, ah)) << got;
    ASSERT_TRUE(read_png(ref, b, bw, bh)) << "no reference " << ref;
    if (rendered) {
        ASSERT_GT((long)r.frames.size(), frame);
        const scenario::Json& cam = r.frames[frame]["cam"];
        rendered->rgba = a;
        rendered->view_x = (int)(cam[0].d() - 160);
        rendered->view_y = (int)(cam[1].d() - 120);
    }
    ASSERT_EQ(aw, bw);
    ASSERT_EQ(ah, bh);
    long differ = 0;
    for (size_t i = 0; i < a.size(); i += 4)
        if (std::memcmp(&a[i], &b[i], 4) != 0) differ++;
    if (differ) {
        mkdir(KV_PICTURE_OUT_DIR, 0755);
        copy_file(got, std::string(KV_PICTURE_OUT_DIR) + "/" + name + ".png");
    }
    EXPECT_EQ(differ, 0) << name << ": " << differ << " pixels differ; new picture in " << KV_PICTURE_OUT_DIR;
}

// A meadow (theme 1: sky with clouds, tile set 0) with a floor, a one-way
// ledge, breakable blocks and ten bobbers stacked in front of the cat's rest
// spot, so that one shot defeats them all.
Stage meadow() {
    Stage s(40, 15, 1);
    for (int c = 0; c < 40; c++)
        for (int r = 10; r < 15; r++) s.tile(c, r, 128 + c % 4);
    s.fill(22, 6, 26, 6, 100);
    s.tile(30, 9, 224);
    s.tile(31, 9, 225);
    s.start(100, 150);
    for (int i = 0; i < 10; i++) s.entry(5, 258, 146);
    return s;
}

const char* SHOOT_TWICE = "110 S\n111 -\n150 S\n151 -\n";

// Score, clock, three hearts, the gauge after a defeat, lives, NORMAL, the
// defeat sparks and the combo digits.
TEST(Pictures, StageSceneWithADefeatAndTheHud) {
    WorkDir dir;
    dir.write_stage(meadow(), 1, 0);
    check_picture("stage_normal", dir, "--start stage --difficulty 1", SHOOT_TWICE, 118);
}

// The combo banner: the second shot defeats nothing and ends the chain of 10.
TEST(Pictures, ComboBanner) {
    WorkDir dir;
    dir.write_stage(meadow(), 0, 0);
    check_picture("combo_banner", dir, "--start stage --difficulty 0", SHOOT_TWICE, 262);
}

// Night (theme 3: dark sky, bands, strip) on HARD with no lives left: the cat
// runs into a pit and "GAME OVER" shows over the tumble.
TEST(Pictures, GameOver) {
    WorkDir dir;
    Stage s(40, 15, 3);
    s.fill(0, 10, 15, 14, 129);
    s.start(100, 150);
    dir.write_stage(s, 2, 0);
    check_picture("game_over_hard", dir, "--start stage --difficulty 2 --lives 0", "110 R\n", 240);
}

// Tile set 1 over the half-speed tiled background (theme 22), in the ninth
// frame of the opening bars (value 176: bars 80.5 px high at alpha 176).
TEST(Pictures, TileSetOneAndTheOpeningBars) {
    WorkDir dir;
    Stage s(30, 15, 22);
    for (int c = 0; c < 30; c++) {
        s.tile(c, 10, 128 + c % 8);
        s.fill(c, 11, c, 14, 144 + c % 8);
    }
    s.fill(8, 6, 12, 6, 96 + 3);
    s.tile(16, 9, 224);
    s.start(100, 150);
    dir.write_stage(s, 0, 0);
    check_picture("tileset1_bars", dir, "--start stage", "", 8);
}

}  // namespace

namespace {

// Every other background kind behind a small room, after 40 frames of drift
// with the camera off the map's centre (kind 7's columns move with it).
// Kind 9 has no look: the cleared screen shows behind the tiles.
class BackgroundKinds : public ::testing::TestWithParam<int> {};

TEST_P(BackgroundKinds, Look) {
    const int kind = GetParam();
    WorkDir dir;
    Stage s(40, 20, kind);
    s.fill(0, 17, 39, 19, 128 + 5);
    s.start(300, 262);
    dir.write_stage(s, 0, 0);
    check_picture("background_" + std::to_string(kind), dir, "--start stage", "", 40);
}

INSTANTIATE_TEST_SUITE_P(Pictures, BackgroundKinds, ::testing::Values(0, 4, 5, 6, 7, 9, 10),
                         [](const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param); });

}  // namespace

namespace {

// Actors and effects. Three scenes show every actor kind between them; each
// lists where its actors stand at the pictured frame.

// Flat ground (its top at y 160), 40 tiles wide, under the background `theme`.
Stage actor_field(int theme) {
    Stage s(40, 15, theme);
    for (int c = 0; c < 40; c++)
        for (int r = 10; r < 15; r++) s.tile(c, r, 128 + c % 4);
    s.start(60, 150);
    return s;
}

// The entry hop takes the goal item on the way, so the cat sits in the
// rising exit ride and nothing can hurt it. Around it, at frame 134: the
// walkers on the ground (tall walker on the right, shelled and bare on the
// left), both springs, the hazard, the hopper, the four treasures on a
// one-way ledge, the bobbers, the summoner placed directly (the chaser it
// sent at its step 120 is still behind its head), and a chaser placed on the
// right that came to rest under the ledge.
TEST(Pictures, ActorsOnTheGroundAndTheExitRide) {
    WorkDir dir;
    Stage s = actor_field(1);
    s.fill(14, 6, 19, 6, 100);
    // clang-format off
    const int entries[][3] = {
        {0, 330, 152},  {1, 76, 152},   {2, 118, 152},  {10, 222, 154}, {11, 262, 154}, {35, 300, 150},
        {33, 286, 120}, {48, 264, 80},  {49, 280, 80},  {50, 296, 80},  {51, 312, 80},  {16, 200, 80},
        {5, 60, 60},    {6, 30, 110},   {37, 130, 30},  {34, 330, 140},
    };
    // clang-format on
    for (const auto& e : entries) s.entry(e[0], e[1], e[2]);
    dir.write_stage(s, 0, 0);
    check_picture("actors_ground_and_ride", dir, "--start stage", "", 134);
}

// The boss's first volley: at frame 254 the boss hangs above the cat with
// its fan of five bullets slowing down; the cat stands on the lift; the two
// hard blocks and the bonus block stand on the ground with the goal item
// bouncing on top of one (pink theme 4).
TEST(Pictures, BossVolleyOverTheLiftBlocksAndGoal) {
    WorkDir dir;
    Stage s = actor_field(4);
    const int entries[][3] = {
        {12, 226, 136}, {13, 274, 136}, {14, 322, 136}, {16, 274, 100}, {32, 100, 100}, {36, 280, 40},
    };
    for (const auto& e : entries) s.entry(e[0], e[1], e[2]);
    dir.write_stage(s, 0, 0);
    check_picture("actors_boss_volley", dir, "--start stage", "", 254);
}

// A chain into fever and a blast: a small shot defeats a bobber, a medium one
// the second bobber (pop-up 2), a large one a shelled walker, which starts
// fever (pop-up 3) and its rain of flyers above and below the view. At frame
// 280 the cat starts a blast: at frame 294 its ring of sparks is breaking the
// breakable floor and the blocks above (debris and dust), has shed the shell of
// the shelled walker behind the cat (the shell tumbles away, the bare walker
// dies) and is defeating flyers with chain pop-ups.
TEST(Pictures, FeverAndABlastWithPopupsDustAndDebris) {
    WorkDir dir;
    Stage s = actor_field(1);
    s.fill(5, 10, 8, 10, 230);
    s.fill(14, 6, 16, 6, 232);
    const int entries[][3] = {{5, 205, 150}, {5, 272, 150}, {1, 360, 152}, {1, 175, 152}};
    for (const auto& e : entries) s.entry(e[0], e[1], e[2]);
    dir.write_stage(s, 0, 0);
    check_picture("actors_fever_blast", dir, "--start stage",
                  "110 S\n111 -\n140 S\n141 -\n170 S\n171 -\n280 DS\n281 -\n", 294);
}

}  // namespace

namespace {

// Maps under 21 columns: the camera's right clamp puts the view origin left
// of the map at 16 x width - 328 (never a whole tile), and the screen left of
// column 0 shows that column repeated, with no strip of the background at
// x 0..7. Column 0 is a wall of one tile over the cleared screen (kind 9), so
// each of the screen's first 8 pixels must match the pixel one tile to its
// right, in every map row between the HUD's texts. The short map of the
// second case leaves the cleared screen above row 0 (nothing is drawn there)
// and repeats its bottom row below.
struct NarrowMap {
    int width, height;
};

class NarrowMaps : public ::testing::TestWithParam<NarrowMap> {};

TEST_P(NarrowMaps, RepeatTheEdgeColumnToTheLeftEdge) {
    const NarrowMap m = GetParam();
    WorkDir dir;
    Stage s(m.width, m.height, 9);
    s.fill(0, 0, 0, m.height - 1, 133);
    s.fill(1, m.height - 3, m.width - 1, m.height - 1, 128 + 2);
    s.start(16 * m.width - 100, 16 * m.height - 60);
    dir.write_stage(s, 0, 0);
    Rendered got;
    check_picture("narrow_" + std::to_string(m.width) + "x" + std::to_string(m.height), dir, "--start stage", "", 60,
                  &got);
    ASSERT_EQ(got.rgba.size(), (size_t)320 * 240 * 4);
    EXPECT_EQ(got.view_x, 16 * m.width - 328);
    long differ = 0, lit = 0;
    for (int y = -got.view_y > 30 ? -got.view_y : 30; y < 208; y++)
        for (int x = 0; x < 8; x++) {
            const unsigned char* edge = &got.rgba[(y * 320 + x) * 4];
            const unsigned char* tile = &got.rgba[(y * 320 + x + 16) * 4];
            differ += std::memcmp(edge, tile, 4) != 0;
            lit += tile[0] + tile[1] + tile[2] != 0;
        }
    EXPECT_GT(lit, 100) << "the wall tile shows nothing one tile to the right of the edge";
    EXPECT_EQ(differ, 0) << "pixels of x 0..7 that do not repeat column 0";
}

INSTANTIATE_TEST_SUITE_P(Pictures, NarrowMaps, ::testing::Values(NarrowMap{20, 15}, NarrowMap{12, 12}),
                         [](const ::testing::TestParamInfo<NarrowMap>& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
