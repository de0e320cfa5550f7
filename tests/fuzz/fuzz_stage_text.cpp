// Fuzz target: the text stage form. The input is the text file; what
// load_stage makes of it is written as data/stg_00 and played for 300 frames.
#include "fuzz_common.h"

#include "data/stage_file.h"
#include "game/game.h"
#include "stage/flow.h"

static StageData record;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_enter_scratch();
    fuzz_load_stage("stage.txt", 1, data, size, &record);
    fuzz_check(save_stage(&record, "data/stg_00", 0) == 0, "binary stage not written");

    begin_run(DIFF_EASY, 0, 3);  // the title's run start, without its save
    fuzz_run_frames(300, nullptr, 0);
    return 0;
}
