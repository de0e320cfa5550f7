// The save is never lost: write_save with every step of its write failing
// (link-time wrappers around the C library calls it makes), with the file
// size limit standing in for a full disk, and killed at random moments while
// it writes over and over. Afterwards "save" is always the complete old or
// the complete new record.
#include "data/save_file.h"

#include <gtest/gtest.h>

#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <vector>

// ---- Link-time fault points (-Wl,--wrap=NAME) ----

enum FaultPoint { FAULT_NONE, FAULT_FOPEN, FAULT_FWRITE, FAULT_FFLUSH, FAULT_FSYNC, FAULT_FCLOSE, FAULT_RENAME };
static FaultPoint armed = FAULT_NONE;

extern "C" {
FILE* __real_fopen(const char* path, const char* mode);
size_t __real_fwrite(const void* p, size_t size, size_t n, FILE* f);
int __real_fflush(FILE* f);
int __real_fsync(int fd);
int __real_fclose(FILE* f);
int __real_rename(const char* from, const char* to);

FILE* __wrap_fopen(const char* path, const char* mode)
{
    if (armed == FAULT_FOPEN && strchr(mode, 'w')) {
        errno = EACCES;
        return nullptr;
    }
    return __real_fopen(path, mode);
}
size_t __wrap_fwrite(const void* p, size_t size, size_t n, FILE* f)
{
    // A disk that fills after the first 40 bytes.
    if (armed == FAULT_FWRITE && size * n > 40) {
        __real_fwrite(p, 1, 40, f);
        errno = ENOSPC;
        return 40 / (size ? size : 1);
    }
    return __real_fwrite(p, size, n, f);
}
int __wrap_fflush(FILE* f)
{
    if (armed == FAULT_FFLUSH) {
        errno = ENOSPC;
        return EOF;
    }
    return __real_fflush(f);
}
int __wrap_fsync(int fd)
{
    if (armed == FAULT_FSYNC) {
        errno = EIO;
        return -1;
    }
    return __real_fsync(fd);
}
int __wrap_fclose(FILE* f)
{
    int r = __real_fclose(f);
    if (armed == FAULT_FCLOSE) {
        errno = ENOSPC;
        return EOF;
    }
    return r;
}
int __wrap_rename(const char* from, const char* to)
{
    if (armed == FAULT_RENAME) {
        errno = EXDEV;
        return -1;
    }
    return __real_rename(from, to);
}
}

// ---- Helpers ----

static std::string make_dir()
{
    const char* base = getenv("TMPDIR");
    std::string t = std::string(base && *base ? base : "/tmp") + "/kv-save-faults-XXXXXX";
    std::vector<char> buf(t.begin(), t.end());
    buf.push_back(0);
    EXPECT_NE(mkdtemp(buf.data()), nullptr);
    return buf.data();
}

static std::vector<uint8_t> file_bytes(const std::string& path)
{
    std::vector<uint8_t> out;
    FILE* f = __real_fopen(path.c_str(), "rb");
    if (!f)
        return out;
    uint8_t buf[512];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        out.insert(out.end(), buf, buf + n);
    __real_fclose(f);
    return out;
}

static bool exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// Two distinct complete records.
static SaveData record(int which)
{
    reset_save();
    SaveData s = save_data;
    s.key_swap = which & 1;
    for (int d = 0; d < 3; d++) {
        s.completed[d] = which;
        s.best_score[d][0] = 1000 * (which + 1) + d;
        for (int j = 0; j < 3; j++)
            s.treasure[d][j] = (which + d + j) & 1;
    }
    s.full_clear = which;
    return s;
}

static std::vector<uint8_t> bytes_of(const SaveData& s)
{
    const uint8_t* p = (const uint8_t*)&s;
    return std::vector<uint8_t>(p, p + sizeof s);
}

// ---- Every step of the write failing ----

struct FaultCase {
    const char* name;
    FaultPoint point;
};

static const FaultCase fault_cases[] = {
    {"temporary file does not open", FAULT_FOPEN},
    {"disk full during the write", FAULT_FWRITE},
    {"flush fails", FAULT_FFLUSH},
    {"sync fails", FAULT_FSYNC},
    {"close fails", FAULT_FCLOSE},
    {"rename fails", FAULT_RENAME},
};

