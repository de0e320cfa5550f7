// The save is never lost: write_save with every step of its write failing
// (link-time wrappers around the C library calls it makes), with the file
// size limit standing in for a full disk, and killed at random moments while
// it writes over and over. Afterwards "save" is always the complete old or
// the complete new record.
#include "data/save_file.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../unit/temp_dir.h"

// ---- Link-time fault points (-Wl,--wrap=NAME) ----

enum FaultPoint {
    FAULT_NONE,
    FAULT_MKSTEMP,
    FAULT_WRITE,
    FAULT_FCHMOD,
    FAULT_FSYNC,
    FAULT_CLOSE,
    FAULT_RENAME,
    FAULT_OPEN,  // opening a file named "save" fails with open_errno
    FAULT_READ,  // reading fails with EIO
    FAULT_RACE,  // just before the rename, a second copy writes race_record (in a child)
};
static FaultPoint armed = FAULT_NONE;
static int open_errno = 0;
static SaveData race_record;
static const char* race_path = nullptr;
static int race_saved = -1;  // what the second copy's write_save returned

static bool names_the_save(const char* path) {
    size_t n = strlen(path);
    return n >= 5 && strcmp(path + n - 5, "/save") == 0;
}

extern "C" {
int __real_open(const char* path, int flags, ...);
ssize_t __real_read(int fd, void* p, size_t n);
int __real_mkstemp(char* pattern);
ssize_t __real_write(int fd, const void* p, size_t n);
int __real_fchmod(int fd, mode_t mode);
int __real_fsync(int fd);
int __real_close(int fd);
int __real_rename(const char* from, const char* to);

int __wrap_open(const char* path, int flags, ...) {
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list args;
        va_start(args, flags);
        mode = (mode_t)va_arg(args, int);
        va_end(args);
    }
    if (armed == FAULT_OPEN && names_the_save(path)) {
        errno = open_errno;
        return -1;
    }
    return __real_open(path, flags, mode);
}
ssize_t __wrap_read(int fd, void* p, size_t n) {
    if (armed == FAULT_READ) {
        errno = EIO;
        return -1;
    }
    return __real_read(fd, p, n);
}
int __wrap_mkstemp(char* pattern) {
    if (armed == FAULT_MKSTEMP) {
        errno = EACCES;
        return -1;
    }
    return __real_mkstemp(pattern);
}
ssize_t __wrap_write(int fd, const void* p, size_t n) {
    // A disk that fills after the first 40 bytes of each write.
    if (armed == FAULT_WRITE) {
        if (n <= 40) {
            errno = ENOSPC;
            return -1;
        }
        return __real_write(fd, p, 40);
    }
    return __real_write(fd, p, n);
}
int __wrap_fchmod(int fd, mode_t mode) {
    if (armed == FAULT_FCHMOD) {
        errno = EPERM;
        return -1;
    }
    return __real_fchmod(fd, mode);
}
int __wrap_fsync(int fd) {
    if (armed == FAULT_FSYNC) {
        errno = EIO;
        return -1;
    }
    return __real_fsync(fd);
}
int __wrap_close(int fd) {
    int r = __real_close(fd);
    if (armed == FAULT_CLOSE) {
        errno = EIO;
        return -1;
    }
    return r;
}
int __wrap_rename(const char* from, const char* to) {
    if (armed == FAULT_RACE) {
        armed = FAULT_NONE;
        pid_t child = fork();
        if (child == 0) {
            save_data = race_record;
            _exit(write_save_to(race_path) == 0 ? 0 : 1);
        }
        int status = -1;
        waitpid(child, &status, 0);
        race_saved = WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : -1;
    }
    if (armed == FAULT_RENAME) {
        errno = EXDEV;
        return -1;
    }
    return __real_rename(from, to);
}
}

// ---- Helpers ----

static std::string make_dir() { return make_temp_dir("kv-save-faults"); }

static bool exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// The names in dir other than "save" (left-over temporary files), sorted.
static std::vector<std::string> strays(const std::string& dir) {
    std::vector<std::string> out;
    DIR* d = opendir(dir.c_str());
    if (!d) return out;
    while (struct dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name != "." && name != ".." && name != "save") out.push_back(name);
    }
    closedir(d);
    std::sort(out.begin(), out.end());
    return out;
}

// Empties and removes dir.
static void remove_dir(const std::string& dir) {
    for (const std::string& name : strays(dir)) remove((dir + "/" + name).c_str());
    remove((dir + "/save").c_str());
    rmdir(dir.c_str());
}

