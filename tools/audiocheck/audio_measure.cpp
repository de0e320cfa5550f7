// audio_measure: figures of the built sounds and tunes, and the game's mix of the two (see the header).
#include "audio_measure.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>

#include "platform/sound.h"

// Full scale is 32768, so 16384 gives about -6.02 dB. Zero has no logarithm and gets -999, which
// still compares as quieter than any real level.
double to_dbfs(double level) { return level > 0 ? 20.0 * log10(level / 32768.0) : -999.0; }

// Neither reader checks the range, so callers must know that the bytes exist. The unsigned 32-bit
// result lets le32 shift the upper half by 16 without signed overflow.
static uint32_t le16(const std::vector<uint8_t>& b, size_t at) { return b[at] | (uint32_t)b[at + 1] << 8; }
static uint32_t le32(const std::vector<uint8_t>& b, size_t at) { return le16(b, at) | le16(b, at + 2) << 16; }

// Returns 0, or -1 with a message in error. pcm and rate are written only after every check has
// passed, so a failure leaves them as they were.
int read_wav_mono16(const std::string& path, std::vector<int16_t>* pcm, int* rate, std::string* error) {
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) {
        *error = path + ": cannot open";
        return -1;
    }
    std::vector<uint8_t> b;
    uint8_t chunk[4096];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, f)) > 0) b.insert(b.end(), chunk, chunk + n);
    fclose(f);
    // Accepts only the plain layout with the data chunk's name at byte 36 and samples from byte
    // 44; a file with other chunks in between is refused. The size test comes first because the
    // comparisons and later header reads use fixed offsets.
    if (b.size() < 44 || memcmp(&b[0], "RIFF", 4) || memcmp(&b[8], "WAVEfmt ", 8) || memcmp(&b[36], "data", 4)) {
        *error = path + ": not a canonical WAV file";
        return -1;
    }
    // Bytes 20, 22 and 34 hold the format tag (1 is PCM), the channel count and the bits per
    // sample.
    if (le16(b, 20) != 1 || le16(b, 22) != 1 || le16(b, 34) != 16) {
        *error = path + ": not 16-bit mono PCM";
        return -1;
    }
    // The declared length may be less than what follows the header, and the rest is then ignored.
    // The subtraction cannot wrap, since at least 44 bytes were checked above.
    size_t bytes = le32(b, 40);
    if (bytes > b.size() - 44 || bytes % 2) {
        *error = path + ": data chunk does not fit the file";
        return -1;
    }
    *rate = (int)le32(b, 24);
    pcm->resize(bytes / 2);
    for (size_t i = 0; i < pcm->size(); i++) (*pcm)[i] = (int16_t)le16(b, 44 + 2 * i);
    return 0;
}

// Takes interleaved samples of one or two channels. Peak and RMS cover both channels together,
// while top and bottom are kept per side. The duration assumes AUDIO_RATE, so sound at another
// rate must not be passed in. With no frames, all three levels are -999.
AudioLevels measure_levels(const int16_t* s, size_t frames, int channels) {
    AudioLevels l;
    memset(&l, 0, sizeof l);
    l.seconds = (double)frames / AUDIO_RATE;
    double energy = 0;
    int peak = 0;
    for (size_t i = 0; i < frames * channels; i++) {
        int v = s[i], side = channels == 2 ? (int)(i & 1) : 0;
        // Both extremes start at 0, so a side that never goes above zero reports a top of 0.
        l.top[side] = std::max(l.top[side], v);
        l.bottom[side] = std::min(l.bottom[side], v);
        peak = std::max(peak, v < 0 ? -v : v);
        energy += (double)v * v;
    }
    if (channels == 1) {
        l.top[1] = l.top[0];
        l.bottom[1] = l.bottom[0];
    }
    l.peak_dbfs = to_dbfs(peak);
    l.rms_dbfs = frames ? to_dbfs(sqrt(energy / (double)(frames * channels))) : -999.0;

    size_t window = std::min<size_t>(AUDIO_RATE / 20, frames);  // 50 ms
    double running = 0, loudest = 0;
    // A sliding sum: each frame adds its energy and drops that of the frame one window earlier.
    // The squares are whole numbers and their sums stay far below 2^53, so the double holds them
    // exactly and the subtraction leaves no residue.
    for (size_t f = 0; f < frames; f++) {
        for (int c = 0; c < channels; c++) running += (double)s[f * channels + c] * s[f * channels + c];
        if (f >= window)
            for (int c = 0; c < channels; c++)
                running -= (double)s[(f - window) * channels + c] * s[(f - window) * channels + c];
        // Sums over a window that is not yet full are skipped; the first full one ends at frame
        // window - 1.
        if (f + 1 >= window) loudest = std::max(loudest, running);
    }
    l.loudest_dbfs = window ? to_dbfs(sqrt(loudest / (double)(window * channels))) : -999.0;
    return l;
}

