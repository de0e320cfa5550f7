// Fuzz target: a demo file, read as --play and kestavim-sim --input read it:
// the header, then every line. What gets through must be safe to play: a
// start the game has, steps in increasing frame order with game buttons
// only, a save record with its magic. A demo that passes is then played
// from its start for up to 240 frames.
#include "fuzz_common.h"

#include <stdlib.h>
#include <string.h>

#include "data/save_file.h"
#include "game/demo.h"
#include "mode/mode_request.h"
#include "platform/input.h"
#include "platform/main_loop.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_enter_scratch();
    fuzz_write_file("fuzz.demo", data, size);
    static DemoPlayback play;
    char error[512];
    if (demo_load("fuzz.demo", &play, error, sizeof error) != 0) {
        fuzz_check(strlen(error) > 0 && strchr(error, '\n') == 0, "a refusal without its one line");
        return 0;
    }
    const DemoHeader& h = play.header;
    fuzz_check(h.version == DEMO_FORMAT_VERSION, "a demo of another version accepted");
    const GameStart& s = h.start;
    fuzz_check(s.point >= START_OPENING && s.point <= START_STAGE, "a start the game does not have");
    fuzz_check(s.point != START_STAGE ||
                   (s.difficulty >= 0 && s.difficulty <= 2 && s.stage_index >= 0 && s.stage_index <= 2 && s.lives >= 0),
               "a stage start out of range");
    fuzz_check(!h.save_given || (memcmp(h.save.magic, SAVE_MAGIC, sizeof h.save.magic) == 0 &&
                                 (h.save.key_swap == 0 || h.save.key_swap == 1)),
               "a save record without its magic or with a bad key swap");
    for (long i = 0; i < play.step_count; i++) {
        fuzz_check(play.steps[i].held < 64, "a held set beyond the six game buttons");
        fuzz_check(i == 0 || play.steps[i].frame > play.steps[i - 1].frame, "frames that do not increase");
    }
    // Played from its start with its own buttons (at most 240 frames).
    set_default_bindings();
    demo_apply_start(&h);
    uint8_t script[240];
    for (int f = 0; f < 240; f++) script[f] = (uint8_t)demo_held_at(&play, f);
    fuzz_run_frames(240, script, sizeof script);
    free(play.steps);
    play.steps = 0;
    return 0;
}