// Complete records, each with more progress than the one before and another
// key swap, so that a write of record(2) over record(1) leaves record(2).
static SaveData record(int which) {
    reset_save();
    SaveData s = save_data;
    s.key_swap = which & 1;
    for (int d = 0; d < 3; d++) {
        s.completed[d] = d < which;
        s.best_score[d][0] = 1000 * which + d;
        for (int j = 0; j < 3; j++) s.treasure[d][j] = (d * 3 + j) % 4 < which;
    }
    s.full_clear = which >= 2;
    return s;
}

// What writing `writer` over `disk` leaves when `disk` has more progress:
// disk's progress with the writer's key swap.
static SaveData with_key_of(const SaveData& disk, const SaveData& writer) {
    SaveData s = disk;
    s.key_swap = writer.key_swap;
    return s;
}

static std::vector<uint8_t> bytes_of(const SaveData& s) {
    const uint8_t* p = (const uint8_t*)&s;
    return std::vector<uint8_t>(p, p + sizeof s);
}

// ---- Every step of the write failing ----

struct FaultCase {
    const char* name;
    FaultPoint point;
};

static const FaultCase fault_cases[] = {
    {"temporary file cannot be made", FAULT_MKSTEMP},
    {"disk full during the write", FAULT_WRITE},
    {"mode cannot be set", FAULT_FCHMOD},
    {"sync fails", FAULT_FSYNC},
    {"close fails", FAULT_CLOSE},
    {"rename fails", FAULT_RENAME},
};

TEST(SaveFaults, FailedWriteKeepsTheOldSaveAndLeavesNoTemporaryFile) {
    const std::string dir = make_dir();
    const std::string path = dir + "/save";
    const SaveData old_record = record(1), new_record = record(2);
    for (const FaultCase& c : fault_cases) {
        SCOPED_TRACE(c.name);
        remove(path.c_str());
        save_data = old_record;
        ASSERT_EQ(write_save_to(path.c_str()), 0);

        save_data = new_record;
        armed = c.point;
        EXPECT_EQ(write_save_to(path.c_str()), -1);
        armed = FAULT_NONE;
        EXPECT_EQ(file_bytes(path), bytes_of(old_record));
        EXPECT_EQ(strays(dir), std::vector<std::string>());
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
        EXPECT_EQ(strays(dir), std::vector<std::string>());
    }
    remove_dir(dir);
}

// ---- A save that is there but cannot be read ----

// The player's progress may be in it: it is never written over in that run,
// however many save points follow, and the game plays on with the defaults.
// The injected faults stand for EIO and friends; the real ones are a save
// without read permission and a process out of file descriptors.
TEST(SaveFaults, SaveThatCannotBeReadIsNeverWrittenOver) {
    struct ReadCase {
        const char* name;
        FaultPoint point;
        int error;  // with FAULT_OPEN
        int real;   // 1: a write-only save read by its owner; 2: no descriptor left
    };
    static const ReadCase cases[] = {
        {"open fails with EIO", FAULT_OPEN, EIO, 0},
        {"open fails with EACCES", FAULT_OPEN, EACCES, 0},
        {"open fails with EMFILE", FAULT_OPEN, EMFILE, 0},
        {"read fails with EIO", FAULT_READ, 0, 0},
        {"write-only save", FAULT_NONE, 0, 1},
        {"no file descriptor left", FAULT_NONE, 0, 2},
    };
    const SaveData progress = record(2);
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = make_dir();
        const std::string path = dir + "/save";
        save_data = progress;
        ASSERT_EQ(write_save_to(path.c_str()), 0);
        // In a child: the lock lasts for the rest of the run, and the real
        // faults need another user or a lower limit.
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (c.real == 1) {
                if (chmod(path.c_str(), 0200) != 0) _exit(10);
                // Root reads anything: the save's owner is an ordinary user.
                if (geteuid() == 0 && (chown(path.c_str(), 65534, 65534) != 0 || chmod(dir.c_str(), 0777) != 0 ||
                                       setgid(65534) != 0 || setuid(65534) != 0))
                    _exit(11);
            }
            std::vector<int> spent;
            if (c.real == 2) {
                struct rlimit r = {64, 64};
                if (setrlimit(RLIMIT_NOFILE, &r) != 0) _exit(12);
                for (int fd; (fd = dup(2)) >= 0;) spent.push_back(fd);
            }
            open_errno = c.error;
            armed = c.point;
            memset(&save_data, 0x55, sizeof save_data);
            read_save_from(path.c_str());
            armed = FAULT_NONE;
            for (int fd : spent) __real_close(fd);
            SaveData defaults;
            reset_save();
            defaults = save_data;
            save_data = defaults;
            // The title's entry, a run start, the ending: none of them writes.
            for (int point = 0; point < 3; point++) {
                if (write_save_to(path.c_str()) != -1) _exit(20 + point);
                save_data.key_swap ^= 1;
            }
            _exit(0);
        }
        int status = -1;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        chmod(path.c_str(), 0600);
        EXPECT_EQ(file_bytes(path), bytes_of(progress));
        EXPECT_EQ(strays(dir), std::vector<std::string>());
        chmod(dir.c_str(), 0700);
        remove_dir(dir);
    }
}

