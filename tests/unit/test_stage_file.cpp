// Stage files: the text form's tokenizer and state machine, the binary round
// trip, failure paths, and files beyond the record's capacities.
#include "data/stage_file.h"

#include <gtest/gtest.h>

#include <string.h>
#include <string>

#include "temp_dir.h"

namespace {

// A record whose every byte is 0x5A, so untouched fields are visible.
StageData filled_record() {
    StageData s;
    memset(&s, 0x5A, sizeof s);
    return s;
}

const uint16_t UNTOUCHED16 = 0x5A5A;

struct StageFiles : ::testing::Test {
    TempDir dir;
    StageData record = filled_record();
    int load_text(const std::string& text) { return load_stage(&record, dir.write("stg", text).c_str(), 1); }
};

}  // namespace

TEST_F(StageFiles, TokenizerSplitsValuesAsTheFormatSays) {
    // After a header line of a 4 x 2 map, each text gives the first three tiles.
    struct Case {
        const char* text;
        uint16_t a, b, c;
    };
    // clang-format off
    const Case cases[] = {
        {"3,  4, 5\n", 3, 4, 5},                  // blanks before values are skipped
        {"1,,2\n", 1, 0, 2},                      // an empty field is 0
        {"7,8,\n", 7, 8, 0},                      // a comma before the line end: one more 0
        {"1,2\n\n3\n", 1, 2, 3},                  // an empty line gives nothing
        {"1\r\n2\r\n3\r\n", 1, 2, 3},             // CR LF line ends
        {"4x,-5 apples,+6\n", 4, 65531, 6},       // text after the digits is ignored
        {"9,  \n1,2,\n", 9, 0, 1},                // a line of blanks after a comma gives 0
        {"\t5\t,\t6,7\n", 5, 6, 7},               // tabs count as blanks
        {"abc,1,2\n", 0, 1, 2},                   // no digits: 0
        {"5 6,7,8\n", 5, 7, 8},                   // a blank inside a value ends its digits
    };
    // clang-format on
    for (const Case& c : cases) {
        record = filled_record();
        ASSERT_EQ(load_text(std::string("0,4,2\n") + c.text), 0) << c.text;
        EXPECT_EQ(record.tiles[0], c.a) << c.text;
        EXPECT_EQ(record.tiles[1], c.b) << c.text;
        EXPECT_EQ(record.tiles[2], c.c) << c.text;
    }
    // The header itself: theme, width, height in that order.
    EXPECT_EQ(record.theme, 0);
    EXPECT_EQ(record.width, 4);
    EXPECT_EQ(record.height, 2);
}

TEST_F(StageFiles, AValueWithoutLineEndAtTheEndIsLost) {
    ASSERT_EQ(load_text("1,2,3\n9"), 0);
    EXPECT_EQ(record.theme, 1);
    EXPECT_EQ(record.tiles[0], UNTOUCHED16);  // "9" never reached the tiles
    EXPECT_EQ(record.entry_count, 256);       // the untouched 0x5A5A5A5A is clamped to the capacity
}

TEST_F(StageFiles, SixLineExample) {
    ASSERT_EQ(load_text("1\n2,2\n128,0\n0,129\n1\n0,160,40,32,0,0\n"), 0);
    EXPECT_EQ(record.theme, 1);
    EXPECT_EQ(record.width, 2);
    EXPECT_EQ(record.height, 2);
    EXPECT_EQ(record.tiles[0], 128);
    EXPECT_EQ(record.tiles[1], 0);
    EXPECT_EQ(record.tiles[2], 0);
    EXPECT_EQ(record.tiles[3], 129);
    EXPECT_EQ(record.tiles[4], UNTOUCHED16);
    EXPECT_EQ(record.entry_count, 1);
    EXPECT_EQ(record.entries[0].reserved, 0);
    EXPECT_EQ(record.entries[0].type, PLAYER_START);
    EXPECT_EQ(record.entries[0].x, 40);
    EXPECT_EQ(record.entries[0].y, 32);
    EXPECT_EQ(record.entries[1].type, (int16_t)UNTOUCHED16);
}

