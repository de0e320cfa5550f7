// The save record: what lasts from one run of the program to the next, kept
// byte for byte in the file "save" in the working directory.
#pragma once
#include <stdint.h>

#include "data/run_shape.h"

// 108 bytes, identical in memory and in the file. Whole program: filled by
// read_save at start-up, changed in memory by the title, treasures and ending,
// written by write_save at the save points.
struct SaveData {
    char magic[16];                           // "KESTAVIMSAVEDATA", no terminating zero
    int32_t key_swap;                         // 0 z jumps / x shoots, 1 swapped
    int32_t completed[DIFFICULTY_COUNT];      // per difficulty: 1 once a run reached the ending
    int32_t best_score[DIFFICULTY_COUNT][3];  // [d][0] best final score; [d][1], [d][2] always 0
    int32_t treasure[DIFFICULTY_COUNT][3];    // [d][j]: 1 once treasure j was taken on d
    int32_t full_clear;                       // 1 once HARD ended with all nine treasures
};

extern const char SAVE_MAGIC[16];
extern SaveData save_data;

// Fills save_data from "save", or with the defaults when the file is missing,
// is not a regular file or its magic differs. Never blocks (a FIFO there reads
// as missing). A key_swap other than 0 or 1 is read as 1 (swapped). A save
// that is there but cannot be read (EIO, EACCES, EMFILE, ...) also gives the
// defaults, is said once on standard error, and makes every write_save of the
// run fail without touching it. Called at start-up; first removes the
// temporary files that killed writers left (remove_stale_save_temporaries).
void read_save();
// The same from another file (tests, tools), without the clean-up.
void read_save_from(const char* path);

// Removes, in the directory of the save's target (through symbolic links),
// the regular files named like write_save's temporary files for it
// ("<name>.tmp-" and six letters or digits) that are more than a minute old.
void remove_stale_save_temporaries(const char* path);

// Sets save_data to the defaults (magic, everything else 0).
void reset_save();

// Writes save_data to "save" (or, when "save" is a symbolic link, to the end of
// its chain of links) through a uniquely named temporary file beside it, synced
// and renamed over it, so an interrupted write or a second copy of the game
// writing at once keeps a whole record there. The record written is save_data
// merged with the one on disk: completed, best_score[d][0], treasure and
// full_clear each take the better of the two (a flag of 1 over anything, a
// higher score), key_swap is save_data's; save_data itself is unchanged. An
// existing target that is not a regular file, that cannot be read now, or that
// the player cannot write or has made read-only, is left alone, as is every
// save after read_save found one it could not read. The file's mode is kept.
// 0 on success, -1 if nothing was saved.
int write_save();
int write_save_to(const char* path);
