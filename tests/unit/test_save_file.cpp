// The save file: defaults, the magic check, short files, the key-swap flag
// read from outside, and the write that never loses the old save.
#include "data/save_file.h"

#include <gtest/gtest.h>

#include <string.h>
#include <sys/stat.h>
#include <unistd.h>
#include <string>

#include "temp_dir.h"

namespace {

std::string record_bytes(const SaveData& s)
{
    return std::string((const char*)&s, sizeof s);
}

SaveData sample_save()
{
    SaveData s;
    memset(&s, 0, sizeof s);
    memcpy(s.magic, SAVE_MAGIC, 16);
    s.key_swap = 1;
    s.completed[1] = 1;
    s.best_score[1][0] = 800;
    s.treasure[2][2] = 1;
    s.full_clear = 1;
    return s;
}

bool is_default(const SaveData& s)
{
    SaveData d;
    memset(&d, 0, sizeof d);
    memcpy(d.magic, SAVE_MAGIC, 16);
    return memcmp(&s, &d, sizeof d) == 0;
}

}  // namespace

TEST(SaveFile, MissingFileGivesDefaults)
{
    TempDir dir;
    memset(&save_data, 0x77, sizeof save_data);
    read_save_from(dir.file("save").c_str());
    EXPECT_TRUE(is_default(save_data));
    EXPECT_EQ(memcmp(save_data.magic, "KESTAVIMSAVEDATA", 16), 0);
}

TEST(SaveFile, RightMagicIsTakenAsItStands)
{
    TempDir dir;
    SaveData s = sample_save();
    read_save_from(dir.write("save", record_bytes(s)).c_str());
    EXPECT_EQ(memcmp(&save_data, &s, sizeof s), 0);
}

TEST(SaveFile, ForeignMagicResetsEverything)
{
    TempDir dir;
    SaveData s = sample_save();
    s.magic[0] = 'k';
    read_save_from(dir.write("save", record_bytes(s)).c_str());
    EXPECT_TRUE(is_default(save_data));
    EXPECT_EQ(save_data.key_swap, 0);
}

TEST(SaveFile, ShortFileKeepsTheRestOfTheRecord)
{
    TempDir dir;
    SaveData s = sample_save();
    memset(&save_data, 0, sizeof save_data);
    read_save_from(dir.write("save", record_bytes(s).substr(0, 20)).c_str());
    EXPECT_EQ(save_data.key_swap, 1);
    EXPECT_EQ(save_data.completed[1], 0);
    EXPECT_EQ(save_data.best_score[1][0], 0);
    // Shorter than the magic, read at start-up (save_data all zero): foreign.
    memset(&save_data, 0, sizeof save_data);
    read_save_from(dir.write("save", record_bytes(s).substr(0, 10)).c_str());
    EXPECT_EQ(save_data.key_swap, 0);
    EXPECT_TRUE(is_default(save_data));
}

TEST(SaveFile, KeySwapFromOutsideIsZeroOrOne)
{
    TempDir dir;
    const int32_t stored[] = {0, 1, 2, -1, 0x7fffffff};
    const int32_t read[] = {0, 1, 1, 1, 1};
    for (int i = 0; i < 5; i++) {
        SaveData s = sample_save();
        s.key_swap = stored[i];
        read_save_from(dir.write("save", record_bytes(s)).c_str());
        EXPECT_EQ(save_data.key_swap, read[i]) << stored[i];
        EXPECT_EQ(save_data.best_score[1][0], 800);
    }
}

TEST(SaveFile, WriteProducesTheRecordAndReadsBack)
{
    TempDir dir;
    std::string path = dir.file("save");
    save_data = sample_save();
    ASSERT_EQ(write_save_to(path.c_str()), 0);
    EXPECT_EQ(file_size(path), 108);
    EXPECT_EQ(file_size(path + ".tmp"), -1);
    memset(&save_data, 0, sizeof save_data);
    read_save_from(path.c_str());
    SaveData s = sample_save();
    EXPECT_EQ(memcmp(&save_data, &s, sizeof s), 0);

    // The defaults written at a first title entry: the magic and 92 zero bytes.
    reset_save();
    ASSERT_EQ(write_save_to(path.c_str()), 0);
    FILE* f = fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    unsigned char bytes[108];
    ASSERT_EQ(fread(bytes, 1, 108, f), 108u);
    fclose(f);
    EXPECT_EQ(memcmp(bytes, "KESTAVIMSAVEDATA", 16), 0);
    for (int i = 16; i < 108; i++)
        ASSERT_EQ(bytes[i], 0) << i;
}

TEST(SaveFile, FailedWriteKeepsTheOldSave)
{
    TempDir dir;
    std::string path = dir.file("save");
    save_data = sample_save();
    ASSERT_EQ(write_save_to(path.c_str()), 0);
    // The temporary file cannot be made (a directory is in its way), as on a
    // full disk: the write fails and the old save is intact.
    ASSERT_EQ(mkdir((path + ".tmp").c_str(), 0755), 0);
    reset_save();
    EXPECT_EQ(write_save_to(path.c_str()), -1);
    read_save_from(path.c_str());
    EXPECT_EQ(save_data.best_score[1][0], 800);

    // A full disk: the temporary file is /dev/full, whose writes fail with
    // ENOSPC. The old save survives and the temporary name is cleaned up.
    ASSERT_EQ(rmdir((path + ".tmp").c_str()), 0);
    ASSERT_EQ(symlink("/dev/full", (path + ".tmp").c_str()), 0);
    EXPECT_EQ(write_save_to(path.c_str()), -1);
    read_save_from(path.c_str());
    EXPECT_EQ(save_data.best_score[1][0], 800);
    EXPECT_EQ(file_size(path), 108);
    // A missing directory: nothing happens.
    EXPECT_EQ(write_save_to(dir.file("missing/save").c_str()), -1);
}
