/*
 * tunelib_live: the one live tune, played inside SDL_mixer's output through Mix_HookMusic.
 *
 * Owns the live tune record, its player, the output format found at ready time and the flags that the main
 * thread and the audio thread share. The main thread writes the flags only under SDL_LockAudio (and only while
 * the hook is installed; without audio output there is no other thread). The hook runs on the audio thread,
 * already inside SDL's audio lock, and never calls SDL_mixer or SDL_LockAudio. A load stops the tune first, so
 * the record is parsed while the hook leaves it alone.
 */
#include "tunelib.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <string.h>

static TuneData live_tune;
static TunePlayer live_player;
static TuneError live_error;

/* Shared with the audio thread; written under the audio lock. */
static volatile int live_loaded;  /* live_tune holds a parsed tune */
static volatile int live_playing; /* the hook renders live_player */
static volatile int live_gain = TUNE_GAIN_FULL; /* 0 .. 256: the player's music volume */

/* Output format, fixed at ready time (main thread only before the hook is installed). */
static int hooked; /* Mix_HookMusic is ours */
static int out_rate;
static Uint16 out_format;
static int out_channels;

/* Frames rendered per pass of the hook into its scratch buffer. */
enum { HOOK_FRAMES = 512 };

static void lock_live(void) {
    if (hooked) SDL_LockAudio();
}

static void unlock_live(void) {
    if (hooked) SDL_UnlockAudio();
}

static int clamp16(int v) { return v > 32767 ? 32767 : (v < -32768 ? -32768 : v); }

/* Adds one stereo frame (l, r) to the frame at dst in the output format; channels beyond two are left alone. */
static void add_frame(uint8_t* dst, int l, int r) {
    int values[2] = {l, r};
    if (out_channels == 1) values[0] = (l + r) / 2;
    int n = out_channels < 2 ? 1 : 2;
    for (int c = 0; c < n; c++) {
        int s = values[c];
        switch (out_format) {
        case AUDIO_S16LSB: {
            uint8_t* b = dst + 2 * c;
            int old = (int16_t)(uint16_t)(b[0] | (b[1] << 8));
            int v = clamp16(old + s);
            b[0] = (uint8_t)(v & 0xff);
            b[1] = (uint8_t)((v >> 8) & 0xff);
            break;
        }
        case AUDIO_S16MSB: {
            uint8_t* b = dst + 2 * c;
            int old = (int16_t)(uint16_t)((b[0] << 8) | b[1]);
            int v = clamp16(old + s);
            b[0] = (uint8_t)((v >> 8) & 0xff);
            b[1] = (uint8_t)(v & 0xff);
            break;
        }
        case AUDIO_U16LSB: {
            uint8_t* b = dst + 2 * c;
            int old = (int)(uint16_t)(b[0] | (b[1] << 8)) - 32768;
            int v = clamp16(old + s) + 32768;
            b[0] = (uint8_t)(v & 0xff);
            b[1] = (uint8_t)((v >> 8) & 0xff);
            break;
        }
        case AUDIO_U16MSB: {
            uint8_t* b = dst + 2 * c;
            int old = (int)(uint16_t)((b[0] << 8) | b[1]) - 32768;
            int v = clamp16(old + s) + 32768;
            b[0] = (uint8_t)((v >> 8) & 0xff);
            b[1] = (uint8_t)(v & 0xff);
            break;
        }
        case AUDIO_S8: {
            int v = (int8_t)dst[c] + s / 256;
            dst[c] = (uint8_t)(int8_t)(v > 127 ? 127 : (v < -128 ? -128 : v));
            break;
        }
        case AUDIO_U8: {
            int v = (int)dst[c] - 128 + s / 256;
            dst[c] = (uint8_t)((v > 127 ? 127 : (v < -128 ? -128 : v)) + 128);
            break;
        }
        default: break;
        }
    }
}

static int sample_bytes(Uint16 format) {
    switch (format) {
    case AUDIO_S16LSB:
    case AUDIO_S16MSB:
    case AUDIO_U16LSB:
    case AUDIO_U16MSB: return 2;
    case AUDIO_S8:
    case AUDIO_U8: return 1;
    default: return 0; /* a format we cannot write: the tune stays silent */
    }
}

