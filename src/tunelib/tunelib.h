/*
 * tunelib: KESTAVIM's own chiptune synthesizer and its small C API.
 *
 * Owns the tune record (TuneData, parsed from the text format in docs/tune-format.md), the renderer that turns a
 * tune into 16-bit PCM (TunePlayer), and the one live tune that plays inside SDL_mixer's output through
 * Mix_HookMusic. The live calls take the same arguments, in the same order, as the game's music interface: ready
 * once after the window exists, then load / start / stop / release per tune, and release at exit.
 *
 * Threads: every tunelib_* call is made from the main thread. The live tune is rendered on SDL_mixer's audio
 * thread; the main thread changes the live state only under SDL_LockAudio, and the audio thread never calls
 * SDL_mixer or SDL_LockAudio.
 *
 * Memory: all records are fixed-size; nothing is allocated by parsing or rendering. A tune that does not parse
 * leaves silence. Rendering is deterministic: the same tune and rate give the same bytes.
 */
#ifndef KESTAVIM_TUNELIB_H
#define KESTAVIM_TUNELIB_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// clang-format off
enum {
    TUNE_MAX_TRACKS = 8,           /* tracks per tune; each track is one voice */
    TUNE_MAX_NOTES = 4096,         /* notes per track, after repeats are expanded */
    TUNE_MAX_INSTRUMENTS = 24,     /* instrument definitions per tune */
    TUNE_MAX_ENVELOPES = 16,       /* envelope definitions per tune */
    TUNE_NAME_CHARS = 16,          /* instrument, envelope and track names, with the terminating 0 */
    TUNE_MAX_FILE_BYTES = 262144,  /* a larger file is refused */
    TUNE_TICKS_PER_QUARTER = 48,   /* so a whole note is 192 ticks and triplets down to 1/32 are exact */
    TUNE_MAX_TICKS = 2000000,      /* about 1.5 hours at 120 BPM; longer tracks are refused */
    TUNE_ECHO_FRAMES = 16384,      /* echo line length in frames (0.37 s at 44100 Hz) */
    TUNE_BLOCK_FRAMES = 16         /* envelope, vibrato and sweep are updated every 16 frames */
};
// clang-format on

/* Oscillator shapes. */
enum { TUNE_WAVE_SQUARE = 0, TUNE_WAVE_TRIANGLE = 1, TUNE_WAVE_SAW = 2, TUNE_WAVE_NOISE = 3 };

/* One instrument. Written by the parser; read by the renderer; lives as long as its TuneData. */
typedef struct TuneInstrument {
    char name[TUNE_NAME_CHARS];
    int wave;              /* TUNE_WAVE_* */
    float duty;            /* square: fraction of the period spent high, 0.05 .. 0.95 */
    float attack_s;        /* envelope: rise time from the current level to full, seconds */
    float decay_s;         /* time constant of the fall from full towards sustain, seconds */
    float sustain;         /* level held while the key is down, 0 .. 1 */
    float release_s;       /* linear fall to silence after the key goes up, seconds */
    float volume;          /* 0 .. 1 */
    float pan;             /* -1 left .. 1 right */
    float vib_cents;       /* vibrato depth, cents either side */
    float vib_hz;          /* vibrato rate, Hz */
    float vib_delay_s;     /* time after note start before vibrato fades in, seconds */
    float sweep_semitones; /* pitch offset at note start, falling to 0 over sweep_s (kicks, toms, zaps) */
    float sweep_s;
    float detune_cents; /* constant pitch offset */
    float lowpass_hz;   /* one-pole low-pass corner; 0 means none */
    float highpass_hz;  /* one-pole high-pass corner; 0 means none */
    float echo_send;    /* share sent into the echo line, 0 .. 1 */
    int noise_short;    /* noise: 1 for the short, metallic 93-step sequence */
} TuneInstrument;

