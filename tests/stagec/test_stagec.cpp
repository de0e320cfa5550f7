// stagec: a good map compiles to the record the game loads; every kind of bad
// map is refused with one line naming the file, the line and the fault.
#include "data/stage_file.h"
#include "stage/actors/kinds.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// What one compiler run left behind: its exit status, or -1 if the command did not exit normally,
// and everything it wrote to stderr.
struct Result {
    int status;
    std::string err;
};

class Stagec : public ::testing::Test {
  protected:
    std::string dir;
    void SetUp() override {
        char tmpl[] = "/tmp/kv_stagec_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
        EXPECT_FALSE(ec) << dir << ": " << ec.message();
    }

    Result run(const std::string& tmx) {
        const std::string in = dir + "/map.tmx", out = dir + "/stg", err = dir + "/err";
        // The stream is a temporary that closes at the end of this statement, so the whole map is
        // on disk before the command starts.
        std::ofstream(in) << tmx;
        // A stage file left by an earlier run would otherwise hide that this run wrote none, which
        // the bad-map test checks for.
        std::remove(out.c_str());
        const std::string cmd = std::string(KV_STAGEC) + " " + in + " " + out + " 2>" + err;
        const int rc = std::system(cmd.c_str());
        std::ifstream e(err);
        std::stringstream ss;
        ss << e.rdbuf();
        return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, ss.str()};
    }
};

// A map of w x h tiles: `csv` is the tile data, `objects` the object layer body.
std::string make_map(int w, int h, const std::string& csv, const std::string& objects,
                     const std::string& theme = "21") {
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    s += "<map version=\"1.10\" orientation=\"orthogonal\" renderorder=\"right-down\" width=\"" + std::to_string(w) +
         "\" height=\"" + std::to_string(h) + "\" tilewidth=\"16\" tileheight=\"16\" infinite=\"0\">\n";
    s += " <properties>\n  <property name=\"theme\" type=\"int\" value=\"" + theme + "\"/>\n </properties>\n";
    s += " <tileset firstgid=\"1\" source=\"tiles_map1.tsx\"/>\n";
    s += " <layer id=\"1\" name=\"tiles\" width=\"" + std::to_string(w) + "\" height=\"" + std::to_string(h) +
         "\">\n  <data encoding=\"csv\">\n" + csv + "\n</data>\n </layer>\n";
    s += " <objectgroup id=\"2\" name=\"entries\">\n" + objects + " </objectgroup>\n</map>\n";
    return s;
}

// Every point carries id 1, so maps with several objects repeat the id. The text must stay three
// lines long, since expected error lines are counted from it.
std::string point(const std::string& cls, int x, int y) {
    return "  <object id=\"1\" class=\"" + cls + "\" x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) +
           "\">\n   <point/>\n  </object>\n";
}

// A comma follows every id but the very last, also at the end of a row: 2 x 2 of gid 0 gives
// "0,0," then "0,0". The closing newline adds a blank line before </data>, which moves the objects
// down by one.
std::string filled_csv(int w, int h, int gid) {
    std::string s;
    for (int r = 0; r < h; r++) {
        for (int c = 0; c < w; c++) {
            s += std::to_string(gid);
            if (r != h - 1 || c != w - 1) s += ',';
        }
        s += '\n';
    }
    return s;
}

