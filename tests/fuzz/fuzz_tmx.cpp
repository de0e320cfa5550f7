// Fuzz target: the stage compiler's TMX reader. A map that compiles must give
// a record that is safe to index and that writes as a binary stage.
#include "fuzz_common.h"

#include "tmx_stage.h"

#include <string>

static StageData record;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_enter_scratch();
    std::string xml((const char*)data, size);
    std::string error;
    if (!compile_tmx(xml, "fuzz.tmx", record, error)) {
        fuzz_check(!error.empty() && error.find('\n') == std::string::npos, "not a one-line error");
        return 0;
    }
    fuzz_check(record.width > 0 && record.height > 0 && (long long)record.width * record.height <= MAX_STAGE_TILES,
               "compiled map size out of range");
    fuzz_check(record.entry_count >= 0 && record.entry_count <= MAX_STAGE_ENTRIES, "compiled entry count");
    fuzz_check(save_stage(&record, "data/stg_00", 0) == 0, "compiled stage not written");
    return 0;
}
