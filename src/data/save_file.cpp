// The save file "save": the SaveData record's 108 bytes. A file without the
// magic is foreign and gives the defaults; so does anything at that name that
// is not a regular file (a FIFO, a device, a directory), which is never read
// from nor written over. Writing goes through a uniquely named temporary file
// beside the save's real target (through symbolic links), renamed over it only
// once every byte is on the disk, so a crash, a full disk or a second copy of
// the game writing at the same moment never costs the previous save. A save
// that the player cannot write is left as it is.
//
// Progress only grows, so a write first merges with the record on disk: a
// second copy of the game (or a second browser tab) started earlier carries an
// older record, and writing it as it stands would undo what the newer copy
// saved. A save that is there but cannot be read (an I/O error, no read
// permission, no file descriptor left) could hold any progress at all, so it is
// never written over in that run.
#include "data/save_file.h"

#include <errno.h>
#include <fcntl.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "platform/file_write.h"

static_assert(sizeof(SaveData) == 108, "SaveData is the file's 108 bytes");
static_assert(offsetof(SaveData, best_score) == 32, "best_score at offset 32");
static_assert(offsetof(SaveData, treasure) == 68, "treasure at offset 68");
static_assert(offsetof(SaveData, full_clear) == 104, "full_clear at offset 104");

const char SAVE_MAGIC[16] = {'K', 'E', 'S', 'T', 'A', 'V', 'I', 'M', 'S', 'A', 'V', 'E', 'D', 'A', 'T', 'A'};

SaveData save_data;

// Set when the save read at start-up was there but could not be read: nothing
// is written for the rest of the run.
static int save_unreadable = 0;
// The player is told once per run about a save that cannot be read.
static int save_fault_told = 0;

// Tries, a millisecond apart, to take the save's lock while another copy of
// the game writes.
static const int SAVE_LOCK_ATTEMPTS = 2000;

void reset_save() {
    memset(&save_data, 0, sizeof save_data);
    memcpy(save_data.magic, SAVE_MAGIC, sizeof save_data.magic);
}

// Reads up to size bytes, fewer at the end of the file: 0, or -1 (errno set)
// on a read error.
static int read_fully(int fd, void* buffer, size_t size) {
    size_t got = 0;
    while (got < size) {
        ssize_t n = read(fd, (char*)buffer + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        got += (size_t)n;
    }
    return 0;
}

// One line on standard error, the first time in the run.
static void tell_unreadable(const char* path, int error) {
    if (save_fault_told) return;
    save_fault_told = 1;
    fprintf(stderr, "kestavim: cannot read the save file \"%s\" (%s); it is kept as it is and this run saves nothing\n",
            path, strerror(error));
}

// Reads the record at path into *record, as far as the file goes. 1 when a
// regular file was read, 0 when there is none (nothing at that name, or
// something that is not a regular file, which reads as missing), -1 (errno
// set) when a file is there but cannot be read.
static int read_record(const char* path, SaveData* record) {
    // Opened without blocking, so that a FIFO with no writer cannot stall the
    // start-up; only a regular file is then read.
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? 0 : -1;
    struct stat st;
    int result = 1;
    if (fstat(fd, &st) != 0 || (S_ISREG(st.st_mode) && read_fully(fd, record, sizeof *record) != 0))
        result = -1;
    else if (!S_ISREG(st.st_mode))
        result = 0;
    int error = errno;
    close(fd);
    errno = error;
    return result;
}

void read_save_from(const char* path) {
    // A short file with the magic keeps the rest of the record as it was.
    int got = read_record(path, &save_data);
    save_unreadable = got < 0;
    if (got < 0) tell_unreadable(path, errno);
    if (got == 1 && memcmp(save_data.magic, SAVE_MAGIC, sizeof save_data.magic) == 0) {
        // Readers index tables with the flag; any non-zero value already
        // meant "swapped" to the key bindings, so it is stored as 1.
        if (save_data.key_swap != 0) save_data.key_swap = 1;
        return;
    }
    reset_save();
}

void read_save() {
    remove_stale_save_temporaries("save");
    read_save_from("save");
}

// The better of two flags: 1 counts for every reader, another non-zero value
// only for the ending's full-clear test (which takes any non-zero treasure),
// 0 for none.
static int32_t better_flag(int32_t a, int32_t b) {
    if (a == 1 || b == 1) return 1;
    return a != 0 ? a : b;
}

// The record to write: the writer's, with each progress field raised to the
// one on disk where that is better. The key swap and the unused score columns
// stay the writer's.
static void merge_progress(SaveData* out, const SaveData& disk) {
    for (int d = 0; d < DIFFICULTY_COUNT; d++) {
        out->completed[d] = better_flag(out->completed[d], disk.completed[d]);
        if (disk.best_score[d][0] > out->best_score[d][0]) out->best_score[d][0] = disk.best_score[d][0];
        for (int j = 0; j < 3; j++) out->treasure[d][j] = better_flag(out->treasure[d][j], disk.treasure[d][j]);
    }
    out->full_clear = better_flag(out->full_clear, disk.full_clear);
}

// Takes the lock that keeps two copies of the game from merging at once
// (each would write its merge without the other's progress): an exclusive
// flock on the save's directory, released when dir_fd is closed or the writer
// dies. A writer holds it for the few milliseconds of one write; one stopped
// in the middle (SIGSTOP) makes the other give up this save point after about
// two seconds rather than freeze. Where the file system has no such locks the
// write goes on without. 0 to go on, -1 to give up.
static int lock_save_directory(int dir_fd) {
    for (int attempt = 0; attempt < SAVE_LOCK_ATTEMPTS;) {
        if (flock(dir_fd, LOCK_EX | LOCK_NB) == 0) return 0;
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) return 0;
        struct timespec pause = {0, 1000000};
        nanosleep(&pause, 0);
        attempt++;
    }
    return -1;
}

