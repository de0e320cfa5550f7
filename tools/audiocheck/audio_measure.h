// audio_measure: the level, seam, mix and harmony measurements of the game's built sounds and tunes.
//
// Owns the reading of the built effect files (data/N.wav), the rendering of the tunes with the game's own tune
// renderer, and the figures the audio checks and the audiocheck report are made of. The mix is the game's: the
// music hook writes the tune's 16-bit stereo output, then SDL_mixer adds every effect chunk (mono, doubled to
// both sides, channel volume 128) scaled by the pan volumes of Mix_SetPanning, saturating at 16 bits.
#ifndef KV_AUDIO_MEASURE_H
#define KV_AUDIO_MEASURE_H

#include <stddef.h>
#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "tunelib.h"

enum {
    AUDIO_RATE = 22050,     // the mixer's rate (Mix_OpenAudio in main_loop.cpp) and the effects' rate
    AUDIO_FRAME_RATE = 60,  // game frames per second
};

// Levels of a stretch of 16-bit audio. Filled by measure_levels.
struct AudioLevels {
    double seconds;       // length
    double peak_dbfs;     // largest |sample|, dB relative to 32768
    double rms_dbfs;      // RMS over the whole stretch and both sides
    double loudest_dbfs;  // RMS of the loudest 50 ms (the whole stretch if shorter)
    int top[2];           // largest sample, per side (mono: both the same)
    int bottom[2];        // smallest sample, per side
};

// One tune rendered at AUDIO_RATE in stereo from its start past its end (and past the seam of a looping tune).
struct TuneRender {
    std::unique_ptr<TuneData> tune;  // the parsed tune (large: kept off the stack)
    std::vector<int16_t> pcm;        // interleaved left, right
    size_t end_frame;                // frame of the tune's end (where a looping tune jumps back)
    size_t loop_frame;               // frame of the loop point (0 for a tune that plays once)
    int loops;                       // 1 when the tune loops
    size_t frames() const { return pcm.size() / 2; }
};

// How the music goes on across the loop seam. Filled by measure_seam.
struct SeamFigures {
    int steady_step;     // largest sample-to-sample step (both sides summed) in the second before the seam
    int seam_step;       // the same within 5 ms either side of the seam
    double envelope_db;  // mean |difference| of the 20 ms RMS envelopes over the 0.5 s after the seam and
                         // the 0.5 s after the loop point on the first pass, dB (0: the same music again)
    double gap_db;       // quietest 20 ms window within 50 ms either side of the seam, against the median
                         // 20 ms window of the loop body, dB (a drop-out shows as a large negative value)
};

// The loudest point of one effect played over one tune. Filled by worst_mix.
struct MixFigures {
    long offset;       // frames from the tune's start to the effect's start at the worst alignment
    int side;          // 0 left, 1 right
    int worst;         // largest |sum| before saturation, over all alignments
    int mixed_peak;    // largest |sample| of the saturated mix at that alignment (at most 32768)
    double margin_db;  // 20 log10(full scale / worst): negative means the mix clips
};

// Role of a tune's track, from its name and instruments.
enum TrackRole { ROLE_MELODY, ROLE_BASS, ROLE_HARMONY, ROLE_DRUMS };

// A melody note against the bass or a harmony note, on a strong beat. Filled by find_clashes.
struct Clash {
    int bar, beat;   // 1-based; four beats to the bar
    int melody_key;  // MIDI keys
    int other_key;
    int interval;  // semitones of melody above the other, 0 .. 11
    int other_track;
};

// Reads a 16-bit PCM mono WAV (the canonical 44-byte header). Returns 0, or -1 with "PATH: message" in error.
int read_wav_mono16(const std::string& path, std::vector<int16_t>* pcm, int* rate, std::string* error);

// Levels of frames frames of channels interleaved samples (channels 1 or 2).
AudioLevels measure_levels(const int16_t* samples, size_t frames, int channels);

// Parses the tune file and renders it: a tune that plays once to its end plus tail_s, a looping one to its
// end plus tail_s past the seam. track_mask selects the tracks that sound (bit t for track t; the others are
// silenced note by note). Returns 0, or -1 with "PATH:LINE: message" in error.
int render_tune_file(const std::string& path, double tail_s, unsigned track_mask, TuneRender* out, std::string* error);

// Renders an already parsed tune the same way.
void render_tune(const TuneData& tune, double tail_s, TuneRender* out);

// The part of a render that is heard over and over: the loop body [loop_frame, end_frame) of a looping tune,
// [0, end_frame) of a tune that plays once.
AudioLevels tune_levels(const TuneRender& r);

// The seam figures of a looping tune rendered with at least 1 s of tail.
SeamFigures measure_seam(const TuneRender& r);

// Frames after the start until a tune that plays once has fallen below -60 dBFS for good.
size_t audible_end_frame(const TuneRender& r);

// The worst alignment of the mono effect fx, started with the game's pan, over the tune's output (any start
// frame, also before the tune starts or past its end), and the saturated mix there.
MixFigures worst_mix(const TuneRender& tune, const std::vector<int16_t>& fx, int pan);

// The saturated sum of the effect, started at frame offset of the tune with the game's pan, written over the
// effect's length into out (stereo). What SDL_mixer's channel mixing does to the music hook's buffer.
void mix_effect(const TuneRender& tune, const std::vector<int16_t>& fx, long offset, int pan,
                std::vector<int16_t>* out);

// Role of track t of tune.
TrackRole track_role(const TuneData& tune, int t);

// Notes of melody tracks that sound on beats 1 and 3 of a bar against a bass note at a minor second, tritone
// or major seventh above it, or against a harmony note a semitone away.
std::vector<Clash> find_clashes(const TuneData& tune);

// Lowest and highest MIDI key of the tune's bass tracks (0, 0 without one).
void bass_range(const TuneData& tune, int* low, int* high);

// Name of the best-fitting major or minor key of the tune's pitched notes ("C major", "A minor"), and the
// share of note time that falls outside its scale (0 .. 1).
std::string estimate_key(const TuneData& tune, double* outside_share);

// dBFS of a linear level relative to 32768 (-999 for silence).
double to_dbfs(double level);

#endif