TEST_F(StageFiles, EntriesTakeSixNumbersAndStopAtTheCount) {
    ASSERT_EQ(load_text("0,2,2,1,2,3,4,2,"
                        "0,160,200,96,5,5,"
                        "1,20,-8,70000,5,5,"
                        "99,99,99,99,99,99,\n"),
              0);
    EXPECT_EQ(record.tiles[3], 4);
    EXPECT_EQ(record.entry_count, 2);
    EXPECT_EQ(record.entries[0].type, 160);
    EXPECT_EQ(record.entries[0].x, 200);
    EXPECT_EQ(record.entries[0].y, 96);
    EXPECT_EQ(record.entries[1].reserved, 1);
    EXPECT_EQ(record.entries[1].x, -8);
    EXPECT_EQ(record.entries[1].y, (int16_t)(70000 - 65536));
    EXPECT_EQ(record.entries[2].reserved, (int16_t)UNTOUCHED16);  // after the count: ignored
}

TEST_F(StageFiles, SixteenBitFieldsKeepTheirLowBits) {
    ASSERT_EQ(load_text("0,1,1,65537,1,0,0,40000,0,0,0,\n"), 0);
    EXPECT_EQ(record.tiles[0], 1);
    EXPECT_EQ(record.entries[0].x, (int16_t)(40000 - 65536));
}

TEST_F(StageFiles, EmptyMapAndZeroEntriesStillTakeOneNumberEach) {
    ASSERT_EQ(load_text("0,0,0,77,0,55,66\n"), 0);
    EXPECT_EQ(record.tiles[0], 77);  // TILES takes one number even for 0 x 0
    EXPECT_EQ(record.entry_count, 0);
    EXPECT_EQ(record.entries[0].reserved, 55);  // ENTRIES takes one number even for 0 entries
    EXPECT_EQ(record.entries[0].type, (int16_t)UNTOUCHED16);
}

TEST_F(StageFiles, BinaryRoundTripAndSaveFailures) {
    StageData s;
    memset(&s, 0, sizeof s);
    s.theme = 21;
    s.width = 40;
    s.height = 15;
    for (int i = 0; i < 600; i++) s.tiles[i] = (uint16_t)(i * 7);
    s.entry_count = 3;
    s.entries[2] = StageEntry{-1, 160, -200, 32000};
    std::string path = dir.file("stg_12");
    ASSERT_EQ(save_stage(&s, path.c_str(), 0), 0);
    EXPECT_EQ(file_size(path), 18448);
    ASSERT_EQ(load_stage(&record, path.c_str(), 0), 0);
    EXPECT_EQ(memcmp(&record, &s, sizeof s), 0);

    std::string text_path = dir.file("text");
    EXPECT_EQ(save_stage(&s, text_path.c_str(), 1), -1);
    EXPECT_EQ(file_size(text_path), -1);
    EXPECT_EQ(save_stage(&s, dir.file("no/dir").c_str(), 0), -1);
}

TEST_F(StageFiles, MissingFileLeavesThePreviousStage) {
    std::string path = dir.file("stg_00");
    StageData s;
    memset(&s, 0, sizeof s);
    s.width = 3;
    s.height = 2;
    s.tiles[5] = 130;
    ASSERT_EQ(save_stage(&s, path.c_str(), 0), 0);
    ASSERT_EQ(load_stage(&current_stage, path.c_str(), 0), 0);
    EXPECT_EQ(load_stage(&current_stage, dir.file("stg_01").c_str(), 0), -1);
    EXPECT_EQ(load_stage(&current_stage, dir.file("stg_01").c_str(), 1), -1);
    EXPECT_EQ(current_stage.width, 3);
    EXPECT_EQ(current_stage.tiles[5], 130);
}

