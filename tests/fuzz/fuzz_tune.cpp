// Fuzz target: the tune text format. A tune that parses is rendered for three
// seconds at 22050 Hz in stereo, through its loop seam when it has one.
#include "tunelib.h"

#include <stdio.h>
#include <stdlib.h>

static TuneData tune;
static TunePlayer tune_player;
static int16_t out[1024 * 2];

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TuneError error;
    if (tunelib_parse((const char*)data, size, &tune, &error) != 0) {
        if (tune.valid) {
            fprintf(stderr, "fuzz: failed parse left the tune valid\n");
            abort();
        }
        return 0;
    }
    tunelib_tick_frame(&tune, 22050, tune.length_ticks);
    tunelib_player_start(&tune_player, &tune, 22050);
    for (int i = 0; i < 22050 * 3 / 1024; i++) tunelib_render(&tune_player, out, 1024, 2);
    // Mono at another rate, in odd-sized pieces.
    tunelib_player_start(&tune_player, &tune, 8000);
    for (int i = 0; i < 40; i++) tunelib_render(&tune_player, out, 1 + i * 13, 1);
    return 0;
}
