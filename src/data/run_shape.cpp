// The stage file names of the run's shape (run_shape.h).
#include "data/run_shape.h"

#include <cstdio>

void stage_file_name(char* out, int size, int diff, int index) {
    std::snprintf(out, (size_t)size, "data/" KV_STAGE_FILE_PREFIX "%d%d", diff, index);
}
