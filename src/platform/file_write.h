// The helpers of an atomic file write that the save and the settings share:
// the real file a path lands in, its directory, writing every byte, and the
// clean-up of the temporary files a killed writer left behind.
#pragma once

#include <stddef.h>

// Longest path handled, in bytes with the terminating zero.
enum { FILE_WRITE_PATH_MAX = 4096 };

// The file that writing "path" lands in: path itself, or the end of its chain
// of symbolic links (each relative link read from its own directory), into
// target (FILE_WRITE_PATH_MAX bytes). The target need not exist yet: a
// dangling link is followed to where it points, as the shell's ">" would.
// 0, or -1 for a loop (more than 40 links) or a path too long.
int write_target(const char* path, char* target);

// The directory part of path into dir (as long as path): "." when it has
// none, "/" for a file at the root.
void directory_of(const char* path, char* dir);

// Writes all size bytes, going on after a signal: 0, or -1 on a failure.
int write_fully(int fd, const void* buffer, size_t size);

// 1 when entry is a name mkstemp made from "<name>.tmp-XXXXXX": name, ".tmp-",
// then six ASCII letters or digits.
int is_our_temporary(const char* entry, const char* name);

// Removes, from dir, the regular files named as temporaries of target's last
// component and older than a minute. A live writer keeps its temporary file
// for milliseconds; one a minute old belongs to a writer that was killed.
void remove_stale_temporaries(const char* dir, const char* target);