// Renders the tune from its start to its end plus tail_s seconds, as interleaved stereo. The tail
// holds what sounds after the end, which measure_seam compares with the loop's start. The player
// is shared between calls and started afresh in each, so two renders must not run at once.
void render_tune(const TuneData& tune, double tail_s, TuneRender* out) {
    static TunePlayer player;  // about 130 KiB of echo line: one, reused
    out->end_frame = (size_t)tunelib_tick_frame(&tune, AUDIO_RATE, tune.length_ticks);
    out->loops = tune.loop_tick >= 0;
    out->loop_frame = out->loops ? (size_t)tunelib_tick_frame(&tune, AUDIO_RATE, (uint32_t)tune.loop_tick) : 0;
    size_t frames = out->end_frame + (size_t)(tail_s * AUDIO_RATE);
    out->pcm.assign(frames * 2, 0);
    tunelib_player_start(&player, &tune, AUDIO_RATE);
    // in the buffer size the game's mixer asks for (1024 frames), though the output does not depend on it
    for (size_t at = 0; at < frames; at += 1024) {
        int n = (int)std::min<size_t>(1024, frames - at);
        tunelib_render(&player, &out->pcm[at * 2], n, 2);
    }
}

int render_tune_file(const std::string& path, double tail_s, unsigned track_mask, TuneRender* out, std::string* error) {
    out->tune.reset(new TuneData);
    TuneError e;
    if (tunelib_parse_file(path.c_str(), out->tune.get(), &e) != 0) {
        *error = path + ":" + std::to_string(e.line) + ": " + e.message;
        return -1;
    }
    TuneData& t = *out->tune;
    // Bit k of the mask keeps track k, so a mask of 5 leaves tracks 0 and 2. Other tracks are
    // muted by volume, not removed, so track numbers and the tune's length stay the same.
    for (int k = 0; k < t.track_count; k++)
        if (!(track_mask & (1u << k)))
            for (int i = 0; i < t.tracks[k].note_count; i++) t.tracks[k].notes[i].volume = 0;
    render_tune(t, tail_s, out);
    return 0;
}

// A looping tune is measured over its repeated part only, leaving out the intro; the tail is left
// out in either case.
AudioLevels tune_levels(const TuneRender& r) {
    size_t from = r.loops ? r.loop_frame : 0;
    return measure_levels(&r.pcm[from * 2], r.end_frame - from, 2);
}

// Divides by the frames asked for, even where the render ends sooner, so missing samples count as
// silence.
static double window_rms(const TuneRender& r, size_t from, size_t frames) {
    double e = 0;
    for (size_t i = from * 2; i < (from + frames) * 2 && i < r.pcm.size(); i++) e += (double)r.pcm[i] * r.pcm[i];
    return sqrt(e / (double)(frames * 2));
}

