// The save file "save": the SaveData record's 108 bytes. A file without the
// magic is foreign and gives the defaults; so does anything at that name that
// is not a regular file (a FIFO, a device, a directory), which is never read
// from nor written over. Writing goes through a uniquely named temporary file
// beside the save's real target (through symbolic links), renamed over it only
// once every byte is on the disk, so a crash, a full disk or a second copy of
// the game writing at the same moment never costs the previous save. A save
// that the player cannot write is left as it is.
#include "data/save_file.h"

#include <errno.h>
#include <fcntl.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static_assert(sizeof(SaveData) == 108, "SaveData is the file's 108 bytes");
static_assert(offsetof(SaveData, best_score) == 32, "best_score at offset 32");
static_assert(offsetof(SaveData, treasure) == 68, "treasure at offset 68");
static_assert(offsetof(SaveData, full_clear) == 104, "full_clear at offset 104");

const char SAVE_MAGIC[16] = {'K', 'E', 'S', 'T', 'A', 'V', 'I', 'M', 'S', 'A', 'V', 'E', 'D', 'A', 'T', 'A'};

SaveData save_data;

// Longest path handled, in bytes with the terminating zero; a longer one is
// not saved.
static const int SAVE_PATH_MAX = 4096;
// Symbolic links followed from "save" to its target before giving up (a loop).
static const int SAVE_LINK_HOPS = 40;

void reset_save() {
    memset(&save_data, 0, sizeof save_data);
    memcpy(save_data.magic, SAVE_MAGIC, sizeof save_data.magic);
}

// Reads up to size bytes; the count read, short at the end of the file or on
// an error.
static size_t read_fully(int fd, void* buffer, size_t size) {
    size_t got = 0;
    while (got < size) {
        ssize_t n = read(fd, (char*)buffer + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += (size_t)n;
    }
    return got;
}

static int write_fully(int fd, const void* buffer, size_t size) {
    size_t put = 0;
    while (put < size) {
        ssize_t n = write(fd, (const char*)buffer + put, size - put);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return -1;
        put += (size_t)n;
    }
    return 0;
}

void read_save_from(const char* path) {
    // Opened without blocking, so that a FIFO with no writer cannot stall the
    // start-up; only a regular file is then read.
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        struct stat st;
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
            // A short file with the magic keeps the rest of the record as it was.
            size_t got = read_fully(fd, &save_data, sizeof save_data);
            (void)got;
            close(fd);
            if (memcmp(save_data.magic, SAVE_MAGIC, sizeof save_data.magic) == 0) {
                // Readers index tables with the flag; any non-zero value already
                // meant "swapped" to the key bindings, so it is stored as 1.
                if (save_data.key_swap != 0) save_data.key_swap = 1;
                return;
            }
        } else {
            close(fd);
        }
    }
    reset_save();
}

void read_save() { read_save_from("save"); }

// The file that writing "path" lands in: path itself, or the end of its chain
// of symbolic links (each relative link read from its own directory). The
// target need not exist yet: a dangling link is followed to where it points,
// as the shell's ">" would. -1 for a loop or a path too long.
static int save_target(const char* path, char* target) {
    if (strlen(path) >= (size_t)SAVE_PATH_MAX) return -1;
    strcpy(target, path);
    for (int hop = 0;; hop++) {
        char link[SAVE_PATH_MAX];
        ssize_t n = readlink(target, link, sizeof link);
        if (n < 0) return errno == EINVAL || errno == ENOENT ? 0 : -1;  // not a link, or nothing there yet
        if (n >= (ssize_t)sizeof link || hop == SAVE_LINK_HOPS) return -1;
        link[n] = 0;
        if (link[0] == '/') {
            strcpy(target, link);
            continue;
        }
        // A relative link: replace the last component of target with it.
        char* slash = strrchr(target, '/');
        size_t keep = slash ? (size_t)(slash - target) + 1 : 0;
        if (keep + (size_t)n >= (size_t)SAVE_PATH_MAX) return -1;
        memcpy(target + keep, link, (size_t)n + 1);
    }
}

// The directory part of path, "." when it has none.
static void directory_of(const char* path, char* dir) {
    const char* slash = strrchr(path, '/');
    if (!slash) {
        strcpy(dir, ".");
    } else if (slash == path) {
        strcpy(dir, "/");
    } else {
        memcpy(dir, path, (size_t)(slash - path));
        dir[slash - path] = 0;
    }
}

int write_save_to(const char* path) {
    char target[SAVE_PATH_MAX];
    if (save_target(path, target) != 0) return -1;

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

    char temp[SAVE_PATH_MAX];
    int n = snprintf(temp, sizeof temp, "%s.tmp-XXXXXX", target);
    if (n < 0 || n >= (int)sizeof temp) return -1;
    int fd = mkstemp(temp);
    if (fd < 0) return -1;
    int ok = write_fully(fd, &save_data, sizeof save_data) == 0 && fchmod(fd, mode) == 0;
    // Root writing a player's save gives it back to the player.
    if (ok && existed && geteuid() == 0 && fchown(fd, st.st_uid, st.st_gid) != 0) ok = 0;
    ok = ok && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (!ok || rename(temp, target) != 0) {
        unlink(temp);
        return -1;
    }

    // The rename itself reaches the disk with the directory. The record is in
    // place either way, so a failure here is not a failed save.
    char dir[SAVE_PATH_MAX];
    directory_of(target, dir);
    int dir_fd = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd >= 0) {
        fsync(dir_fd);
        close(dir_fd);
    }
    return 0;
}

int write_save() { return write_save_to("save"); }
