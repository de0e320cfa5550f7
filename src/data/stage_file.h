// The stage record: its binary file form (the record's bytes), the
// comma-separated text form that the loader also reads, and the binary writer.
#pragma once
#include <stdint.h>

enum {
    MAX_STAGE_TILES = 8192,
    MAX_STAGE_ENTRIES = 256,
    PLAYER_START = 160,  // entry type of the cat's start spot
    STAGE_FILE_SIZE = 18448,
};

// One spawn spot, 8 bytes.
struct StageEntry {
    int16_t reserved;  // loaded, never read
    int16_t type;      // 160 PLAYER_START; below 160 the EnemyKind; above ignored
    int16_t x;         // world pixels
    int16_t y;         // world pixels
};

// One stage, 18448 bytes, identical in memory and in the binary file.
struct StageData {
    int32_t theme;                    // background = theme % 20, tile set = theme / 20
    int32_t width;                    // tiles
    int32_t height;                   // tiles
    uint16_t tiles[MAX_STAGE_TILES];  // column c, row r at r * width + c; 0 empty
    int32_t entry_count;              // entries used
    StageEntry entries[MAX_STAGE_ENTRIES];
};

// The stage being played. Zero at start; filled only by load_stage at stage
// start; block breaking clears tiles until the next load.
extern StageData current_stage;

// Fills record from path: binary (text_mode 0) or text form. 0 if the file
// opened, -1 if not (record untouched). Afterwards width, height and
// entry_count are safe to index with (see sanitize_stage).
int load_stage(StageData* record, const char* path, int text_mode);

// Writes the binary form (18448 bytes). -1 for text_mode != 0 or a file that
// does not open, else 0.
int save_stage(const StageData* record, const char* path, int text_mode);

// Makes the record safe to index: a map that is not positive or exceeds 8192
// tiles becomes 0 x 0 (empty); entry_count is clamped to 0..256.
void sanitize_stage(StageData* record);
