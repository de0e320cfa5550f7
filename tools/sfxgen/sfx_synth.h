// sfx_synth: turns a parsed recipe into 16-bit PCM samples, and measures finished samples.
//
// Every voice is run at SFX_OVERSAMPLE times the output rate (band-limited square and saw edges on top), mixed,
// brought down to SFX_RATE through a windowed-sinc low-pass, freed of DC, faded at both ends and normalised to
// the recipe's peak. Only doubles, own state and the recipe go in, so the same recipe gives the same samples.
#ifndef KV_SFX_SYNTH_H
#define KV_SFX_SYNTH_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "sfx_recipe.h"

enum {
    SFX_RATE = 22050,    // output samples per second (mono)
    SFX_OVERSAMPLE = 8,  // internal samples per output sample
};

// Loudness figures of finished samples; filled by measure_pcm, read by the report and the tests.
struct SfxLevels {
    double duration;      // seconds
    double peak_dbfs;     // largest |sample| against 32768, in dB (-inf printed as -999 for silence)
    double rms_dbfs;      // root mean square over the whole sound, in dB against 32768
    double loudest_dbfs;  // root mean square of the loudest 50 ms, in dB against 32768
};

// Renders `recipe` into `pcm` (replaced). Returns 0, or -1 with "FILE:1: message" in `error` when the recipe makes
// silence (nothing to normalise). `file_name` only labels the error.
int render_recipe(const SfxRecipe* recipe, const char* file_name, std::vector<int16_t>* pcm, char* error,
                  size_t error_size);

// Measures `count` mono samples at SFX_RATE.
void measure_pcm(const int16_t* samples, size_t count, SfxLevels* out);

#endif
