// The live tune in the browser: the browser's SDL_mixer has no music hook, so
// the synthesizer renders into SDL's own audio output (a stream of its own
// beside the mixer's effects), 44100 Hz, 16-bit stereo, 1024 frames a
// buffer. The browser's SDL calls the callback on the main thread between
// frames, so the state below needs no lock. The calls take the same
// arguments as on the desktop; without audio output tunes still load and
// nothing plays.
#include "tunelib/tunelib.h"

#include <string.h>
#include <SDL.h>

static TuneData live_tune;
static TunePlayer live_player;
static TuneError live_error;
static int live_loaded;   // live_tune holds a parsed tune
static int live_playing;  // the callback renders live_player
static int audio_open;    // SDL's audio output runs the callback
static int out_rate = 44100;
static int live_gain = TUNE_GAIN_FULL;  // the player's music volume

static void render_live(void* udata, Uint8* stream, int len) {
    (void)udata;
    int frames = len / 4;
    if (live_playing && live_loaded) {
        int16_t* out = (int16_t*)stream;
        tunelib_render(&live_player, out, frames, 2);
        if (live_gain != TUNE_GAIN_FULL)
            for (int i = 0; i < 2 * frames; i++) out[i] = (int16_t)(out[i] * live_gain / TUNE_GAIN_FULL);
    } else
        memset(stream, 0, (size_t)len);
}

int tunelib_ready(void* window, int channels, int rate, int bits, float buffer_seconds, int reserved_a,
                  int reserved_b) {
    (void)window;
    (void)channels;
    (void)rate;
    (void)bits;
    (void)buffer_seconds;
    (void)reserved_a;
    (void)reserved_b;
    if (audio_open) return 0;
    SDL_AudioSpec want, got;
    memset(&want, 0, sizeof want);
    memset(&got, 0, sizeof got);
    want.freq = 44100;
    want.format = AUDIO_S16LSB;
    want.channels = 2;
    want.samples = 1024;
    want.callback = render_live;
    if (SDL_OpenAudio(&want, &got) != 0 || got.format != AUDIO_S16LSB || got.channels != 2 || got.freq < 8000) return 1;
    out_rate = got.freq;
    audio_open = 1;
    SDL_PauseAudio(0);
    return 0;
}

void tunelib_set_gain(int gain) { live_gain = gain < 0 ? 0 : gain > TUNE_GAIN_FULL ? TUNE_GAIN_FULL : gain; }

int tunelib_tune_load(int reserved_a, int reserved_b, const char* path) {
    (void)reserved_a;
    (void)reserved_b;
    live_playing = 0;
    live_loaded = 0;
    if (tunelib_parse_file(path, &live_tune, &live_error) != 0) return -1;
    live_error.line = 0;
    live_error.message[0] = 0;
    live_loaded = 1;
    return 0;
}

int tunelib_tune_start(int reserved_a, int reserved_b) {
    (void)reserved_a;
    (void)reserved_b;
    if (!live_loaded) return -1;
    tunelib_player_start(&live_player, &live_tune, out_rate);
    live_playing = 1;
    return 0;
}

int tunelib_tune_stop(void) {
    live_playing = 0;
    return 0;
}

int tunelib_tune_release(void) {
    live_playing = 0;
    live_loaded = 0;
    live_tune.valid = 0;
    return 0;
}

void tunelib_release(void) {
    tunelib_tune_release();
    if (audio_open) {
        SDL_CloseAudio();
        audio_open = 0;
    }
}

const TuneError* tunelib_last_error(void) { return &live_error; }

int tunelib_tune_playing(void) { return live_playing; }
