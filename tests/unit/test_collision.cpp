// move_and_collide and tile_at on one small test map: ground, a one-way
// platform, a wall and a lone block, plus solid boxes (lifts, springs).
#include "data/stage_file.h"
#include "stage/collision.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <ostream>
#include <string>

namespace {

// 20 x 15 tiles (320 x 240 px):
//   rows 10..14 solid ground (y 160 and below),
//   row 6, columns 2..5: one-way platform (y 96..112, x 32..96),
//   column 12, rows 7..9: a wall (x 192..208, y 112..160),
//   column 16, row 4: a lone block (x 256..272, y 64..80).
void build_map() {
    // The stage is a global shared by the tests, so tiles and sizes left by an earlier one are
    // wiped first.
    std::memset(&current_stage, 0, sizeof current_stage);
    current_stage.width = 20;
    current_stage.height = 15;
    // Tiles are stored row by row, so (3, 14) lands at 14 * 20 + 3 = 283. The factor 20 has to
    // match the width set above.
    auto set = [](int c, int r, int v) { current_stage.tiles[r * 20 + c] = (uint16_t)v; };
    for (int r = 10; r < 15; r++)
        for (int c = 0; c < 20; c++) set(c, r, 128);
    for (int c = 2; c <= 5; c++) set(c, 6, 100);
    for (int r = 7; r <= 9; r++) set(12, r, 130);
    set(16, 4, 140);
    set(3, 14, 231);  // bottom row value that repeats below the map
    // The box list is global as well, and a lift left from another case would catch this case's
    // body.
    clear_solid_boxes();
}

// A solid box after and before its own move. Positions are centres: a lift at y 50 with height 16
// has its top at 42, where a body 20 high rests at y 32.
struct Box {
    double x, y, prev_x, prev_y, w, h;
    // BOX_REPEL bits, which add up: 3 and 6 together throw the body back at 9.
    int push;
};

// One move and its expected outcome. The rows below are filled by position, so a new field has to
// be added to them in the same place.
struct Case {
    const char* name;
    // body after its move; size 14 x 20 unless stated
    double x, y, prev_x, prev_y, vx, vy;
    unsigned flags;
    int nboxes;
    Box boxes[2];
    // expected
    double ex, ey, evx, evy;
    // The blocked direction: 1 for right or down, -1 for left or up, 0 for no hit.
    int ehx, ehy;
    int econtact0;  // touch bits expected on the first box
};

// What a failure names: the case and the body's move.
void PrintTo(const Case& c, std::ostream* os) {
    *os << '"' << c.name << "\": at (" << c.x << ", " << c.y << ") from (" << c.prev_x << ", " << c.prev_y << "), v ("
        << c.vx << ", " << c.vy << "), flags " << c.flags << ", " << c.nboxes << " boxes";
}

// Leaves out COLLIDE_MAP_EDGES, which the two edge cases add for themselves.
const unsigned ALL = COLLIDE_SOLID_BOXES | COLLIDE_ONE_WAY;

// clang-format off
const Case cases[] = {
    {"lands on ground at 6 px/frame", 50, 151, 50, 145, 0, 6, ALL, 0, {}, 50, 150, 0, 0, 0, 1, 0},
    {"standing still is put back each frame", 50, 150.1, 50, 150, 0, 0.1, ALL, 0, {}, 50, 150, 0, 0, 0, 1, 0},
    {"stands on a one-way platform", 50, 86.1, 50, 86, 0, 0.1, ALL, 0, {}, 50, 86, 0, 0, 0, 1, 0},
    {"rises through a one-way platform", 50, 107, 50, 110, 0, -3, ALL, 0, {}, 50, 107, 0, -3, 0, 0, 0},
    {"already below a platform top falls through", 50, 90.5, 50, 90, 0, 0.5, ALL, 0, {}, 50, 90.5, 0, 0.5, 0, 0, 0},
    {"one-way tiles are empty without the flag", 50, 86.1, 50, 86, 0, 0.1, COLLIDE_SOLID_BOXES, 0, {}, 50, 86.1, 0,
     0.1, 0, 0, 0},
    {"right edge at a wall column is put back", 186, 140, 185, 140, 1, 0, ALL, 0, {}, 185, 140, 0, 0, 1, 0, 0},
    {"moving left into a wall", 214, 140, 215, 140, -1, 0, ALL, 0, {}, 215, 140, 0, 0, -1, 0, 0},
    {"corner pixel does not block", 249.5, 54.5, 248.5, 54.5, 1, 0, ALL, 0, {}, 249.5, 54.5, 1, 0, 0, 0, 0},
    {"bumps its head on the lone block", 264, 89.5, 264, 91.5, 0, -2, ALL, 0, {}, 264, 90, 0, 0, 0, -1, 0},
    {"left map edge", 3, 30, 4, 30, -1, 0, ALL | COLLIDE_MAP_EDGES, 0, {}, 15, 30, 0, 0, -1, 0, 0},
    {"right map edge", 320, 30, 319, 30, 1, 0, ALL | COLLIDE_MAP_EDGES, 0, {}, 305, 30, 0, 0, 1, 0, 0},
    {"no edges without the flag", 3, 30, 4, 30, -1, 0, ALL, 0, {}, 3, 30, -1, 0, 0, 0, 0},
    {"centre column solid while moving vertically", 200, 121, 200, 120, 0, 1, ALL, 0, {}, 200, 118, 0, 0, 0, 1, 0},
    // Boxes: 32 x 16 lifts unless stated.
    {"lands on a rising lift and rides it", 100, 32.5, 100, 31, 0, 1.5, ALL, 1, {{100, 50, 100, 51.5, 32, 16, 0}},
     100, 32, 0, -1.5, 0, 1, TOUCHED_VERTICAL},
    {"a lift sliding sideways does not carry", 100.5, 32.1, 100, 32, 0.5, 0.1, ALL, 1,
     {{100, 50, 98, 50, 32, 16, 0}}, 100.5, 32, 0.5, 0, 0, 1, TOUCHED_VERTICAL},
    {"spring repel 3 + 6 throws up at 9", 100, 32.5, 100, 31, 0, 1.5, ALL, 1,
     {{100, 50, 100, 50, 32, 16, BOX_REPEL_Y3 | BOX_REPEL_Y6}}, 100, 32, 0, -9, 0, 1, TOUCHED_VERTICAL},
    {"side repel 3 + 6 throws back at 9", 80, 50, 79, 50, 1, 0, ALL, 1,
     {{100, 50, 100, 50, 32, 16, BOX_REPEL_X3 | BOX_REPEL_X6}}, 77, 50, -9, 0, 1, 0, TOUCHED_SIDE},
    {"two boxes: the later places, the faster moves", 100, 32.5, 100, 31, 0, 1.5, ALL, 2,
     {{100, 50, 100, 52, 32, 16, 0}, {100, 51, 100, 51.5, 32, 20, 0}}, 100, 31, 0, -2, 0, 1, TOUCHED_VERTICAL},
    {"side touch without relative motion goes to the box centre", 80, 50, 78, 50, 2, 0, ALL, 1,
     {{100, 50, 98, 50, 32, 16, 0}}, 100, 50, 2, 0, 0, 0, TOUCHED_SIDE | TOUCHED_VERTICAL},
    {"boxes are ignored without the flag", 100, 32.5, 100, 31, 0, 1.5, COLLIDE_ONE_WAY, 1,
     {{100, 50, 100, 51.5, 32, 16, 0}}, 100, 32.5, 0, 1.5, 0, 0, 0},
};
// clang-format on

class MoveAndCollide : public ::testing::TestWithParam<Case> {};

TEST_P(MoveAndCollide, Resolves) {
    const Case& c = GetParam();
    build_map();
    // The registered boxes point at these, and the touch bits arrive through the pointers during
    // the move, so the array has to outlive the call.
    int contact[2] = {0, 0};
    for (int i = 0; i < c.nboxes; i++) {
        const Box& b = c.boxes[i];
        // The box's own motion is passed as the difference of its positions. A lift going from
        // 51.5 to 50 moves by -1.5, and the body landing on it takes over that vy. Order matters
        // with two boxes: tops at 42 and then 41 put the body at 31, while its vy of -2 comes from
        // the first, faster box.
        register_solid_box(b.x, b.y, b.x - b.prev_x, b.y - b.prev_y, b.prev_x, b.prev_y, b.w, b.h, b.push, &contact[i]);
    }
    double x = c.x, y = c.y, vx = c.vx, vy = c.vy;
    int hit_x = 0, hit_y = 0;
    // The body has already moved; the call corrects position and speed in place. With map edges
    // on, a body 14 wide is held 15 px inside, at 15 on the left and 320 - 15 = 305 on the right.
    move_and_collide(x, y, 14, 20, c.prev_x, c.prev_y, hit_x, hit_y, vx, vy, c.flags);
    EXPECT_DOUBLE_EQ(x, c.ex);
    EXPECT_DOUBLE_EQ(y, c.ey);
    EXPECT_DOUBLE_EQ(vx, c.evx);
    EXPECT_DOUBLE_EQ(vy, c.evy);
    EXPECT_EQ(hit_x, c.ehx);
    EXPECT_EQ(hit_y, c.ehy);
    EXPECT_EQ(contact[0], c.econtact0);
}

INSTANTIATE_TEST_SUITE_P(Cases, MoveAndCollide, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             // GoogleTest accepts only letters, digits and underscores here and
                             // needs the names to be unique, so two case names must not differ in
                             // punctuation alone.
                             std::string s;
                             // The cast matters because isalnum is undefined for negative char
                             // values.
                             for (const char* p = info.param.name; *p; p++)
                                 s += (std::isalnum((unsigned char)*p) ? *p : '_');
                             return s;
                         });

