// Scratch directory, file writing and the short frame runner of the fuzz
// targets. The frames run without a GL context: drawing calls then do
// nothing, but the game's own drawing code still computes every index it uses.
#include "fuzz_common.h"

#include "data/stage_file.h"
#include "game/frame.h"
#include "game/game.h"
#include "platform/input.h"
#include "platform/main_loop.h"
#include "platform/texture.h"

#include <ftw.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static int entered = 0;
static char scratch[4096];

static int remove_entry(const char* path, const struct stat*, int, struct FTW*) {
    remove(path);
    return 0;
}

// At a normal exit (libFuzzer's end of a run) the scratch directory goes; a
// crash leaves it for the caller's own clean-up (scripts/fuzz.sh removes its
// whole scratch area).
static void remove_scratch() { nftw(scratch, remove_entry, 16, FTW_DEPTH | FTW_PHYS); }

void fuzz_enter_scratch() {
    if (entered) return;
    entered = 1;
    const char* base = getenv("TMPDIR");
    snprintf(scratch, sizeof scratch, "%s/kv-fuzz-XXXXXX", base && *base ? base : "/tmp");
    if (!mkdtemp(scratch)) {
        fprintf(stderr, "fuzz: no scratch directory %s\n", scratch);
        abort();
    }
    atexit(remove_scratch);
    if (chdir(scratch) != 0 || mkdir("data", 0755) != 0) {
        fprintf(stderr, "fuzz: cannot use the scratch directory %s\n", scratch);
        abort();
    }
    // The headless start-up; the data directory is still empty, so only the
    // save's defaults and the opening come of the loading.
    init_platform_tables();
    open_session(INPUT_GIVEN, DEVICES_NONE);
    game_begin(1, 0, 0, 0, 0);
}

void fuzz_write_file(const char* path, const uint8_t* data, size_t size) {
    FILE* f = fopen(path, "wb");
    if (!f || (size && fwrite(data, 1, size, f) != size) || fclose(f) != 0) {
        fprintf(stderr, "fuzz: cannot write %s\n", path);
        abort();
    }
}

// The fixed pattern: run right, a jump of 10 frames every 37, a shot press
// every 13 frames, a stretch left every 150.
static int default_held(int f) {
    int held = (f % 150) < 120 ? 2 : 1;
    if (f % 37 < 10) held |= 16;
    if (f % 13 < 2) held |= 32;
    if (f % 90 > 80) held |= 8;
    return held;
}

void fuzz_run_frames(int frames, const uint8_t* script, size_t script_size) {
    for (int b = 0; b < BUTTON_COUNT; b++) button_hold[b] = -1;
    late_frame = 0;
    for (int f = 0; f < frames; f++) {
        int held = script_size ? script[(size_t)f % script_size] : default_held(f);
        game_frame((unsigned)held, 0, 0);
    }
}

void fuzz_check(int ok, const char* what) {
    if (!ok) {
        fprintf(stderr, "fuzz: %s\n", what);
        abort();
    }
}

void fuzz_check_stage_indexable(const StageData* record) {
    fuzz_check(
        record->width >= 0 && record->height >= 0 && (long long)record->width * record->height <= MAX_STAGE_TILES,
        "stage map size not clamped");
    fuzz_check(record->entry_count >= 0 && record->entry_count <= MAX_STAGE_ENTRIES, "entry count not clamped");
}

void fuzz_load_stage(const char* path, int text, const uint8_t* data, size_t size, StageData* record) {
    fuzz_write_file(path, data, size);
    memset(record, 0, sizeof *record);
    fuzz_check(load_stage(record, path, text) == 0, text ? "text stage did not open" : "binary stage did not open");
    fuzz_check_stage_indexable(record);
}

int fuzz_read_image(const uint8_t* data, size_t size, IndexedImage* image) {
    fuzz_write_file("data/img_fuzz", data, size);
    if (read_indexed_image("data/img_fuzz", image) != 0) {
        fuzz_check(image->pixels == nullptr, "failed read kept pixels");
        return -1;
    }
    fuzz_check(image->width > 0 && image->height > 0, "read an image of no size");
    // 16 header bytes and a 768-byte palette stand before the indices.
    fuzz_check((long long)image->width * image->height <= (long long)size - (16 + 768),
               "more pixels than the file holds");
    return 0;
}
