// Fuzz target, fast: the text stage loader alone. The record it makes of the
// input must be safe to index, and survive the binary writer and loader
// unchanged. Nothing is played (fuzz_stage_text plays the stage for depth).
#include "fuzz_common.h"

#include "data/stage_file.h"

#include <string.h>

static StageData record, again;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_enter_scratch();
    fuzz_load_stage("stage.txt", 1, data, size, &record);
    fuzz_check(save_stage(&record, "data/stg_00", 0) == 0, "binary stage not written");
    memset(&again, 0xa5, sizeof again);
    fuzz_check(load_stage(&again, "data/stg_00", 0) == 0, "binary stage did not reopen");
    fuzz_check(memcmp(&record, &again, sizeof record) == 0, "binary round trip changed the record");
    return 0;
}