// A save that turns unreadable after start-up (a failing disk) is not written
// over at the save point either; once it reads again, the next one saves.
TEST(SaveFaults, SaveUnreadableAtASavePointIsKept) {
    const std::string dir = make_dir();
    const std::string path = dir + "/save";
    const SaveData old_record = record(1), new_record = record(2);
    save_data = old_record;
    ASSERT_EQ(write_save_to(path.c_str()), 0);
    read_save_from(path.c_str());
    save_data = new_record;
    for (FaultPoint point : {FAULT_OPEN, FAULT_READ}) {
        SCOPED_TRACE(point);
        open_errno = EIO;
        armed = point;
        EXPECT_EQ(write_save_to(path.c_str()), -1);
        armed = FAULT_NONE;
        EXPECT_EQ(file_bytes(path), bytes_of(old_record));
        EXPECT_EQ(strays(dir), std::vector<std::string>());
    }
    EXPECT_EQ(write_save_to(path.c_str()), 0);
    EXPECT_EQ(file_bytes(path), bytes_of(new_record));
    remove_dir(dir);
}

// ---- Two copies' writes overlapping ----

// A second copy writes its newer record after this one has merged with the
// disk but before its rename lands. The second copy must not be told its
// progress is saved when the rename then replaces it: either its write waits
// its turn and says it failed (the copy keeps the progress in memory and saves
// it at its next save point), or it lands and stays.
TEST(SaveFaults, AnOverlappingWriteIsNeverLostWhileReportedSaved) {
    const std::string dir = make_dir();
    const std::string path = dir + "/save";
    const SaveData older = record(1), newer = record(2);
    save_data = older;
    ASSERT_EQ(write_save_to(path.c_str()), 0);
    race_record = newer;
    race_path = path.c_str();
    race_saved = -1;
    armed = FAULT_RACE;
    EXPECT_EQ(write_save_to(path.c_str()), 0);
    armed = FAULT_NONE;
    const std::vector<uint8_t> left = file_bytes(path);
    if (race_saved == 0)
        EXPECT_EQ(left, bytes_of(with_key_of(newer, older))) << "the second copy was told it saved, and lost it";
    else
        EXPECT_EQ(left, bytes_of(older));
    // The second copy's next save point.
    save_data = newer;
    EXPECT_EQ(write_save_to(path.c_str()), 0);
    EXPECT_EQ(file_bytes(path), bytes_of(newer));
    EXPECT_EQ(strays(dir), std::vector<std::string>());
    remove_dir(dir);
}

// ---- A full disk: the file size limit cuts every write at `limit` bytes ----

TEST(SaveFaults, FullDiskKeepsTheOldSave) {
    const std::string dir = make_dir();
    const std::string path = dir + "/save";
    const SaveData old_record = record(1), new_record = record(2);
    for (int limit : {0, 1, 16, 60, 107}) {
        SCOPED_TRACE(limit);
        remove(path.c_str());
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
        EXPECT_EQ(strays(dir), std::vector<std::string>());
    }
    remove_dir(dir);
}

// ---- Killed while writing, many times over ----