void tunelib_mix_hook(void* udata, uint8_t* stream, int len) {
    (void)udata;
    if (!stream || len <= 0 || !live_playing || !live_loaded) return;
    int bytes = sample_bytes(out_format);
    if (bytes == 0 || out_channels < 1 || out_channels > 8) return;
    int frame_bytes = bytes * out_channels;
    int frames = len / frame_bytes;
    static int16_t scratch[2 * HOOK_FRAMES];
    while (frames > 0) {
        int n = frames < HOOK_FRAMES ? frames : HOOK_FRAMES;
        tunelib_render(&live_player, scratch, n, 2);
        /* The player's volume scales the finished samples; full volume leaves them as rendered. */
        const int gain = live_gain;
        if (gain != TUNE_GAIN_FULL)
            for (int i = 0; i < 2 * n; i++) scratch[i] = (int16_t)(scratch[i] * gain / TUNE_GAIN_FULL);
        for (int i = 0; i < n; i++) add_frame(stream + (size_t)i * frame_bytes, scratch[2 * i], scratch[2 * i + 1]);
        stream += (size_t)n * frame_bytes;
        frames -= n;
    }
}

static void hook_trampoline(void* udata, Uint8* stream, int len) { tunelib_mix_hook(udata, stream, len); }

int tunelib_ready(void* window, int channels, int rate, int bits, float buffer_seconds, int reserved_a,
                  int reserved_b) {
    /* The mixer's real format rules; the requested one (and the window) are the caller's wish only. */
    (void)window;
    (void)channels;
    (void)rate;
    (void)bits;
    (void)buffer_seconds;
    (void)reserved_a;
    (void)reserved_b;
    if (hooked) return 0;
    int frequency = 0, mix_channels = 0;
    Uint16 format = 0;
    if (!SDL_WasInit(SDL_INIT_AUDIO) || Mix_QuerySpec(&frequency, &format, &mix_channels) == 0) return 1;
    if (frequency < 8000 || frequency > 192000) return 1;
    out_rate = frequency;
    out_format = format;
    out_channels = mix_channels;
    Mix_HookMusic(hook_trampoline, NULL);
    hooked = 1;
    return 0;
}

void tunelib_set_gain(int gain) {
    if (gain < 0) gain = 0;
    if (gain > TUNE_GAIN_FULL) gain = TUNE_GAIN_FULL;
    lock_live();
    live_gain = gain;
    unlock_live();
}

int tunelib_tune_load(int reserved_a, int reserved_b, const char* path) {
    (void)reserved_a;
    (void)reserved_b;
    lock_live();
    live_playing = 0;
    live_loaded = 0;
    unlock_live();
    /* with nothing loaded the hook leaves live_tune alone, so it is parsed outside the lock */
    if (tunelib_parse_file(path, &live_tune, &live_error) != 0) return -1;
    live_error.line = 0;
    live_error.message[0] = 0;
    lock_live();
    live_loaded = 1;
    unlock_live();
    return 0;
}

int tunelib_tune_start(int reserved_a, int reserved_b) {
    (void)reserved_a;
    (void)reserved_b;
    lock_live();
    int ok = live_loaded;
    if (ok) {
        tunelib_player_start(&live_player, &live_tune, hooked ? out_rate : 44100);
        live_playing = 1;
    }
    unlock_live();
    return ok ? 0 : -1;
}

int tunelib_tune_stop(void) {
    lock_live();
    live_playing = 0;
    unlock_live();
    return 0;
}

int tunelib_tune_release(void) {
    lock_live();
    live_playing = 0;
    live_loaded = 0;
    unlock_live();
    live_tune.valid = 0;
    return 0;
}

void tunelib_release(void) {
    tunelib_tune_release();
    if (hooked) {
        int frequency = 0, mix_channels = 0;
        Uint16 format = 0;
        /* after Mix_CloseAudio or SDL_Quit the hook is already gone with the device */
        if (SDL_WasInit(SDL_INIT_AUDIO) && Mix_QuerySpec(&frequency, &format, &mix_channels) != 0)
            Mix_HookMusic(NULL, NULL);
        hooked = 0;
    }
}

const TuneError* tunelib_last_error(void) { return &live_error; }

int tunelib_tune_playing(void) { return live_playing; }
