// The save file: defaults, the magic check, short files, the key-swap flag
// read from outside, and the write that never loses the old save.
#include "data/save_file.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <time.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <string>
#include <vector>

#include "temp_dir.h"

namespace {

std::string record_bytes(const SaveData& s) { return std::string((const char*)&s, sizeof s); }

SaveData sample_save() {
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

bool is_default(const SaveData& s) {
    SaveData d;
    memset(&d, 0, sizeof d);
    memcpy(d.magic, SAVE_MAGIC, 16);
    return memcmp(&s, &d, sizeof d) == 0;
}

// A file's bytes as text, "(missing)" if there is no such file.
std::string read_file(const std::string& path) {
    if (file_size(path) < 0) return "(missing)";
    const std::vector<uint8_t> bytes = file_bytes(path);
    return std::string(bytes.begin(), bytes.end());
}

std::string link_text(const std::string& path) {
    char buf[4096];
    ssize_t n = readlink(path.c_str(), buf, sizeof buf);
    return n < 0 ? "(not a link)" : std::string(buf, (size_t)n);
}

mode_t file_mode(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : (mode_t)-1;
}

}  // namespace

TEST(SaveFile, MissingFileGivesDefaults) {
    TempDir dir;
    memset(&save_data, 0x77, sizeof save_data);
    read_save_from(dir.file("save").c_str());
    EXPECT_TRUE(is_default(save_data));
    EXPECT_EQ(memcmp(save_data.magic, "KESTAVIMSAVEDATA", 16), 0);
}

TEST(SaveFile, RightMagicIsTakenAsItStands) {
    TempDir dir;
    SaveData s = sample_save();
    read_save_from(dir.write("save", record_bytes(s)).c_str());
    EXPECT_EQ(memcmp(&save_data, &s, sizeof s), 0);
}

TEST(SaveFile, ForeignMagicResetsEverything) {
    TempDir dir;
    SaveData s = sample_save();
    s.magic[0] = 'k';
    read_save_from(dir.write("save", record_bytes(s)).c_str());
    EXPECT_TRUE(is_default(save_data));
    EXPECT_EQ(save_data.key_swap, 0);
}

TEST(SaveFile, ShortFileKeepsTheRestOfTheRecord) {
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

TEST(SaveFile, KeySwapFromOutsideIsZeroOrOne) {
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

TEST(SaveFile, WriteProducesTheRecordAndReadsBack) {
    TempDir dir;
    std::string path = dir.file("save");
    save_data = sample_save();
    ASSERT_EQ(write_save_to(path.c_str()), 0);
    EXPECT_EQ(file_size(path), 108);
    EXPECT_EQ(names_in(dir.path), "save");
    memset(&save_data, 0, sizeof save_data);
    read_save_from(path.c_str());
    SaveData s = sample_save();
    EXPECT_EQ(memcmp(&save_data, &s, sizeof s), 0);

    // The defaults written at a first title entry: the magic and 92 zero bytes.
    ASSERT_EQ(unlink(path.c_str()), 0);
    reset_save();
    ASSERT_EQ(write_save_to(path.c_str()), 0);
    FILE* f = fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    unsigned char bytes[108];
    ASSERT_EQ(fread(bytes, 1, 108, f), 108u);
    fclose(f);
    EXPECT_EQ(memcmp(bytes, "KESTAVIMSAVEDATA", 16), 0);
    for (int i = 16; i < 108; i++) ASSERT_EQ(bytes[i], 0) << i;
}

// A write merges with the record on disk: each progress field keeps the
// better of the two, the key swap is the writer's, and save_data in memory is
// left as the game had it. A flag of 1 beats any other value; another
// non-zero value (which only the ending's full-clear test counts) beats 0.
TEST(SaveFile, WriteMergesProgressWithTheRecordOnDisk) {
    struct MergeCase {
        const char* name;
        int offset;  // of the 32-bit field in the record
        int32_t disk, writer, written;
    };
    static const MergeCase cases[] = {
        {"key swap is the writer's", 16, 1, 0, 0},
        {"key swap is the writer's, set", 16, 0, 1, 1},
        {"EASY completed on disk", 20, 1, 0, 1},
        {"HARD completed by the writer", 28, 0, 1, 1},
        {"completed 1 beats an odd value", 24, 7, 1, 1},
        {"an odd value beats 0", 24, 0, 7, 7},
        {"best score on disk is higher", 32, 9000, 1200, 9000},
        {"best score of the writer is higher", 56, 300, 4500, 4500},
        {"unused score column is the writer's", 36, 55, 0, 0},
        {"treasure on disk", 68, 1, 0, 1},
        {"treasure 1 beats -1", 100, -1, 1, 1},
        {"treasure -1 beats 0", 100, 0, -1, -1},
        {"full clear on disk", 104, 1, 0, 1},
        {"full clear of the writer", 104, 0, 1, 1},
    };
    for (const MergeCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::string path = dir.file("save");
        SaveData disk;
        reset_save();
        disk = save_data;
        memcpy((char*)&disk + c.offset, &c.disk, 4);
        dir.write("save", record_bytes(disk));
        SaveData writer = save_data;
        memcpy((char*)&writer + c.offset, &c.writer, 4);
        save_data = writer;
        ASSERT_EQ(write_save_to(path.c_str()), 0);
        SaveData expected = writer;
        memcpy((char*)&expected + c.offset, &c.written, 4);
        EXPECT_EQ(read_file(path), record_bytes(expected));
        EXPECT_EQ(record_bytes(save_data), record_bytes(writer));
        EXPECT_EQ(names_in(dir.path), "save");
    }

    // A whole finished run on disk against the defaults of a copy started
    // before it: nothing of it is undone. A foreign or short record on disk
    // gives only what it holds.
    TempDir dir;
    std::string path = dir.file("save");
    dir.write("save", record_bytes(sample_save()));
    reset_save();
    ASSERT_EQ(write_save_to(path.c_str()), 0);
    SaveData expected = sample_save();
    expected.key_swap = 0;
    EXPECT_EQ(read_file(path), record_bytes(expected));
    SaveData foreign = sample_save();
    foreign.magic[0] = 'X';
    dir.write("save", record_bytes(foreign));
    reset_save();
    ASSERT_EQ(write_save_to(path.c_str()), 0);
    EXPECT_TRUE(is_default(*(const SaveData*)read_file(path).data()));
    dir.write("save", record_bytes(sample_save()).substr(0, 24));  // magic, key swap, EASY's flag
    reset_save();
    ASSERT_EQ(write_save_to(path.c_str()), 0);
    EXPECT_TRUE(is_default(*(const SaveData*)read_file(path).data()));
}

// Start-up removes the temporary files that killed writers left beside the
// save's real target, once they are a minute old, and nothing else.
TEST(SaveFile, StaleTemporaryFilesOfKilledWritersAreRemoved) {
    struct Stray {
        const char* name;
        int kind;  // 0 regular file, 1 directory, 2 symbolic link to a file
        int age;   // seconds
        int removed;
    };
    static const Stray strays[] = {
        {"kv.save.tmp-a1B2c3", 0, 3600, 1},   {"kv.save.tmp-Zz9yY8", 0, 61, 1},
        {"kv.save.tmp-fresh0", 0, 5, 0},      {"kv.save.tmp-dir000", 1, 3600, 0},
        {"kv.save.tmp-link00", 2, 3600, 0},   {"kv.save.tmp-abc", 0, 3600, 0},
        {"kv.save.tmp-abcdefg", 0, 3600, 0},  {"kv.save.tmp-ab.def", 0, 3600, 0},
        {"save.tmp-a1B2c3", 0, 3600, 0},      {"other.tmp-a1B2c3", 0, 3600, 0},
        {"kv.save.tmp", 0, 3600, 0},          {"xkv.save.tmp-a1B2c3", 0, 3600, 0},
    };
    TempDir dir;
    ASSERT_EQ(mkdir(dir.file("game").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(dir.file("keep").c_str(), 0755), 0);
    // "save" links to the real save elsewhere: that is where writers put
    // their temporary files.
    ASSERT_EQ(symlink("../keep/kv.save", dir.file("game/save").c_str()), 0);
    dir.write("keep/kv.save", record_bytes(sample_save()));
    dir.write("keep/target", "a file a link points at");
    const time_t now = time(0);
    for (const Stray& s : strays) {
        const std::string name = std::string("keep/") + s.name;
        std::string path = dir.file(name.c_str());
        if (s.kind == 0) dir.write(name.c_str(), "left over");
        if (s.kind == 1) {
            ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
        }
        if (s.kind == 2) {
            ASSERT_EQ(symlink("target", path.c_str()), 0);
        }
        struct timespec times[2] = {{now - s.age, 0}, {now - s.age, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << s.name;
    }
    // The same names beside the link itself are not the target's.
    dir.write("game/save.tmp-a1B2c3", "left over");
    struct timespec old_times[2] = {{now - 3600, 0}, {now - 3600, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, dir.file("game/save.tmp-a1B2c3").c_str(), old_times, 0), 0);

    remove_stale_save_temporaries(dir.file("game/save").c_str());
    std::vector<std::string> names;
    for (const Stray& s : strays)
        if (!s.removed) names.push_back(s.name);
    names.push_back("kv.save");
    names.push_back("target");
    std::sort(names.begin(), names.end());
    std::string expected;
    for (const std::string& n : names) expected += (expected.empty() ? "" : " ") + n;
    EXPECT_EQ(names_in(dir.file("keep")), expected);
    EXPECT_EQ(names_in(dir.file("game")), "save save.tmp-a1B2c3");
    EXPECT_EQ(read_file(dir.file("keep/kv.save")), record_bytes(sample_save()));
}

TEST(SaveFile, FailedWriteKeepsTheOldSave) {
    TempDir dir;
    std::string path = dir.file("save");
    save_data = sample_save();
    ASSERT_EQ(write_save_to(path.c_str()), 0);
    // The directory fills up with other files: nothing of them is touched.
    dir.write("save.tmp", "the player's own");
    reset_save();
    ASSERT_EQ(write_save_to(path.c_str()), 0);
    EXPECT_EQ(read_file(dir.file("save.tmp")), "the player's own");
    EXPECT_EQ(names_in(dir.path), "save save.tmp");
    // A missing directory: nothing happens.
    EXPECT_EQ(write_save_to(dir.file("missing/save").c_str()), -1);
    EXPECT_EQ(file_size(dir.file("missing")), -1);
}

// "save" as a symbolic link: the link stays and its target gets the record,
// through a chain of links, relative links and a link whose target is not
// there yet. Links that lead nowhere usable save nothing and stay as they are.
TEST(SaveFile, SymbolicLinkIsWrittenThrough) {
    struct LinkCase {
        const char* name;
        const char* links[3][2];  // {link, its text}, made in order; paths below the test directory
        const char* target;       // the file that gets the record, or null when nothing is saved
    };
    static const LinkCase cases[] = {
        {"absolute link", {{"game/save", "@/keep/kv.save"}}, "keep/kv.save"},
        {"relative link", {{"game/save", "../keep/kv.save"}}, "keep/kv.save"},
        {"chain of links",
         {{"game/save", "../links/one"}, {"links/one", "@/links/two"}, {"links/two", "../keep/kv.save"}},
         "keep/kv.save"},
        {"dangling link", {{"game/save", "../keep/new.save"}}, "keep/new.save"},
        {"link into a missing directory", {{"game/save", "../nowhere/kv.save"}}, nullptr},
        {"link to itself", {{"game/save", "save"}}, nullptr},
        {"loop of two", {{"game/save", "../links/one"}, {"links/one", "../game/save"}}, nullptr},
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        for (const char* sub : {"game", "keep", "links"}) ASSERT_EQ(mkdir(dir.file(sub).c_str(), 0755), 0);
        SaveData old_record = sample_save();
        old_record.best_score[1][0] = 111;
        save_data = old_record;
        ASSERT_EQ(write_save_to(dir.file("keep/kv.save").c_str()), 0);
        for (const auto& link : c.links) {
            if (!link[0]) break;
            std::string text = link[1][0] == '@' ? dir.path + (link[1] + 1) : link[1];
            ASSERT_EQ(symlink(text.c_str(), dir.file(link[0]).c_str()), 0) << link[0];
        }
        save_data = sample_save();
        EXPECT_EQ(write_save_to(dir.file("game/save").c_str()), c.target ? 0 : -1);
        // Every link is still the same link.
        for (const auto& link : c.links) {
            if (!link[0]) break;
            std::string text = link[1][0] == '@' ? dir.path + (link[1] + 1) : link[1];
            EXPECT_EQ(link_text(dir.file(link[0])), text) << link[0];
        }
        if (c.target) {
            EXPECT_EQ(read_file(dir.file(c.target)), record_bytes(sample_save()));
            // The game reads it back through the link.
            memset(&save_data, 0, sizeof save_data);
            read_save_from(dir.file("game/save").c_str());
            EXPECT_EQ(record_bytes(save_data), record_bytes(sample_save()));
        }
        if (!c.target || strcmp(c.target, "keep/kv.save") != 0) {
            EXPECT_EQ(read_file(dir.file("keep/kv.save")), record_bytes(old_record));
        }
        // No temporary file is left anywhere.
        EXPECT_EQ(names_in(dir.file("game")), "save");
        EXPECT_EQ(names_in(dir.file("keep")),
                  c.target && strcmp(c.target, "keep/new.save") == 0 ? "kv.save new.save" : "kv.save");
    }
}

// A save the player cannot write is not saved: neither a file without write
// bits (made read-only on purpose) nor, for a player other than its owner,
// someone else's file in a directory the player may write. A writable save
// keeps its mode.
TEST(SaveFile, ReadOnlySaveIsLeftAloneAndTheModeKept) {
    TempDir dir;
    std::string path = dir.file("save");
    const SaveData old_record = sample_save();
    SaveData new_record = sample_save();
    new_record.best_score[0][0] = 4321;
    struct ModeCase {
        mode_t mode;
        int saved;
    };
    static const ModeCase modes[] = {{0444, 0}, {0400, 0}, {0440, 0}, {0644, 1}, {0600, 1}, {0640, 1}, {0664, 1}};
    for (const ModeCase& m : modes) {
        SCOPED_TRACE(testing::Message() << std::oct << m.mode);
        unlink(path.c_str());
        save_data = old_record;
        ASSERT_EQ(write_save_to(path.c_str()), 0);
        ASSERT_EQ(chmod(path.c_str(), m.mode), 0);
        save_data = new_record;
        EXPECT_EQ(write_save_to(path.c_str()), m.saved ? 0 : -1);
        EXPECT_EQ(read_file(path), record_bytes(m.saved ? new_record : old_record));
        EXPECT_EQ(file_mode(path), m.mode);
        EXPECT_EQ(names_in(dir.path), "save");
    }

    // Another player's save (0644, not theirs) in a directory open to all.
    // Only root can stage this, by dropping to an unprivileged user.
    if (geteuid() != 0) return;
    unlink(path.c_str());
    save_data = old_record;
    ASSERT_EQ(write_save_to(path.c_str()), 0);
    ASSERT_EQ(chmod(path.c_str(), 0644), 0);
    ASSERT_EQ(chmod(dir.path.c_str(), 0777), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        save_data = new_record;
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
        _exit(write_save_to(path.c_str()) == -1 ? 0 : 1);
    }
    int status = -1;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_EQ(read_file(path), record_bytes(old_record));
    EXPECT_EQ(names_in(dir.path), "save");
}

// Something at "save" that is not a regular file reads as a missing save
// without blocking (a FIFO with no writer would stall a plain open), and is
// never written over.
TEST(SaveFile, SaveThatIsNotARegularFileIsMissingAndKept) {
    struct OddCase {
        const char* name;
        int kind;  // 0 FIFO, 1 directory, 2 link to a FIFO, 3 link to /dev/null
    };
    static const OddCase cases[] = {{"FIFO", 0}, {"directory", 1}, {"link to a FIFO", 2}, {"link to a device", 3}};
    for (const OddCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::string path = dir.file("save");
        int made = -1;
        if (c.kind == 0) made = mkfifo(path.c_str(), 0644);
        if (c.kind == 1) made = mkdir(path.c_str(), 0755);
        if (c.kind == 2) made = mkfifo(dir.file("pipe").c_str(), 0644) == 0 ? symlink("pipe", path.c_str()) : -1;
        if (c.kind == 3) made = symlink("/dev/null", path.c_str());
        ASSERT_EQ(made, 0);
        struct stat before;
        ASSERT_EQ(stat(path.c_str(), &before), 0);

        memset(&save_data, 0x77, sizeof save_data);
        alarm(10);  // a read that blocks ends the test run here
        read_save_from(path.c_str());
        alarm(0);
        EXPECT_TRUE(is_default(save_data));

        save_data = sample_save();
        EXPECT_EQ(write_save_to(path.c_str()), -1);
        struct stat after;
        ASSERT_EQ(stat(path.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(names_in(dir.path), c.kind == 2 ? "pipe save" : "save");
    }
}
