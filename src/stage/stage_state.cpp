// Saving and restoring the whole stage state (see stage_state.h): one copy per
// global of STAGE_STATE_GLOBALS, each way.
#include "stage/stage_state.h"

#include <cstring>
#include <type_traits>

#define KV_STAGE_STATE_NAME(g) #g " "
const char stage_state_names[] = STAGE_STATE_GLOBALS(KV_STAGE_STATE_NAME);
#undef KV_STAGE_STATE_NAME

// A global is copied as bytes, so each must be a plain record or array.
#define KV_STAGE_STATE_PLAIN(g) \
    static_assert(std::is_trivially_copyable<decltype(::g)>::value, #g " is not a plain record");
STAGE_STATE_GLOBALS(KV_STAGE_STATE_PLAIN)
#undef KV_STAGE_STATE_PLAIN

void save_stage_state(StageSnapshot& s) {
#define KV_STAGE_STATE_SAVE(g) std::memcpy(&s.g, &::g, sizeof s.g);
    STAGE_STATE_GLOBALS(KV_STAGE_STATE_SAVE)
#undef KV_STAGE_STATE_SAVE
}

void restore_stage_state(const StageSnapshot& s) {
#define KV_STAGE_STATE_RESTORE(g) std::memcpy(&::g, &s.g, sizeof s.g);
    STAGE_STATE_GLOBALS(KV_STAGE_STATE_RESTORE)
#undef KV_STAGE_STATE_RESTORE
}