// The write itself, under the lock: target is the save's real file.
static int write_merged(const char* target) {
    // An existing target is written over only when it is a regular file the
    // player may write and that has a write bit (a save made read-only by
    // its owner stays as it is, even for root). The new file keeps its mode.
    struct stat st;
    mode_t mode;
    int existed = 0;
    if (stat(target, &st) == 0) {
        if (!S_ISREG(st.st_mode) || (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
            faccessat(AT_FDCWD, target, W_OK, AT_EACCESS) != 0)
            return -1;
        mode = st.st_mode & 07777;
        existed = 1;
    } else if (errno == ENOENT) {
        // The mode a plain new file would get.
        mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    } else {
        return -1;
    }

    // What another copy saved since this one read the save stays. A record on
    // disk that cannot be read now is not written over; one without the magic
    // is foreign and gives nothing. save_data itself is not changed: the game
    // plays on with what it read at start-up.
    SaveData out = save_data;
    if (existed) {
        SaveData disk;
        memset(&disk, 0, sizeof disk);
        int got = read_record(target, &disk);
        if (got < 0) {
            tell_unreadable(target, errno);
            return -1;
        }
        if (got == 1 && memcmp(disk.magic, SAVE_MAGIC, sizeof disk.magic) == 0) merge_progress(&out, disk);
    }

    char temp[FILE_WRITE_PATH_MAX];
    int n = snprintf(temp, sizeof temp, "%s.tmp-XXXXXX", target);
    if (n < 0 || n >= (int)sizeof temp) return -1;
    int fd = mkstemp(temp);
    if (fd < 0) return -1;
    int ok = write_fully(fd, &out, sizeof out) == 0 && fchmod(fd, mode) == 0;
    // Root writing a player's save gives it back to the player.
    if (ok && existed && geteuid() == 0 && fchown(fd, st.st_uid, st.st_gid) != 0) ok = 0;
    ok = ok && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (!ok || rename(temp, target) != 0) {
        unlink(temp);
        return -1;
    }

    return 0;
}

int write_save_to(const char* path) {
    if (save_unreadable) return -1;
    char target[FILE_WRITE_PATH_MAX];
    if (write_target(path, target) != 0) return -1;
    char dir[FILE_WRITE_PATH_MAX];
    directory_of(target, dir);
    // A directory that cannot be opened (missing, no read permission) is
    // written without the lock, or not at all.
    int dir_fd = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd >= 0 && lock_save_directory(dir_fd) != 0) {
        close(dir_fd);
        return -1;
    }
    int result = write_merged(target);
    if (dir_fd >= 0) {
        // The rename itself reaches the disk with the directory. The record
        // is in place either way, so a failure here is not a failed save.
        if (result == 0) fsync(dir_fd);
        close(dir_fd);
    }
    return result;
}

int write_save() { return write_save_to("save"); }

void remove_stale_save_temporaries(const char* path) {
    char target[FILE_WRITE_PATH_MAX];
    if (write_target(path, target) != 0) return;
    char dir[FILE_WRITE_PATH_MAX];
    directory_of(target, dir);
    const char* slash = strrchr(target, '/');
    if (!*(slash ? slash + 1 : target)) return;
    remove_stale_temporaries(dir, target);
}