// Needs a looping tune that ends more than one second in, with a loop of at least 20 ms and a tail
// of at least half a second. The unsigned subtractions from end and the median rely on this.
SeamFigures measure_seam(const TuneRender& r) {
    SeamFigures s;
    memset(&s, 0, sizeof s);
    const int16_t* p = r.pcm.data();
    size_t end = r.end_frame;
    // The jump from frame f - 1 to f, added over both channels: left 100 to 130 and right 50 to 40
    // gives 40.
    auto step = [&](size_t f) { return abs(p[2 * f] - p[2 * f - 2]) + abs(p[2 * f + 1] - p[2 * f - 1]); };
    size_t ms5 = AUDIO_RATE / 200;
    // The baseline is the last second before the end, stopping 5 ms short of it so that a click at
    // the seam cannot raise the value it is compared with.
    for (size_t f = end - AUDIO_RATE; f < end - ms5; f++) s.steady_step = std::max(s.steady_step, step(f));
    for (size_t f = end - ms5; f < end + ms5; f++) s.seam_step = std::max(s.seam_step, step(f));

    const size_t w = AUDIO_RATE / 50;  // 20 ms
    double diff = 0;
    int count = 0;
    // The first half second after the end is set against the first half second from the loop
    // point, window by window. Adding 1 to each level puts silence near -90 dB instead of -999, so
    // one silent window does not swamp the average.
    for (size_t k = 0; k + w <= (size_t)AUDIO_RATE / 2; k += w) {
        double a = window_rms(r, end + k, w), b = window_rms(r, r.loop_frame + k, w);
        diff += fabs(to_dbfs(a + 1) - to_dbfs(b + 1));
        count++;
    }
    s.envelope_db = diff / count;

    std::vector<double> body;
    for (size_t f = r.loop_frame; f + w <= end; f += w) body.push_back(window_rms(r, f, w));
    // Only the middle element has to be in its sorted place for the median, so a full sort is not
    // needed.
    std::nth_element(body.begin(), body.begin() + body.size() / 2, body.end());
    double median = body[body.size() / 2];
    double quietest = 1e9;
    // 20 ms windows move in 5 ms steps from 50 ms before the seam to 50 ms after it, so a short
    // dip is not missed between two windows. The further gap_db lies below zero, the deeper the
    // dip against the loop's median level.
    for (size_t f = end - AUDIO_RATE / 20; f < end + AUDIO_RATE / 20; f += w / 4)
        quietest = std::min(quietest, window_rms(r, f, w));
    s.gap_db = to_dbfs(quietest + 1) - to_dbfs(median + 1);
    return s;
}

// Scans backwards and returns the number of frames up to and including the last audible one, or 0
// if none is. The loop tests f before lowering it, so frame 0 is still examined and the unsigned
// index does not wrap inside the body.
size_t audible_end_frame(const TuneRender& r) {
    // 32768 / 1000 is 32.8, rounded up.
    const int threshold = 33;  // -60 dBFS
    for (size_t f = r.frames(); f-- > 0;)
        if (abs(r.pcm[2 * f]) > threshold || abs(r.pcm[2 * f + 1]) > threshold) return f + 1;
    return 0;
}

// The effect's sample after Mix_SetPanning: scaled by volume / 255 in float and truncated, as SDL_mixer's
// position effect does for 16-bit stereo.
static int panned(int sample, int volume) { return (int)(int16_t)((float)sample * ((float)volume / 255.0f) * 1.0f); }

// Two 16-bit samples can add up to more than 16 bits hold. Without the clamp, a sum of 40000 would
// turn into -25536 when narrowed.
static int saturate(int v) { return v > 32767 ? 32767 : v < -32768 ? -32768 : v; }

// offset is the tune frame on which the effect starts. It may be negative or run past the render,
// and the music counts as silence there. The output is as long as the effect, in stereo.
void mix_effect(const TuneRender& tune, const std::vector<int16_t>& fx, long offset, int pan,
                std::vector<int16_t>* out) {
    int vol[2];
    pan_volumes(pan, &vol[0], &vol[1]);
    out->assign(fx.size() * 2, 0);
    for (size_t k = 0; k < fx.size(); k++) {
        long f = offset + (long)k;
        for (int c = 0; c < 2; c++) {
            int music = f >= 0 && (size_t)f < tune.frames() ? tune.pcm[2 * f + c] : 0;
            // SDL_MixAudio at volume 128 adds the chunk unscaled and clamps to 16 bits
            (*out)[2 * k + c] = (int16_t)saturate(music + panned(fx[k], vol[c]));
        }
    }
}