TEST_F(StageFiles, ShortBinaryFileFillsOnlyTheLeadingPart) {
    std::string head(12, '\0');
    head[0] = 9;  // theme 9
    head[4] = 4;  // width 4
    head[8] = 2;  // height 2
    ASSERT_EQ(load_stage(&record, dir.write("short", head).c_str(), 0), 0);
    EXPECT_EQ(record.theme, 9);
    EXPECT_EQ(record.width, 4);
    EXPECT_EQ(record.tiles[0], UNTOUCHED16);
}

// Files beyond the capacities: whatever they say, the record that comes out
// can be indexed with its own width, height and entry_count.
TEST_F(StageFiles, OversizedRecordsAreMadeSafe) {
    struct Case {
        int32_t width, height, entry_count;
        int32_t want_width, want_height, want_count;
    };
    // clang-format off
    const Case cases[] = {
        {128, 64, 256, 128, 64, 256},  // exactly at the capacities
        {1000, 1000, 10, 0, 0, 10},    // too many tiles: the map is empty
        {-4, 10, 10, 0, 0, 10},        // non-positive sizes
        {10, 0, 10, 0, 0, 10},
        {65536, 65536, 1, 0, 0, 1},    // the product overflows 32 bits
        {8, 8, 300, 8, 8, 256},        // too many entries: the first 256 count
        {8, 8, -5, 8, 8, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        StageData s;
        memset(&s, 0, sizeof s);
        s.width = c.width;
        s.height = c.height;
        s.entry_count = c.entry_count;
        std::string path = dir.file("big");
        ASSERT_EQ(save_stage(&s, path.c_str(), 0), 0);
        ASSERT_EQ(load_stage(&record, path.c_str(), 0), 0);
        EXPECT_EQ(record.width, c.want_width) << c.width << "x" << c.height;
        EXPECT_EQ(record.height, c.want_height) << c.width << "x" << c.height;
        EXPECT_EQ(record.entry_count, c.want_count) << c.entry_count;
    }
}

TEST_F(StageFiles, OversizedTextFormStaysInsideTheRecord) {
    // 200 x 200 tiles and 400 entries in the text form: the tiles past 8192
    // and the entries past 256 are read but not stored.
    std::string text = "0,200,200\n";
    for (int r = 0; r < 200; r++) {
        for (int c = 0; c < 200; c++) text += "300,";
        text += "\n";
    }
    text += "400\n";
    for (int e = 0; e < 400; e++) text += "0,1,2,3,4,5,\n";
    StageData guarded[3];
    memset(guarded, 0x33, sizeof guarded);
    ASSERT_EQ(load_stage(&guarded[1], dir.write("huge", text).c_str(), 1), 0);
    EXPECT_EQ(guarded[1].tiles[MAX_STAGE_TILES - 1], 300);
    EXPECT_EQ(guarded[1].entries[MAX_STAGE_ENTRIES - 1].y, 3);
    EXPECT_EQ(guarded[1].width, 0);
    EXPECT_EQ(guarded[1].entry_count, MAX_STAGE_ENTRIES);
    const uint8_t* before = (const uint8_t*)&guarded[0];
    const uint8_t* after = (const uint8_t*)&guarded[2];
    for (size_t i = 0; i < sizeof(StageData); i++) {
        ASSERT_EQ(before[i], 0x33);
        ASSERT_EQ(after[i], 0x33);
    }
}

TEST_F(StageFiles, OverlongLinesAndValuesAreHarmless) {
    // A 5000-character line is read in pieces of at most 1023 characters; a
    // 300-digit value wraps instead of overflowing.
    std::string line(5000, ' ');
    std::string text = "1,2," + line + "3\n" + std::string(300, '9') + ",\n";
    ASSERT_EQ(load_text(text), 0);
    EXPECT_EQ(record.theme, 1);
    EXPECT_EQ(record.width, 2);
    EXPECT_EQ(record.height, 3);
}
