// sfx_recipe: the sound-effect recipe records and their text reader.
//
// A recipe is a small text file (format in docs/sound-recipes.md): lines of `key value`, grouped into voices by
// `voice` lines, plus a few keys for the whole sound. This module owns the records that hold a parsed recipe and
// the parser that fills them; it knows nothing about synthesis (sfx_synth) or files on disk beyond reading one.
#ifndef KV_SFX_RECIPE_H
#define KV_SFX_RECIPE_H

#include <cstddef>
#include <cstdint>

enum SfxWave {
    SFX_WAVE_SQUARE = 0,  // pulse with variable duty, band-limited edges
    SFX_WAVE_SAW = 1,     // rising ramp, band-limited edge
    SFX_WAVE_SINE = 2,
    SFX_WAVE_TRIANGLE = 3,
    SFX_WAVE_NOISE = 4,  // random values at 16 per period, joined by straight lines
};

enum {
    SFX_MAX_VOICES = 8,    // layers in one recipe
    SFX_MAX_ARPS = 4,      // pitch jumps in one voice
    SFX_ERROR_SIZE = 512,  // bytes of an error message, "FILE:LINE: message" included
};

// One pitch jump: at `time` seconds after the voice (or its repeat period) starts, the pitch moves by `semitones`.
struct SfxArp {
    double semitones;
    double time;  // seconds
};

// One layer of a sound: an sfxr-style oscillator with its own envelope, pitch motion and filters.
// Filled by parse_recipe, read by render_recipe; lives as long as its SfxRecipe.
struct SfxVoice {
    int wave;              // SfxWave
    double freq;           // Hz at the voice start
    double freq_min;       // Hz; the voice falls silent once its pitch slides below this (0: never)
    double slide;          // octaves per second, the pitch's rate of change at the start
    double delta_slide;    // octaves per second per second, added to `slide` over time
    double attack;         // seconds of rise from silence to full level
    double sustain;        // seconds held at full level
    double punch;          // 0..1: extra level at the sustain start, up to 1 + 2 * punch, falling to 1
    double decay;          // seconds of fall from full level to silence
    double curve;          // exponent of the attack and decay shapes (1 straight, 2 rounder)
    double duty;           // square only: fraction of the period spent high, 0.02..0.98
    double duty_sweep;     // change of `duty` per second
    double vibrato_depth;  // semitones, peak deviation
    double vibrato_speed;  // Hz
    double vibrato_delay;  // seconds before the vibrato starts
    SfxArp arps[SFX_MAX_ARPS];
    int arp_count;
    double repeat;         // seconds; every period the pitch, slide, duty and arps start again (0: never)
    double lpf;            // Hz, low-pass cutoff at the start (0: no low-pass)
    double lpf_sweep;      // octaves per second
    double lpf_resonance;  // 0..0.95, emphasis at the low-pass cutoff
    double hpf;            // Hz, high-pass cutoff at the start (0: no high-pass)
    double hpf_sweep;      // octaves per second
    double phaser_delay;   // milliseconds of the comb delay mixed back in (0: no phaser)
    double phaser_sweep;   // milliseconds per second
    double volume;         // linear gain of this voice in the mix
    double start;          // seconds after the sound's start when this voice begins
    uint32_t seed;         // start state of the noise generator
};

// A whole sound. Filled by parse_recipe; read by render_recipe.
struct SfxRecipe {
    SfxVoice voices[SFX_MAX_VOICES];
    int voice_count;
    double peak;        // dBFS: the finished sound's peak, or its ceiling when `loudness` is set; -40..-1
    double loudness;    // dBFS RMS of the loudest 50 ms the sound is scaled to (0: scale by `peak` alone)
    int loudness_line;  // line of the `loudness` key, for the error when it would break the peak ceiling
    double fade_in;     // seconds of the click guard at the start
    double fade_out;    // seconds of the click guard at the end
    double tail;        // seconds of extra length after the last voice ends (filter ring-out)
    double limit;       // seconds of gain ramp of the peak limiter (0: none, a peak over the ceiling is an error)
};

// Fills `voice` with the defaults every voice starts from (square at 440 Hz, 0.1 s sustain, full volume).
void default_voice(SfxVoice* voice);

// Parses the recipe text `text` (NUL-terminated); `file_name` only labels errors. On success fills `out` and
// returns 0. On the first error writes "FILE:LINE: message" (no newline) into `error` (`error_size` bytes) and
// returns -1; `out` then holds a partial parse and is not to be used.
int parse_recipe(const char* text, const char* file_name, SfxRecipe* out, char* error, size_t error_size);

// Reads the file at `path` and parses it as above; a file that cannot be read is reported as "PATH: message".
int read_recipe_file(const char* path, SfxRecipe* out, char* error, size_t error_size);

// Seconds from the sound's start to the end of its last sample, tail included.
double recipe_duration(const SfxRecipe* recipe);

#endif
