// Shared by the fuzz targets: a private scratch working directory (the game
// reads data/ and save relative to it), file writing, and a short run of the
// game's own frames with held buttons taken from bytes.
#pragma once
#include <stddef.h>
#include <stdint.h>

// Makes a fresh directory with an empty data/ under $TMPDIR (once per
// process), enters it and readies the game's tables as start-up does.
// Later calls do nothing.
void fuzz_enter_scratch();

// Writes size bytes to path (replacing it). Aborts if the file cannot be written.
void fuzz_write_file(const char* path, const uint8_t* data, size_t size);

// Runs `frames` game frames from the current mode with mode_enter_pending set.
// Frame f holds the buttons of script[f % script_size] (bits L R U D J S);
// without a script, a fixed pattern of running, jumps and shots.
void fuzz_run_frames(int frames, const uint8_t* script, size_t script_size);

// Checks that a stage record is safe to index: a map of at most
// MAX_STAGE_TILES tiles with no negative side, an entry count in 0..256.
struct StageData;
void fuzz_check_stage_indexable(const StageData* record);

// Writes the input as the stage file `path`, loads it into a zeroed record in
// the text form (`text` 1) or the binary one, and checks that it opened and
// is safe to index.
void fuzz_load_stage(const char* path, int text, const uint8_t* data, size_t size, StageData* record);

// Writes the input as data/img_fuzz and reads it with read_indexed_image.
// A failed read must keep no pixels; a good one must hold an image of some
// size whose indices fit in the file. 0 when read (free the image), -1 not.
struct IndexedImage;
int fuzz_read_image(const uint8_t* data, size_t size, IndexedImage* image);

// Stops the process with a message when a loader let through a record that
// is not safe to index (a fault the sanitizers alone would not see).
void fuzz_check(int ok, const char* what);
