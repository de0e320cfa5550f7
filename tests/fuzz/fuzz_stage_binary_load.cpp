// Fuzz target, fast: the binary stage loader alone. The input is the file
// data/stg_00; the record load_stage makes of it must be safe to index and be
// the file's bytes (a short file over a zeroed record), with only an
// unusable map size and an out-of-range entry count changed.
// Nothing is played (fuzz_stage_binary plays the stage for depth).
#include "fuzz_common.h"

#include "data/stage_file.h"

#include <string.h>

static StageData record, expect;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_enter_scratch();
    fuzz_load_stage("data/stg_00", 0, data, size, &record);
    memset(&expect, 0, sizeof expect);
    memcpy(&expect, data, size < sizeof expect ? size : sizeof expect);
    if (expect.width <= 0 || expect.height <= 0 || (long long)expect.width * expect.height > MAX_STAGE_TILES)
        expect.width = expect.height = 0;
    expect.entry_count = expect.entry_count < 0                   ? 0
                         : expect.entry_count > MAX_STAGE_ENTRIES ? MAX_STAGE_ENTRIES
                                                                  : expect.entry_count;
    fuzz_check(memcmp(&record, &expect, sizeof expect) == 0, "record differs from the file");
    return 0;
}