/* One note of a track. Written by the parser. */
typedef struct TuneNote {
    uint32_t tick;      /* start, ticks from the tune's beginning */
    uint32_t length;    /* ticks to the next event of the track */
    uint32_t gate;      /* ticks for which the key is held, 1 .. length */
    uint8_t key;        /* MIDI key number, 69 is A4 = 440 Hz */
    uint8_t instrument; /* index into TuneData.instruments */
    uint8_t volume;     /* 0 .. 15 */
    int8_t pan;         /* track pan offset, -100 .. 100, added to the instrument's pan */
} TuneNote;

typedef struct TuneTrack {
    char name[TUNE_NAME_CHARS];
    int note_count;
    int loop_note;     /* index of the first note at or after the loop tick */
    uint32_t end_tick; /* tick after the track's last event */
    TuneNote notes[TUNE_MAX_NOTES];
} TuneTrack;

/* A parsed tune. Written by tunelib_parse; valid is 1 only after a successful parse. */
typedef struct TuneData {
    int valid;
    char title[64];
    int bpm;             /* quarter notes per minute, 30 .. 300 */
    float master;        /* output gain, 0 .. 1 */
    float echo_s;        /* echo delay, seconds (0 = no echo) */
    float echo_feedback; /* 0 .. 0.9 */
    int instrument_count;
    int track_count;
    uint32_t length_ticks; /* end of the longest track */
    int32_t loop_tick;     /* where playback continues after length_ticks; -1: the tune plays once */
    TuneInstrument instruments[TUNE_MAX_INSTRUMENTS];
    TuneTrack tracks[TUNE_MAX_TRACKS];
} TuneData;

/* Where and why a parse failed. line is 1-based; 0 means the whole file (missing, too large). */
typedef struct TuneError {
    int line;
    char message[120];
} TuneError;

/* One track's voice: its note, oscillator, envelope, filters and pan. Written only by the renderer: the note's
 * constants at note starts, the envelope and pitch once per control block, the rest every frame; lives as long as
 * its TunePlayer. */
typedef struct TuneVoice {
    const TuneInstrument* inst; /* the current note's instrument; 0 before the track's first note */
    /* pitch */
    double base_hz;     /* note frequency with detune */
    double note_time_s; /* seconds since the note started, for vibrato and sweep */
    uint32_t off_tick;  /* tick at which the key goes up */
    /* oscillator: the phase counts 2^32 units per period and wraps by itself */
    uint32_t phase;        /* for noise, the phase of its clock: the shift register steps at each wrap */
    uint32_t inc;          /* phase units per frame, 1 .. 0.45 of a period (noise: up to a whole one) */
    float frames_per_unit; /* 1 / inc: turns a phase distance into frames, for the smoothed edges */
    uint32_t duty_phase;   /* square: phase at which the pulse falls */
    float dc;              /* square: the pulse's mean, 2 * duty - 1, taken away */
    uint32_t lfsr;         /* 15-bit noise shift register, never 0 */
    /* envelope, stepped once per control block */
    int stage;        /* 0 off, 1 attack, 2 decay/sustain, 3 release */
    float level;      /* envelope level at the end of the last block, 0 .. 1 */
    float level_step; /* envelope change per block (attack, release) */
    float decay_mul;  /* per-block factor of the distance to sustain */
    float note_gain;  /* instrument volume * note volume */
    float amp;        /* output amplitude now, ramped every frame */
    float amp_target; /* amplitude at the end of the current control block */
    float amp_step;   /* amplitude change per frame within the block */
    /* one-pole filters, y = b * y + a * x */
    float lp_a, lp_b; /* low-pass; a = 1, b = 0 is open */
    float lp_y;
    float hp_a, hp_b; /* high-pass, a low-pass whose output is taken away; a = 0 is off */
    float hp_y;
    /* equal-power pan, and the same times the instrument's echo share */
    float gain_l, gain_r;
    float send_l, send_r;
} TuneVoice;

