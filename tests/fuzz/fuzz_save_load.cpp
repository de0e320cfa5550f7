// Fuzz target, fast: the save reader alone. The input is the file "save" (up
// to its whole length, so over-long files are tried too). With the magic the
// record is the file's bytes, short files keeping the rest as it was, and
// key_swap 0 or 1; without it, the defaults. Nothing is played (fuzz_save
// runs the title on the record for depth).
#include "fuzz_common.h"

#include "data/save_file.h"

#include <string.h>

static SaveData before;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_enter_scratch();
    fuzz_write_file("save", data, size);
    // What a short file leaves: some earlier state, different each time.
    for (size_t i = 0; i < sizeof before; i++) ((uint8_t*)&before)[i] = (uint8_t)(size * 31 + i);
    save_data = before;
    read_save();
    fuzz_check(save_data.key_swap == 0 || save_data.key_swap == 1, "key_swap neither 0 nor 1");
    SaveData expect = before;
    memcpy(&expect, data, size < sizeof expect ? size : sizeof expect);
    if (memcmp(expect.magic, SAVE_MAGIC, sizeof expect.magic) == 0) {
        if (expect.key_swap != 0) expect.key_swap = 1;
    } else {
        memset(&expect, 0, sizeof expect);
        memcpy(expect.magic, SAVE_MAGIC, sizeof expect.magic);
    }
    fuzz_check(memcmp(&save_data, &expect, sizeof expect) == 0, "record differs from the file");
    return 0;
}
