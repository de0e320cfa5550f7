// Fuzz target: the save file. The first 108 bytes are "save" (a shorter
// input is a truncated file); the title is then entered as at start-up and
// run for 240 frames with held buttons from the bytes past the record.
#include "fuzz_common.h"

#include "data/save_file.h"
#include "game/game.h"
#include "mode/mode_request.h"
#include "platform/input.h"
#include "platform/main_loop.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_enter_scratch();
    size_t file_size = size < sizeof(SaveData) ? size : sizeof(SaveData);
    fuzz_write_file("save", data, file_size);
    read_save();
    fuzz_check(save_data.key_swap == 0 || save_data.key_swap == 1, "key_swap neither 0 nor 1");
    set_default_bindings();
    apply_key_swap(save_data.key_swap);
    game_mode = MODE_TITLE;
    mode_enter_pending = 1;
    static const uint8_t menu_walk[] = {0, 0, 8, 8, 0, 0, 4, 0, 8, 0, 0, 16, 16, 0, 0, 32, 0, 8, 0, 16};
    if (size > file_size)
        fuzz_run_frames(240, data + file_size, size - file_size);
    else
        fuzz_run_frames(240, menu_walk, sizeof menu_walk);
    return 0;
}