TEST_F(Stagec, GoodMapCompilesToTheRecordTheGameLoads) {
    // 3 x 2: gid 1 is value 0 (cell 0, empty), gid 0 empty too, gid 129 the solid value 128, 256 the last cell.
    const std::string csv = "0,1,129,\n256,225,97";
    // The lift names its entry with `type` where the points use `class`, so both spellings are
    // covered.
    const std::string objects = point("walker", 40, 24) + point("player_start", 24, 8) +
                                "  <object id=\"3\" type=\"lift\" x=\"10.4\" y=\"20\" width=\"64\" height=\"16\"/>\n";
    const Result r = run(make_map(3, 2, csv, objects));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");

    static StageData s;
    ASSERT_EQ(load_stage(&s, (dir + "/stg").c_str(), 0), 0);
    // Opened at the end, so tellg gives the length: even this 3 x 2 map fills a record of the full
    // fixed size.
    std::ifstream f(dir + "/stg", std::ios::binary | std::ios::ate);
    EXPECT_EQ((long)f.tellg(), (long)STAGE_FILE_SIZE);
    EXPECT_EQ(s.theme, 21);
    EXPECT_EQ(s.width, 3);
    EXPECT_EQ(s.height, 2);
    const int want[6] = {0, 0, 128, 255, 224, 96};
    for (int i = 0; i < 6; i++) EXPECT_EQ(s.tiles[i], want[i]) << "tile " << i;
    EXPECT_EQ(s.tiles[6], 0);
    // The walker's type is 0, the same as an unused entry's, so only the count tells the two
    // apart.
    ASSERT_EQ(s.entry_count, 3);
    // File order is kept; a rectangle's centre is its spot (10.4 + 32 rounds to 42).
    EXPECT_EQ(s.entries[0].type, 0);
    EXPECT_EQ(s.entries[0].x, 40);
    EXPECT_EQ(s.entries[0].y, 24);
    EXPECT_EQ(s.entries[1].type, PLAYER_START);
    EXPECT_EQ(s.entries[2].type, 32);
    EXPECT_EQ(s.entries[2].x, 42);
    EXPECT_EQ(s.entries[2].y, 28);
    EXPECT_EQ(s.entries[3].type, 0);  // unused entries stay zero
    EXPECT_EQ(s.entries[3].x, 0);
}

// Every kind a stage source can name compiles to its kind, by the name in its
// row of the kind table; and sketch2tmx draws each kind that has a sketch
// character with it, for the same compile.
TEST_F(Stagec, EveryNamedKindCompilesByItsNameAndSketchCharacter) {
    std::string objects = point("player_start", 8, 8), sketch_row = "P", want;
    int named = 0;
    for (int i = 0; i < kind_count; i++) {
        const KindRow& k = kind_table[i];
        if (!k.name) continue;
        objects += point(k.name, 24 + 16 * named++, 8);
        if (k.sketch) sketch_row += std::string(1, '.') + k.sketch;
    }
    ASSERT_GT(named, 0);
    const Result r = run(make_map(named + 2, 1, filled_csv(named + 2, 1, 0), objects));
    ASSERT_EQ(r.status, 0) << r.err;
    static StageData s;
    ASSERT_EQ(load_stage(&s, (dir + "/stg").c_str(), 0), 0);
    ASSERT_EQ(s.entry_count, named + 1);
    for (int i = 0, e = 1; i < kind_count; i++) {
        if (!kind_table[i].name) continue;
        EXPECT_EQ(s.entries[e++].type, kind_table[i].kind) << kind_table[i].name;
    }

    // The sketch: each character on its own tile over a floor, turned into a map and compiled.
    const std::string floor(sketch_row.size(), '#');
    std::ofstream(dir + "/map.sketch") << "theme 21\nmap\n" << sketch_row << "\n" << floor << "\n";
    const std::string cmd = std::string("python3 ") + KV_SKETCH2TMX + " --stagec " + KV_STAGEC + " " + dir +
                            "/map.sketch " + dir + "/sketch.tmx && " + KV_STAGEC + " " + dir + "/sketch.tmx " + dir +
                            "/sketch.stg";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    ASSERT_EQ(load_stage(&s, (dir + "/sketch.stg").c_str(), 0), 0);
    int e = 1;
    for (int i = 0; i < kind_count; i++) {
        if (!kind_table[i].name || !kind_table[i].sketch) continue;
        ASSERT_LT(e, s.entry_count);
        EXPECT_EQ(s.entries[e++].type, kind_table[i].kind) << kind_table[i].sketch;
    }
    EXPECT_EQ(s.entries[0].type, PLAYER_START);
    EXPECT_EQ(e, s.entry_count);
}

