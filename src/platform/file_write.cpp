/*
 * Path and descriptor helpers that keep no state between calls. write_target follows symbolic
 * links to the final path, directory_of cuts out its directory, and remove_stale_temporaries takes
 * such a pair to scan for names that is_our_temporary accepts. The clean-up reports no failure; it
 * just leaves files behind.
 */
#include "platform/file_write.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

// Symbolic links followed before giving up (a loop).
static const int WRITE_LINK_HOPS = 40;
// Age in seconds past which a temporary file is a killed writer's leftover.
static const int TEMPORARY_STALE_SECONDS = 60;

int write_target(const char* path, char* target) {
    if (strlen(path) >= (size_t)FILE_WRITE_PATH_MAX) return -1;
    strcpy(target, path);
    for (int hop = 0;; hop++) {
        char link[FILE_WRITE_PATH_MAX];
        ssize_t n = readlink(target, link, sizeof link);
        if (n < 0) return errno == EINVAL || errno == ENOENT ? 0 : -1;  // not a link, or nothing there yet
        // readlink cuts a long link without an error, so a full buffer counts as too long. Forty
        // links are followed; the 41st fails.
        if (n >= (ssize_t)sizeof link || hop == WRITE_LINK_HOPS) return -1;
        link[n] = 0;
        if (link[0] == '/') {
            strcpy(target, link);
            continue;
        }
        // A relative link: replace the last component of target with it.
        char* slash = strrchr(target, '/');
        // Target "/a/b" with link "c/d" keeps 3 bytes and becomes "/a/c/d"; without a slash the
        // link replaces everything.
        size_t keep = slash ? (size_t)(slash - target) + 1 : 0;
        if (keep + (size_t)n >= (size_t)FILE_WRITE_PATH_MAX) return -1;
        memcpy(target + keep, link, (size_t)n + 1);
    }
}

void directory_of(const char* path, char* dir) {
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

int write_fully(int fd, const void* buffer, size_t size) {
    size_t put = 0;
    while (put < size) {
        ssize_t n = write(fd, (const char*)buffer + put, size - put);
        if (n < 0 && errno == EINTR) continue;
        // Zero counts as failure too, since retrying without progress could loop forever.
        if (n <= 0) return -1;
        put += (size_t)n;
    }
    return 0;
}

int is_our_temporary(const char* entry, const char* name) {
    const size_t n = strlen(name);
    if (strncmp(entry, name, n) != 0 || strncmp(entry + n, ".tmp-", 5) != 0) return 0;
    const char* tail = entry + n + 5;
    // The length check comes first so that the loop reads exactly six characters.
    if (strlen(tail) != 6) return 0;
    for (int i = 0; i < 6; i++) {
        char c = tail[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return 0;
    }
    return 1;
}

void remove_stale_temporaries(const char* dir, const char* target) {
    const char* slash = strrchr(target, '/');
    const char* name = slash ? slash + 1 : target;
    int dir_fd = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd < 0) return;
    // On success the stream owns dir_fd, which stays usable below until closedir closes it; only a
    // failed fdopendir needs the explicit close.
    DIR* d = fdopendir(dir_fd);
    if (!d) {
        close(dir_fd);
        return;
    }
    const time_t now = time(0);
    while (struct dirent* e = readdir(d)) {
        if (!is_our_temporary(e->d_name, name)) continue;
        struct stat st;
        if (fstatat(dir_fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
        // A file exactly 60 seconds old is removed; one dated in the future stays.
        if (st.st_mtime > now - TEMPORARY_STALE_SECONDS) continue;
        unlinkat(dir_fd, e->d_name, 0);
    }
    closedir(d);
}