TEST(MoveAndCollideFall, AnySpeedUpToSixEndsOnTheTileTop) {
    build_map();
    // Counting whole tenths keeps rounding errors from piling up over the 60 speeds from 0.1 to
    // 6.0.
    for (int tenths = 1; tenths <= 60; tenths++) {
        const double vy0 = tenths / 10.0;
        // bottom edge 159.95 before the move, so every speed crosses y 160
        double x = 50, y = 149.95 + vy0, vx = 0, vy = vy0;
        int hx = 0, hy = 0;
        move_and_collide(x, y, 14, 20, 50, 149.95, hx, hy, vx, vy, ALL);
        // Half the height is 10, so y + 10 is the bottom edge. It reaches 160.05 at the slowest
        // speed and 165.95 at the fastest, and both must return to 160.
        EXPECT_DOUBLE_EQ(y + 10, 160.0) << "vy " << vy0;
        EXPECT_EQ(vy, 0.0);
        EXPECT_EQ(hy, 1);
    }
}

TEST(TileAt, OpenLeftAboveRightClosedBelow) {
    build_map();
    EXPECT_EQ(tile_at(-0.5, 40), 0);
    EXPECT_EQ(tile_at(40, -0.01), 0);
    // Column 20 is past the right edge. Without a check, index 10 * 20 + 20 would read the first
    // tile of row 11, which is solid ground.
    EXPECT_EQ(tile_at(320, 170), 0);
    EXPECT_EQ(tile_at(319.9, 170), 128);
    EXPECT_EQ(tile_at(40, 100), 100);
    // y 740 falls in row 46, which is held to row 14, and column 3 has its marker 231 there.
    EXPECT_EQ(tile_at(50, 16 * 15 + 500), tile_at(50, 16 * 15 - 1));
    // A double this large has no int value, so the row must be limited before it is converted.
    EXPECT_EQ(tile_at(50, 1e300), 231);  // far below still reads the bottom row
}

TEST(TileAt, UnusableMapReadsEmpty) {
    build_map();
    current_stage.width = 0;
    EXPECT_EQ(tile_at(10, 10), 0);
    current_stage.width = 200;
    current_stage.height = 200;  // 40000 tiles: more than the record holds
    EXPECT_EQ(tile_at(3000, 3000), 0);
    current_stage.width = -5;
    EXPECT_EQ(tile_at(10, 10), 0);
}

TEST(SolidBoxes, ClearEmptiesAndTheListStopsAtItsCapacity) {
    clear_solid_boxes();
    // x carries the index, so the check on the last slot shows that the five surplus boxes were
    // dropped and did not overwrite it.
    for (int i = 0; i < MAX_SOLID_BOXES + 5; i++) register_solid_box(i, 0, 0, 0, i, 0, 16, 16, 0, nullptr);
    EXPECT_EQ(solid_box_count, MAX_SOLID_BOXES);
    EXPECT_EQ(solid_boxes[MAX_SOLID_BOXES - 1].x, MAX_SOLID_BOXES - 1);
    clear_solid_boxes();
    EXPECT_EQ(solid_box_count, 0);
}

}  // namespace