TEST_F(Stagec, MapsAtTheCapacitiesCompile) {
    std::string objects = point("player_start", 8, 8);
    // Starts at 1 because the player start already takes entry 0. Entry i then lies at x = 16 + i,
    // so the last one, 255, is expected at 271.
    for (int i = 1; i < MAX_STAGE_ENTRIES; i++) objects += point("hazard", 16 + i, 8);
    // 128 x 64 is 8192 tiles, exactly the capacity; the bad-map test goes one row over.
    const Result r = run(make_map(128, 64, filled_csv(128, 64, 0), objects));
    ASSERT_EQ(r.status, 0) << r.err;
    static StageData s;
    ASSERT_EQ(load_stage(&s, (dir + "/stg").c_str(), 0), 0);
    EXPECT_EQ(s.entry_count, MAX_STAGE_ENTRIES);
    EXPECT_EQ(s.entries[255].x, 16 + 255);
}

struct BadCase {
    const char* what;
    std::string tmx;
    const char* message;  // expected after "map.tmx:LINE: "
    // Counted from 1. Faults of the map as a whole, such as a missing player start, are expected
    // at the <map> line.
    int line;
};

// Two of the tile values sit just past a limit: with firstgid 1, gid 257 would be value 256, one
// more than the last cell, 255; 2147483650 is 2^31 + 2, gid 2 with the flip bit set.
TEST_F(Stagec, BadMapsAreRefusedWithOneLineNamingFileLineAndFault) {
    const std::string start = point("player_start", 8, 8);
    std::string too_many = start;
    for (int i = 0; i < MAX_STAGE_ENTRIES; i++) too_many += point("hazard", 20, 8);
    // Line numbers: <data> is line 8, its CSV starts on line 9, and with one CSV line the first
    // object is on line 13 (a point object takes three lines).
    // clang-format off
    const BadCase cases[] = {
        {"too many tiles", make_map(128, 65, filled_csv(128, 65, 0), start),
         "map of 128 x 65 = 8320 tiles exceeds the capacity of 8192", 2},
        {"too many entries", make_map(2, 1, "0,0", too_many), "more than 256 entries", 13 + 3 * 256},
        {"no player start", make_map(2, 1, "0,0", point("walker", 8, 8)), "no player_start entry", 2},
        {"two player starts", make_map(2, 1, "0,0", start + start), "a second player_start", 16},
        {"unknown entry type", make_map(2, 1, "0,0", start + point("dragon", 8, 8)), "unknown entry type 'dragon'",
         16},
        {"object without a type", make_map(2, 1, "0,0", start + "  <object id=\"9\" x=\"1\" y=\"1\"/>\n"),
         "object without a class or type naming its entry", 16},
        {"tile beyond the sheet", make_map(2, 2, "1,2,\n3,257", start),
         "tile id 257 at column 1, row 1 is outside the tile set (ids 1..256)", 10},
        {"flipped tile", make_map(2, 1, "0,2147483650", start),
         "tile at column 1, row 0 is flipped or rotated; the game draws tiles as they are", 9},
        {"short tile data", make_map(2, 2, "0,0,0", start), "tile data has 3 ids, the map needs 4", 8},
        {"long tile data", make_map(1, 1, "0,0", start), "more tile ids than width x height", 9},
        {"theme out of range", make_map(2, 1, "0,0", start, "40"),
         "theme 40 outside 0..39 (tile set theme / 20, background theme % 20)", 4},
        {"broken XML", "<map width=\"2\"\n<layer>", "not well-formed XML: XML_ERROR_PARSING_ELEMENT", 1},
    };
    // clang-format on
    for (const BadCase& c : cases) {
        const Result r = run(c.tmx);
        EXPECT_EQ(r.status, 1) << c.what;
        // The whole of stderr is compared, so a second message or a missing newline fails the case
        // too.
        const std::string want = dir + "/map.tmx:" + std::to_string(c.line) + ": " + c.message + "\n";
        EXPECT_EQ(r.err, want) << c.what;
        EXPECT_EQ(access((dir + "/stg").c_str(), F_OK), -1) << c.what << ": no stage file is written";
    }
}

}  // namespace
