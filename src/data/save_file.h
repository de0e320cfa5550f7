// The save record: what lasts from one run of the program to the next, kept
// byte for byte in the file "save" in the working directory.
#pragma once
#include <stdint.h>

// 108 bytes, identical in memory and in the file. Whole program: filled by
// read_save at start-up, changed in memory by the title, treasures and ending,
// written by write_save at the save points.
struct SaveData {
    char magic[16];            // "KESTAVIMSAVEDATA", no terminating zero
    int32_t key_swap;          // 0 z jumps / x shoots, 1 swapped
    int32_t completed[3];      // per difficulty: 1 once a run reached the ending
    int32_t best_score[3][3];  // [d][0] best final score; [d][1], [d][2] always 0
    int32_t treasure[3][3];    // [d][j]: 1 once treasure j was taken on d
    int32_t full_clear;        // 1 once HARD ended with all nine treasures
};

extern const char SAVE_MAGIC[16];
extern SaveData save_data;

// Fills save_data from "save", or with the defaults when the file is missing,
// is not a regular file or its magic differs. Never blocks (a FIFO there reads
// as missing). A key_swap other than 0 or 1 is read as 1 (swapped).
void read_save();
// The same from another file (tests, tools).
void read_save_from(const char* path);

// Sets save_data to the defaults (magic, everything else 0).
void reset_save();

// Writes save_data to "save" (or, when "save" is a symbolic link, to the end of
// its chain of links) through a uniquely named temporary file beside it, synced
// and renamed over it, so an interrupted write or a second copy of the game
// writing at once keeps a whole record there. An existing target that is not a
// regular file, or that the player cannot write or has made read-only, is left
// alone. The file's mode is kept. 0 on success, -1 if nothing was saved.
int write_save();
int write_save_to(const char* path);
