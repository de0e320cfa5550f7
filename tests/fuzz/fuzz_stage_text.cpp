// Fuzz target: the text stage form. The input is the text file; what
// load_stage makes of it is written as data/stg_00 and played for 300 frames.
#include "fuzz_common.h"

#include "data/stage_file.h"
#include "game/game.h"
#include "platform/main_loop.h"
#include "stage/flow.h"
#include "stage/mode_request.h"
#include "stage/player.h"

#include <string.h>

static StageData record;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_enter_scratch();
    fuzz_write_file("stage.txt", data, size);
    memset(&record, 0, sizeof record);
    fuzz_check(load_stage(&record, "stage.txt", 1) == 0, "text stage did not open");
    fuzz_check(record.width >= 0 && record.height >= 0 &&
                   (long long)record.width * record.height <= MAX_STAGE_TILES,
               "stage map size not clamped");
    fuzz_check(record.entry_count >= 0 && record.entry_count <= MAX_STAGE_ENTRIES, "entry count not clamped");
    fuzz_check(save_stage(&record, "data/stg_00", 0) == 0, "binary stage not written");

    difficulty = DIFF_EASY;
    stage_index = 0;
    score = 0;
    player.lives = 3;
    game_mode = MODE_STAGE;
    mode_enter_pending = 1;
    fuzz_run_frames(300, nullptr, 0);
    return 0;
}
