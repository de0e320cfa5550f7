// Fuzz target: the binary stage file. The first 18448 bytes are the file
// data/stg_00 (a shorter input is a truncated file); bytes past the record
// are the held buttons of the 300 frames played on it, so that whatever the
// loader lets through meets the collision, actor and drawing code.
#include "fuzz_common.h"

#include "data/stage_file.h"
#include "game/game.h"
#include "stage/flow.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_enter_scratch();
    size_t file_size = size < (size_t)STAGE_FILE_SIZE ? size : (size_t)STAGE_FILE_SIZE;
    fuzz_write_file("data/stg_00", data, file_size);

    begin_run(DIFF_EASY, 0, 3);  // the title's run start, without its save
    fuzz_run_frames(1, nullptr, 0);
    // The record the stage began with must be safe to index.
    fuzz_check_stage_indexable(&current_stage);
    fuzz_run_frames(300, data + file_size, size - file_size);
    return 0;
}