// worst is the sum before clamping and can exceed 16 bits, while mixed_peak comes from the clamped
// mix at the same offset.
MixFigures worst_mix(const TuneRender& tune, const std::vector<int16_t>& fx, int pan) {
    // The effect may start on any frame, so the worst sum pairs the tune's extreme sample of one sign with the
    // effect's extreme sample of the same sign: find both and line them up.
    int vol[2];
    pan_volumes(pan, &vol[0], &vol[1]);
    MixFigures m;
    memset(&m, 0, sizeof m);
    for (int c = 0; c < 2; c++) {
        // Multiplying by sign turns the search for the deepest trough into a search for a maximum,
        // so one loop serves both directions.
        for (int sign = -1; sign <= 1; sign += 2) {
            size_t tune_at = 0, fx_at = 0;
            int tune_best = 0, fx_best = 0;
            for (size_t f = 0; f < tune.frames(); f++)
                if (sign * tune.pcm[2 * f + c] > tune_best) tune_best = sign * tune.pcm[2 * f + c], tune_at = f;
            for (size_t k = 0; k < fx.size(); k++) {
                int v = sign * panned(fx[k], vol[c]);
                if (v > fx_best) fx_best = v, fx_at = k;
            }
            if (tune_best + fx_best > m.worst) {
                m.worst = tune_best + fx_best;
                m.side = c;
                // Starting the effect here makes the extremes meet: with the tune's at frame 1000
                // and the effect's at 300, it starts at 700. The result is negative when the
                // tune's extreme comes earlier than the effect's.
                m.offset = (long)tune_at - (long)fx_at;
            }
        }
    }
    std::vector<int16_t> mixed;
    mix_effect(tune, fx, m.offset, pan, &mixed);
    for (int16_t v : mixed) m.mixed_peak = std::max(m.mixed_peak, v < 0 ? -(int)v : (int)v);
    // Below zero the sum would clip: a worst of 40000 gives about -1.7 dB.
    m.margin_db = m.worst > 0 ? 20.0 * log10(32767.0 / m.worst) : 999.0;
    return m;
}

// Instruments are looked at before names, so a single drum-like note makes the whole track drums,
// even if it is called lead. "lead" and "bass" match as prefixes, "melody" and "sub" only as whole
// names; anything else is harmony.
TrackRole track_role(const TuneData& tune, int t) {
    const TuneTrack& tr = tune.tracks[t];
    for (int i = 0; i < tr.note_count; i++) {
        const TuneInstrument& in = tune.instruments[tr.notes[i].instrument];
        // noise, and triangles whose pitch drops a whole octave or more at once (kicks, toms)
        if (in.wave == TUNE_WAVE_NOISE || in.sweep_semitones >= 12) return ROLE_DRUMS;
    }
    if (!strncmp(tr.name, "lead", 4) || !strcmp(tr.name, "melody")) return ROLE_MELODY;
    if (!strncmp(tr.name, "bass", 4) || !strcmp(tr.name, "sub")) return ROLE_BASS;
    return ROLE_HARMONY;
}

// The note of track t that sounds at tick (started at or before it, its length not yet over), or null.
static const TuneNote* note_at(const TuneTrack& tr, uint32_t tick) {
    for (int i = 0; i < tr.note_count; i++) {
        const TuneNote& n = tr.notes[i];
        // Relies on the notes being in order of tick; out of order, a sounding note could be
        // missed.
        if (n.tick > tick) break;
        if (tick < n.tick + n.length && n.volume > 0) return &n;
    }
    return nullptr;
}

// Looks at every second beat only, so a clash that falls between those points is not listed. Each
// melody track is compared with the bass and harmony tracks, not with other melodies.
std::vector<Clash> find_clashes(const TuneData& tune) {
    std::vector<Clash> out;
    const uint32_t beat = TUNE_TICKS_PER_QUARTER;
    for (int m = 0; m < tune.track_count; m++) {
        if (track_role(tune, m) != ROLE_MELODY) continue;
        for (uint32_t tick = 0; tick < tune.length_ticks; tick += 2 * beat) {
            const TuneNote* mel = note_at(tune.tracks[m], tick);
            if (!mel) continue;
            for (int o = 0; o < tune.track_count; o++) {
                TrackRole role = track_role(tune, o);
                if (o == m || role == ROLE_DRUMS || role == ROLE_MELODY) continue;
                const TuneNote* other = note_at(tune.tracks[o], tick);
                if (!other) continue;
                // Reduces the distance to 0 to 11 whichever note is higher. Keys 60 and 61 give
                // -1, which % leaves negative, and adding 12 makes it 11.
                int interval = ((mel->key - other->key) % 12 + 12) % 12;
                // Semitones and major sevenths count against both roles, the tritone (6) only
                // against the bass.
                bool clash = role == ROLE_BASS ? (interval == 1 || interval == 6 || interval == 11)
                                               : (interval == 1 || interval == 11);
                // Bars of four beats are assumed, and both numbers count from 1: ten beats in is
                // bar 3, beat 3.
                if (clash)
                    out.push_back({(int)(tick / (4 * beat)) + 1, (int)(tick % (4 * beat) / beat) + 1, mel->key,
                                   other->key, interval, o});
            }
        }
    }
    return out;
}