/* Playback position and voices for one tune at one rate. Written only by the renderer. */
typedef struct TunePlayer {
    const TuneData* tune;
    int rate;          /* frames per second */
    uint32_t tick;     /* current tick */
    uint64_t tick_acc; /* sub-tick position: a tick passes when it reaches rate * 60 */
    int events_due;    /* 1 when the events of tick (notes starting, keys going up) have not run yet */
    int block_left;    /* frames left in the current control block; blocks are counted from the start, so
                          the output does not depend on how the caller cuts its buffers */
    int ended;         /* 1 once a tune that plays once has passed its end */
    int next_note[TUNE_MAX_TRACKS];
    TuneVoice voices[TUNE_MAX_TRACKS];
    int echo_frames; /* echo delay in frames, 0 = none */
    int echo_pos;
    float echo_l[TUNE_ECHO_FRAMES];
    float echo_r[TUNE_ECHO_FRAMES];
} TunePlayer;

/* ---- Parsing (any thread; no allocation) ---- */

/* Parses length bytes of tune text into tune. Returns 0, or -1 with error filled (tune->valid is then 0).
 * Any byte sequence is safe. */
int tunelib_parse(const char* text, size_t length, TuneData* tune, TuneError* error);

/* Reads the file at path (at most TUNE_MAX_FILE_BYTES) and parses it. Returns 0 or -1 with error filled. */
int tunelib_parse_file(const char* path, TuneData* tune, TuneError* error);

/* ---- Rendering (the same code the live tune uses) ---- */

/* Puts player at the start of tune for output at rate frames per second (8000 .. 192000). tune must stay put
 * while the player is used. An invalid tune renders silence. */
void tunelib_player_start(TunePlayer* player, const TuneData* tune, int rate);

/* Renders frames frames of signed 16-bit samples, interleaved for channels (1 or 2), into out. */
void tunelib_render(TunePlayer* player, int16_t* out, int frames, int channels);

/* Frame at which tick begins, at rate: used to find the loop seam and the end of a tune. */
uint64_t tunelib_tick_frame(const TuneData* tune, int rate, uint32_t tick);

/* ---- Live playback (main thread only) ---- */

/* Readies output for the window: hooks the renderer into SDL_mixer if its audio is open (Mix_QuerySpec), using
 * the format the mixer really has; the requested channels, rate, bits and buffer are only recorded. Returns 0
 * when hooked, 1 when there is no audio output (tunes still load; nothing plays). */
int tunelib_ready(void* window, int channels, int rate, int bits, float buffer_seconds, int reserved_a, int reserved_b);

/* Stops any live tune and loads the tune file at path. reserved_a and reserved_b are 0. Returns 0, or -1 if the
 * file is missing or does not parse: the tune then stays silent. */
int tunelib_tune_load(int reserved_a, int reserved_b, const char* path);

/* Starts the loaded tune from its beginning. reserved_a and reserved_b are 0. Returns 0, or -1 if none is loaded. */
int tunelib_tune_start(int reserved_a, int reserved_b);

/* Silences the live tune at once (the next buffer the mixer asks for is silent). Returns 0. */
int tunelib_tune_stop(void);

/* Forgets the loaded tune. Returns 0. */
int tunelib_tune_release(void);

/* Releases the library: unhooks from SDL_mixer if its audio is still open. Safe at exit (atexit) and twice. */
void tunelib_release(void);

/* The error of the last tunelib_tune_load that failed (line 0 and an empty message if none). */
const TuneError* tunelib_last_error(void);

/* 1 while a tune is loaded and started (whether or not there is audio output). */
int tunelib_tune_playing(void);

/* The output gain of the live tune, 0 (silent) to TUNE_GAIN_FULL (as rendered, the default), kept across tunes:
 * the player's music volume. Values outside are clamped. */
enum { TUNE_GAIN_FULL = 256 };
void tunelib_set_gain(int gain);

/* The mixer hook: adds the live tune to len bytes of stream in the mixer's format. Called by SDL_mixer on the
 * audio thread; tests call it under SDL_LockAudio to see what the mixer would get. */
void tunelib_mix_hook(void* udata, uint8_t* stream, int len);

#ifdef __cplusplus
}
#endif

#endif
