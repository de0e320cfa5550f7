// Broken and missing data files: the simulator, with pictures on so that the
// image files are read and drawn, runs 600 frames from the game's own start
// and 600 frames of a stage in a working directory whose data/ lacks every
// file, or has one kind of file missing, empty, cut short of its header,
// cut short of its body or replaced by random bytes. It must exit 0 with a
// full trace each time; a read-only working directory must leave no save
// and give the same trace as a writable one; a save that is a FIFO, is
// read-only or is a symbolic link is read without blocking and kept as it is.
#include <gtest/gtest.h>

#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "../unit/temp_dir.h"

#ifndef KV_SIM
#define KV_SIM ""
#endif
#ifndef KV_DATA
#define KV_DATA ""
#endif

static std::string make_dir() {
    // Open to all: the read-only case runs the simulator as another user.
    const std::string dir = make_temp_dir("kv-data-faults");
    chmod(dir.c_str(), 0755);
    return dir;
}

static std::vector<uint8_t> read_file(const std::string& path) { return file_bytes(path); }

static void write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    if (!bytes.empty()) {
        ASSERT_EQ(fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    }
    fclose(f);
}

static int run(const std::string& command) {
    int status = system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

static size_t line_count(const std::string& path) {
    size_t n = 0;
    for (uint8_t c : read_file(path)) n += c == '\n';
    return n;
}

// The kinds of data file, by name prefix, with the bytes of their header.
struct Kind {
    const char* name;
    const char* prefix;  // data/ file names starting with this (the save lives beside data/)
    size_t header;       // bytes before the body
};
// clang-format off
static const Kind kinds[] = {
    {"images", "img_", 784},
    {"sounds", ".wav", 44},  // suffix, see matches()
    {"stages", "stg_", 12},
    {"tunes", ".pttune", 16},
    {"save", "save", 16},
};
// clang-format on

enum Damage { MISSING, EMPTY, SHORT_HEADER, SHORT_BODY, RANDOM };
static const char* const damage_names[] = {"missing", "empty", "short of the header", "short of the body",
                                           "random bytes"};

static bool matches(const Kind& k, const std::string& file) {
    if (k.prefix[0] == '.')
        return file.size() > strlen(k.prefix) &&
               file.compare(file.size() - strlen(k.prefix), std::string::npos, k.prefix) == 0;
    return file.compare(0, strlen(k.prefix), k.prefix) == 0;
}

static uint32_t noise = 2463534242u;
static uint8_t random_byte() {
    noise ^= noise << 13;
    noise ^= noise >> 17;
    noise ^= noise << 5;
    return (uint8_t)noise;
}

static std::vector<uint8_t> damaged(const std::vector<uint8_t>& good, const Kind& k, Damage d) {
    std::vector<uint8_t> out = good;
    switch (d) {
    case EMPTY: out.clear(); break;
    case SHORT_HEADER: out.resize(k.header / 2 < good.size() ? k.header / 2 : good.size()); break;
    case SHORT_BODY: {
        size_t n = k.header + (good.size() > k.header ? (good.size() - k.header) / 2 : 0);
        out.resize(n < good.size() ? n : good.size());
        break;
    }
    case RANDOM:
        for (uint8_t& b : out) b = random_byte();
        break;
    case MISSING: break;
    }
    return out;
}

// A good save with every menu entry open, so the title reads all of it.
static std::vector<uint8_t> good_save() {
    std::vector<uint8_t> s(108, 0);
    memcpy(s.data(), "KESTAVIMSAVEDATA", 16);
    for (int i = 20; i < 32; i += 4) s[i] = 1;   // completed
    for (int i = 68; i < 104; i += 4) s[i] = 1;  // treasures
    return s;
}

// Fills dir/data from the built data, with kind k damaged by d (k null: untouched).
static void lay_out(const std::string& dir, const Kind* k, Damage d) {
    const std::string data = dir + "/data";
    mkdir(data.c_str(), 0755);
    DIR* src = opendir(KV_DATA);
    ASSERT_NE(src, nullptr) << KV_DATA;
    while (dirent* e = readdir(src)) {
        const std::string name = e->d_name;
        if (name[0] == '.') continue;
        const std::vector<uint8_t> good = read_file(std::string(KV_DATA) + "/" + name);
        if (k && strcmp(k->name, "save") != 0 && matches(*k, name)) {
            if (d != MISSING) write_file(data + "/" + name, damaged(good, *k, d));
        } else {
            write_file(data + "/" + name, good);
        }
    }
    closedir(src);
    const Kind& save = kinds[4];
    if (!k || k != &save)
        write_file(dir + "/save", good_save());
    else if (d != MISSING)
        write_file(dir + "/save", damaged(good_save(), save, d));
}

static const char* const stage_input = "0 R\n40 RJ\n60 RS\n64 R\n100 RJS\n130 L\n160 RJ\n400 -\n";

// Runs the simulator in dir: from the game's start, then on a stage. With
// pictures, the image files are loaded and every frame draws into the
// off-screen context (slow in software, so only where the images are at stake).
static void run_both(const std::string& dir, int stage, bool pictures) {
    write_file(dir + "/input", std::vector<uint8_t>(stage_input, stage_input + strlen(stage_input)));
    const std::string sim = std::string("cd '") + dir + "' && '" + KV_SIM + "' --frames 600 " +
                            (pictures ? "--png pictures --png-frames 300,599 " : "");
    EXPECT_EQ(run(sim + "--trace start.trace 2>start.err"), 0);
    EXPECT_EQ(line_count(dir + "/start.trace"), 600u);
    char args[128];
    snprintf(args, sizeof args, "--start stage --difficulty %d --stage-index %d --input input", stage / 3, stage % 3);
    EXPECT_EQ(run(sim + args + " --trace stage.trace 2>stage.err"), 0);
    EXPECT_EQ(line_count(dir + "/stage.trace"), 600u);
    if (pictures) {
        struct stat st;
        EXPECT_EQ(stat((dir + "/pictures/000599.png").c_str(), &st), 0);
    }
}

static void remove_tree(const std::string& dir) {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    EXPECT_FALSE(ec) << dir << ": " << ec.message();
}

TEST(DataFaults, NoDataDirectoryAtAll) {
    const std::string dir = make_dir();
    run_both(dir, 4, true);
    remove_tree(dir);
}

class EachKind : public ::testing::TestWithParam<int> {};

TEST_P(EachKind, MissingTruncatedOrRandom) {
    const Kind& k = kinds[GetParam()];
    const bool pictures = strcmp(k.name, "images") == 0;
    for (int d = MISSING; d <= RANDOM; d++) {
        SCOPED_TRACE(std::string(k.name) + " " + damage_names[d]);
        const std::string dir = make_dir();
        lay_out(dir, &k, (Damage)d);
        run_both(dir, (GetParam() * 5 + d) % 9, pictures);
        // Whatever the save was, the title's save point leaves a whole record.
        std::vector<uint8_t> save = read_file(dir + "/save");
        EXPECT_EQ(save.size(), 108u);
        EXPECT_EQ(memcmp(save.data(), "KESTAVIMSAVEDATA", 16), 0);
        remove_tree(dir);
    }
}

INSTANTIATE_TEST_SUITE_P(DataFaults, EachKind, ::testing::Range(0, (int)(sizeof kinds / sizeof kinds[0])),
                         [](const ::testing::TestParamInfo<int>& info) { return std::string(kinds[info.param].name); });

// The same title walk in a writable and in a read-only working directory:
// the read-only one keeps no save and plays the same. As root the run drops
// to an unprivileged user, for whom the mode bits hold.
TEST(DataFaults, ReadOnlyWorkingDirectoryPlaysOnWithoutASave) {
    const std::string writable = make_dir(), readonly = make_dir();
    lay_out(writable, nullptr, MISSING);
    lay_out(readonly, nullptr, MISSING);
    remove((writable + "/save").c_str());
    remove((readonly + "/save").c_str());
    const char* walk = "0 -\n200 J\n201 -\n260 D\n262 -\n300 J\n302 -\n400 S\n402 -\n";
    for (const std::string& dir : {writable, readonly})
        write_file(dir + "/input", std::vector<uint8_t>(walk, walk + strlen(walk)));
    // Traces go outside the read-only directory.
    const std::string out = make_dir();
    chmod(out.c_str(), 0777);
    const std::string base = std::string("' --frames 600 --start title --input input --trace '") + out;
    EXPECT_EQ(run("cd '" + writable + "' && '" + KV_SIM + base + "/writable.trace'"), 0);
    chmod(readonly.c_str(), 0555);
    const std::string as_user = geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
    EXPECT_EQ(run("cd '" + readonly + "' && " + as_user + "'" + KV_SIM + base + "/readonly.trace'"), 0);
    chmod(readonly.c_str(), 0755);

    struct stat st;
    EXPECT_EQ(stat((writable + "/save").c_str(), &st), 0) << "the writable run saved nothing";
    EXPECT_NE(stat((readonly + "/save").c_str(), &st), 0) << "a save appeared in the read-only directory";
    EXPECT_EQ(names_in(readonly), "data input");
    EXPECT_EQ(line_count(out + "/readonly.trace"), 600u);
    EXPECT_EQ(read_file(out + "/writable.trace"), read_file(out + "/readonly.trace"));
    remove_tree(writable);
    remove_tree(readonly);
    remove_tree(out);
}

// The title's save point with an odd "save": a FIFO (which must neither stall
// the start-up nor be replaced), a read-only record (kept, mode and all; its
// key swap still read), and a link to a save kept elsewhere (the link stays,
// its target gets the record).
TEST(DataFaults, OddSaveFilesAreReadSafelyAndKept) {
    enum { FIFO, READ_ONLY, LINK };
    static const char* const names[] = {"FIFO", "read-only", "symbolic link"};
    std::vector<uint8_t> swapped = good_save();
    swapped[16] = 1;  // key_swap
    for (int c = FIFO; c <= LINK; c++) {
        SCOPED_TRACE(names[c]);
        const std::string dir = make_dir(), elsewhere = make_dir();
        lay_out(dir, nullptr, MISSING);
        const std::string save = dir + "/save";
        remove(save.c_str());
        if (c == FIFO) {
            ASSERT_EQ(mkfifo(save.c_str(), 0644), 0);
        }
        if (c == READ_ONLY) {
            write_file(save, swapped);
            ASSERT_EQ(chmod(save.c_str(), 0444), 0);
        }
        if (c == LINK) {
            write_file(elsewhere + "/kv.save", swapped);
            ASSERT_EQ(symlink((elsewhere + "/kv.save").c_str(), save.c_str()), 0);
        }
        // Start-up reads the save, the title's entry writes it. A blocked
        // read would end in the time limit (status 124).
        EXPECT_EQ(run("cd '" + dir + "' && timeout 60 '" + KV_SIM +
                      "' --frames 120 --start title --trace title.trace 2>title.err"),
                  0);
        EXPECT_EQ(line_count(dir + "/title.trace"), 120u);
        struct stat st;
        ASSERT_EQ(lstat(save.c_str(), &st), 0);
        if (c == FIFO) {
            EXPECT_TRUE(S_ISFIFO(st.st_mode));
        }
        if (c == READ_ONLY) {
            EXPECT_TRUE(S_ISREG(st.st_mode));
            EXPECT_EQ(st.st_mode & 07777, 0444u);
            EXPECT_EQ(read_file(save), swapped);
        }
        if (c == LINK) {
            EXPECT_TRUE(S_ISLNK(st.st_mode));
            EXPECT_EQ(read_file(elsewhere + "/kv.save"), swapped);
            EXPECT_EQ(names_in(elsewhere), "kv.save");
        }
        EXPECT_EQ(names_in(dir), "data save title.err title.trace");
        remove_tree(dir);
        remove_tree(elsewhere);
    }
}

static std::string hex_of(const std::vector<uint8_t>& bytes) {
    std::string out;
    char two[3];
    for (uint8_t b : bytes) {
        snprintf(two, sizeof two, "%02x", b);
        out += two;
    }
    return out;
}

static size_t lines_saying(const std::string& path, const char* words) {
    const std::vector<uint8_t> bytes = read_file(path);
    const std::string text(bytes.begin(), bytes.end());
    size_t n = 0;
    for (size_t at = text.find(words); at != std::string::npos; at = text.find(words, at + 1)) n++;
    return n;
}

// Two copies in one working directory. The older copy reads the save while it
// holds nothing, then sits on the title; meanwhile a newer copy saves a
// finished run. The older copy then swaps the keys and starts a run, which
// writes the save: the finished run stays, with the older copy's key swap.
// The older copy's trace goes through a pipe that is read only once the newer
// copy is done, so it cannot reach its save point (frame 1520, some 600 kB of
// trace later) before then, however the two are scheduled.
TEST(DataFaults, AnOlderCopyNeverUndoesANewerCopysSave) {
    const std::string dir = make_dir();
    lay_out(dir, nullptr, MISSING);
    remove((dir + "/save").c_str());
    const char* older_walk = "0 -\n1300 D\n1302 -\n1320 J\n1322 -\n1340 U\n1342 -\n1500 J\n1501 -\n";
    write_file(dir + "/older", std::vector<uint8_t>(older_walk, older_walk + strlen(older_walk)));
    std::vector<uint8_t> finished = good_save();
    finished[32] = 0x39;  // best EASY score 12345
    finished[33] = 0x30;
    finished[104] = 1;  // full clear
    const std::string newer = "# kestavim demo 1\n# start title\n# seed 1\n# save " + hex_of(finished) + "\n0 -\n";
    write_file(dir + "/newer", std::vector<uint8_t>(newer.begin(), newer.end()));

    FILE* older = popen(("cd '" + dir + "' && '" + KV_SIM + "' --frames 1600 --input older --trace -").c_str(), "r");
    ASSERT_NE(older, nullptr);
    char line[4096];
    // Its first trace line: start-up (and the read of the save) is over.
    ASSERT_NE(fgets(line, sizeof line, older), nullptr);
    EXPECT_EQ(run("cd '" + dir + "' && '" + KV_SIM + "' --frames 30 --input newer --trace newer.trace"), 0);
    EXPECT_EQ(read_file(dir + "/save"), finished);
    size_t lines = 1;
    while (fgets(line, sizeof line, older)) lines += strchr(line, '\n') != nullptr;
    const int status = pclose(older);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_EQ(lines, 1600u);
    EXPECT_NE(strstr(line, "\"mode\":0"), nullptr) << "the older copy did not start its run";
    std::vector<uint8_t> expected = finished;
    expected[16] = 1;  // the older copy's key swap
    EXPECT_EQ(read_file(dir + "/save"), expected);
    remove_tree(dir);
}

// A save that is there but cannot be read: a write-only one (as root the run
// drops to its owner, an ordinary user). The title's entry and the run start
// save nothing, the run plays on, and standard error says so in one line.
TEST(DataFaults, SaveThatCannotBeReadIsKeptAndSaidOnce) {
    const std::string dir = make_dir();
    lay_out(dir, nullptr, MISSING);
    const std::string save = dir + "/save";
    const std::vector<uint8_t> before = read_file(save);
    const char* walk = "0 -\n200 J\n201 -\n";
    write_file(dir + "/input", std::vector<uint8_t>(walk, walk + strlen(walk)));
    ASSERT_EQ(chmod(save.c_str(), 0200), 0);
    std::string as_user;
    if (geteuid() == 0) {
        ASSERT_EQ(chown(save.c_str(), 65534, 65534), 0);
        ASSERT_EQ(chmod(dir.c_str(), 0777), 0);
        as_user = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    }
    EXPECT_EQ(run("cd '" + dir + "' && " + as_user + "'" + KV_SIM +
                  "' --frames 300 --start title --input input --trace title.trace 2>title.err"),
              0);
    EXPECT_EQ(line_count(dir + "/title.trace"), 300u);
    EXPECT_EQ(lines_saying(dir + "/title.trace", "\"mode\":0"), 80u) << "the run did not start at frame 220";
    EXPECT_EQ(line_count(dir + "/title.err"), 1u);
    EXPECT_EQ(lines_saying(dir + "/title.err", "cannot read the save file \"save\" (Permission denied)"), 1u);
    ASSERT_EQ(chmod(save.c_str(), 0600), 0);
    EXPECT_EQ(read_file(save), before);
    EXPECT_EQ(names_in(dir), "data input save title.err title.trace");
    remove_tree(dir);
}

// What a killed or limited writer leaves: under a file size limit of 0 (a
// full disk that ulimit -f stands for) the title's save point fails as any
// failed write does, instead of the process dying of SIGXFSZ, and leaves
// nothing behind; at the next start the temporary files an earlier killed
// writer left are removed once they are a minute old.
TEST(DataFaults, FileSizeLimitAndKilledWritersLeaveNothing) {
    const std::string dir = make_dir();
    lay_out(dir, nullptr, MISSING);
    const std::vector<uint8_t> before = read_file(dir + "/save");
    EXPECT_EQ(run("cd '" + dir + "' && ulimit -f 0 && exec '" + KV_SIM + "' --frames 60 --start title 2>limit.err"), 0);
    EXPECT_EQ(read_file(dir + "/save"), before);
    EXPECT_EQ(names_in(dir), "data limit.err save");

    write_file(dir + "/save.tmp-Ab12Cd", std::vector<uint8_t>(40, 7));
    write_file(dir + "/save.tmp-Ef34Gh", std::vector<uint8_t>(40, 7));
    EXPECT_EQ(run("touch -d '2 minutes ago' '" + dir + "/save.tmp-Ab12Cd'"), 0);
    EXPECT_EQ(run("cd '" + dir + "' && '" + KV_SIM + "' --frames 60 --start title 2>start.err"), 0);
    // The fresh one may be a live writer's.
    EXPECT_EQ(names_in(dir), "data limit.err save save.tmp-Ef34Gh start.err");
    remove_tree(dir);
}