void bass_range(const TuneData& tune, int* low, int* high) {
    *low = 0;
    *high = 0;
    for (int t = 0; t < tune.track_count; t++) {
        if (track_role(tune, t) != ROLE_BASS) continue;
        for (int i = 0; i < tune.tracks[t].note_count; i++) {
            int k = tune.tracks[t].notes[i].key;
            // 0 stands for no note yet, so both ends stay 0 when the tune has no bass notes.
            if (*low == 0 || k < *low) *low = k;
            if (k > *high) *high = k;
        }
    }
}

// Adds up the gate time per pitch class, leaving out drums and muted notes, then picks the best
// match among 24 keys. outside_share receives the part of that time spent on notes foreign to the
// chosen scale.
std::string estimate_key(const TuneData& tune, double* outside_share) {
    // Krumhansl's key profiles, correlated with the note time per pitch class
    static const double major[12] = {6.35, 2.23, 3.48, 2.33, 4.38, 4.09, 2.52, 5.19, 2.39, 3.66, 2.29, 2.88};
    static const double minor[12] = {6.33, 2.68, 3.52, 5.38, 2.60, 3.53, 2.54, 4.75, 3.98, 2.69, 3.34, 3.17};
    static const char* names[12] = {"C", "C#", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B"};
    double time[12] = {0};
    for (int t = 0; t < tune.track_count; t++) {
        if (track_role(tune, t) == ROLE_DRUMS) continue;
        for (int i = 0; i < tune.tracks[t].note_count; i++)
            if (tune.tracks[t].notes[i].volume > 0)
                time[tune.tracks[t].notes[i].key % 12] += tune.tracks[t].notes[i].gate;
    }
    // Below the lowest possible correlation, -1, so the first key tried is taken. Without any
    // notes every r is 0 and the answer is C major, with a share of 0.
    double best = -2;
    int best_root = 0, best_minor = 0;
    for (int mode = 0; mode < 2; mode++) {
        const double* prof = mode ? minor : major;
        for (int root = 0; root < 12; root++) {
            double mx = 0, my = 0;
            // Reading from root onwards lines the tonic up with the profile's first entry: for G
            // (7), i = 4 reads class 11, the B that is its major third.
            for (int i = 0; i < 12; i++) mx += time[(root + i) % 12] / 12, my += prof[i] / 12;
            double sxy = 0, sxx = 0, syy = 0;
            for (int i = 0; i < 12; i++) {
                double x = time[(root + i) % 12] - mx, y = prof[i] - my;
                sxy += x * y, sxx += x * x, syy += y * y;
            }
            // sxx is 0 when all pitch classes have equal time or none, and the division would then
            // be by zero.
            double r = sxx > 0 ? sxy / sqrt(sxx * syy) : 0;
            if (r > best) best = r, best_root = root, best_minor = mode;
        }
    }
    // scale steps; the minor side also allows the raised sixth and seventh
    static const int major_scale[12] = {1, 0, 1, 0, 1, 1, 0, 1, 0, 1, 0, 1};
    static const int minor_scale[12] = {1, 0, 1, 1, 0, 1, 0, 1, 1, 1, 1, 1};
    double total = 0, outside = 0;
    for (int i = 0; i < 12; i++) {
        total += time[(best_root + i) % 12];
        if (!(best_minor ? minor_scale : major_scale)[i]) outside += time[(best_root + i) % 12];
    }
    *outside_share = total > 0 ? outside / total : 0;
    return std::string(names[best_root]) + (best_minor ? " minor" : " major");
}
