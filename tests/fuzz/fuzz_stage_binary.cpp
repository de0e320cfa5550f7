// Fuzz target: the binary stage file. The first 18448 bytes are the file
// data/stg_00 (a shorter input is a truncated file); bytes past the record
// are the held buttons of the 300 frames played on it, so that whatever the
// loader lets through meets the collision, actor and drawing code.
#include "fuzz_common.h"

#include "data/stage_file.h"
#include "game/game.h"
#include "platform/main_loop.h"
#include "stage/flow.h"
#include "stage/mode_request.h"
#include "stage/player.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_enter_scratch();
    size_t file_size = size < (size_t)STAGE_FILE_SIZE ? size : (size_t)STAGE_FILE_SIZE;
    fuzz_write_file("data/stg_00", data, file_size);

    difficulty = DIFF_EASY;
    stage_index = 0;
    score = 0;
    player.lives = 3;
    game_mode = MODE_STAGE;
    mode_enter_pending = 1;
    fuzz_run_frames(1, nullptr, 0);
    // The record the stage began with must be safe to index.
    const StageData& s = current_stage;
    fuzz_check(s.width >= 0 && s.height >= 0 && (long long)s.width * s.height <= MAX_STAGE_TILES,
               "stage map size not clamped");
    fuzz_check(s.entry_count >= 0 && s.entry_count <= MAX_STAGE_ENTRIES, "entry count not clamped");
    fuzz_run_frames(300, data + file_size, size - file_size);
    return 0;
}