TEST(SaveFaults, KilledWhileWritingLeavesTheOldOrTheNewRecord) {
    const std::string dir = make_dir();
    const std::string path = dir + "/save";
    // Once b has landed, a write of a merges into b's progress with a's key.
    const SaveData a = record(1), b = record(2);
    save_data = a;
    ASSERT_EQ(write_save_to(path.c_str()), 0);
    const std::vector<uint8_t> bytes_a = bytes_of(a), bytes_b = bytes_of(b), bytes_ab = bytes_of(with_key_of(b, a));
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
        ASSERT_TRUE(now == bytes_a || now == bytes_b || now == bytes_ab)
            << "round " << round << ": save of " << now.size() << " bytes is no written record";
        saw_a += now == bytes_ab;
        saw_b += now == bytes_b;
        // The game reads it back as it was written (a stale temporary file is ignored).
        read_save_from(path.c_str());
        EXPECT_EQ(bytes_of(save_data), now);
    }
    EXPECT_EQ(kills, 200);
    // Both records turned up, so the kills did land in the middle of the writing.
    EXPECT_GT(saw_a, 0);
    EXPECT_GT(saw_b, 0);
    remove_dir(dir);
}

// ---- Two copies of the game sharing one save ----

static double now_ms() {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

static pid_t start_writer(const std::string& path, const SaveData& s) {
    pid_t child = fork();
    if (child == 0) {
        save_data = s;
        for (;;) write_save_to(path.c_str());
    }
    return child;
}

// Two writers save over and over at once; one of them is killed at a random
// moment while the other goes on for a while, then that one is killed too.
// Meanwhile the save is read over and over: every read, and the file left at
// the end, is one whole record.
TEST(SaveFaults, TwoCopiesWritingAtOnceLeaveAWholeRecord) {
    const std::string dir = make_dir();
    const std::string path = dir + "/save";
    const SaveData a = record(1), b = record(2);
    save_data = a;
    ASSERT_EQ(write_save_to(path.c_str()), 0);
    // Once b has landed, a's writes merge into b's progress with a's key.
    const std::vector<uint8_t> bytes_a = bytes_of(a), bytes_b = bytes_of(b), bytes_ab = bytes_of(with_key_of(b, a));
    uint32_t lcg = 2024;
    int reads = 0, saw_a = 0, saw_b = 0;
    for (int round = 0; round < 150; round++) {
        pid_t writers[2] = {start_writer(path, a), start_writer(path, b)};
        ASSERT_GT(writers[0], 0);
        ASSERT_GT(writers[1], 0);
        lcg = lcg * 1103515245u + 12345u;
        const double kill_first = now_ms() + 0.2 + (lcg >> 8) % 3000 / 1000.0;  // 0.2 .. 3.2 ms
        const double kill_second = kill_first + 3.0;
        const int first = round & 1;
        bool first_killed = false;
        std::string bad;
        for (;;) {
            const double t = now_ms();
            if (!first_killed && t >= kill_first) {
                kill(writers[first], SIGKILL);
                waitpid(writers[first], nullptr, 0);
                first_killed = true;
            }
            if (t >= kill_second) break;
            const std::vector<uint8_t> seen = file_bytes(path);
            reads++;
            if (seen != bytes_a && seen != bytes_b && seen != bytes_ab) {
                bad = "a read found a save of " + std::to_string(seen.size()) + " bytes";
                break;
            }
        }
        if (!first_killed) {
            kill(writers[first], SIGKILL);
            waitpid(writers[first], nullptr, 0);
        }
        kill(writers[1 - first], SIGKILL);
        waitpid(writers[1 - first], nullptr, 0);
        ASSERT_EQ(bad, "") << "round " << round;
        const std::vector<uint8_t> left = file_bytes(path);
        ASSERT_TRUE(left == bytes_a || left == bytes_b || left == bytes_ab)
            << "round " << round << ": save of " << left.size() << " bytes is no written record";
        // Progress never goes back: once b's is there it stays.
        ASSERT_FALSE(saw_b + saw_a > 0 && left == bytes_a) << "round " << round << ": b's progress was undone";
        saw_a += left == bytes_ab;
        saw_b += left == bytes_b;
        read_save_from(path.c_str());
        EXPECT_EQ(bytes_of(save_data), left);
        // A writer killed mid-write may leave its own temporary file; it is
        // never the save, and nothing else is left.
        for (const std::string& name : strays(dir)) {
            EXPECT_EQ(name.compare(0, 9, "save.tmp-"), 0) << name;
            remove((dir + "/" + name).c_str());
        }
    }
    EXPECT_GT(reads, 60);
    // Both copies' records won at times, so the writes did overlap.
    EXPECT_GT(saw_a, 0);
    EXPECT_GT(saw_b, 0);
    remove_dir(dir);
}