TEST(SaveFaults, FailedWriteKeepsTheOldSaveAndLeavesNoTemporaryFile)
{
    const std::string dir = make_dir();
    const std::string path = dir + "/save";
    const SaveData old_record = record(1), new_record = record(2);
    for (const FaultCase& c : fault_cases) {
        SCOPED_TRACE(c.name);
        save_data = old_record;
        ASSERT_EQ(write_save_to(path.c_str()), 0);

        save_data = new_record;
        armed = c.point;
        EXPECT_EQ(write_save_to(path.c_str()), -1);
        armed = FAULT_NONE;
        EXPECT_EQ(file_bytes(path), bytes_of(old_record));
        EXPECT_FALSE(exists(path + ".tmp"));
        // The game goes on and the next save point succeeds.
        EXPECT_EQ(write_save_to(path.c_str()), 0);
        EXPECT_EQ(file_bytes(path), bytes_of(new_record));
    }
    // Without an old save, a failed first write leaves no save at all (the
    // next start gets the defaults), never a partial one.
    for (const FaultCase& c : fault_cases) {
        SCOPED_TRACE(c.name);
        remove(path.c_str());
        save_data = new_record;
        armed = c.point;
        EXPECT_EQ(write_save_to(path.c_str()), -1);
        armed = FAULT_NONE;
        EXPECT_FALSE(exists(path));
        EXPECT_FALSE(exists(path + ".tmp"));
    }
    remove(path.c_str());
    rmdir(dir.c_str());
}

// ---- A full disk: the file size limit cuts every write at `limit` bytes ----

TEST(SaveFaults, FullDiskKeepsTheOldSave)
{
    const std::string dir = make_dir();
    const std::string path = dir + "/save";
    const SaveData old_record = record(1), new_record = record(2);
    for (int limit : {0, 1, 16, 60, 107}) {
        SCOPED_TRACE(limit);
        save_data = old_record;
        ASSERT_EQ(write_save_to(path.c_str()), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            signal(SIGXFSZ, SIG_IGN);
            struct rlimit r = {(rlim_t)limit, (rlim_t)limit};
            setrlimit(RLIMIT_FSIZE, &r);
            save_data = new_record;
            _exit(write_save_to(path.c_str()) == -1 ? 0 : 1);
        }
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "write_save reported success";
        EXPECT_EQ(file_bytes(path), bytes_of(old_record));
        EXPECT_FALSE(exists(path + ".tmp"));
    }
    remove(path.c_str());
    rmdir(dir.c_str());
}

// ---- Killed while writing, many times over ----

TEST(SaveFaults, KilledWhileWritingLeavesTheOldOrTheNewRecord)
{
    const std::string dir = make_dir();
    const std::string path = dir + "/save";
    const SaveData a = record(1), b = record(2);
    save_data = a;
    ASSERT_EQ(write_save_to(path.c_str()), 0);
    const std::vector<uint8_t> bytes_a = bytes_of(a), bytes_b = bytes_of(b);
    uint32_t lcg = 12345;
    int kills = 0, saw_a = 0, saw_b = 0;
    for (int round = 0; round < 200; round++) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int i = 0;; i++) {
                save_data = (i & 1) ? a : b;
                write_save_to(path.c_str());
            }
        }
        lcg = lcg * 1103515245u + 12345u;
        struct timespec pause = {0, (long)((lcg >> 8) % 3000) * 1000};  // 0 .. 3 ms
        nanosleep(&pause, nullptr);
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        kills += WIFSIGNALED(status);
        const std::vector<uint8_t> now = file_bytes(path);
        ASSERT_TRUE(now == bytes_a || now == bytes_b) << "round " << round << ": save of " << now.size()
                                                      << " bytes is neither record";
        saw_a += now == bytes_a;
        saw_b += now == bytes_b;
        // The game reads it back as it was written (a stale temporary file is ignored).
        read_save_from(path.c_str());
        EXPECT_EQ(bytes_of(save_data), now);
    }
    EXPECT_EQ(kills, 200);
    // Both records turned up, so the kills did land in the middle of the writing.
    EXPECT_GT(saw_a, 0);
    EXPECT_GT(saw_b, 0);
    remove((path + ".tmp").c_str());
    remove(path.c_str());
    rmdir(dir.c_str());
}
