/*
 * tunelib_render: turns a TuneData into 16-bit PCM, one voice per track.
 *
 * Owns the voice model: oscillators (square with duty and saw with polyBLEP edges, triangle, 15-bit LFSR noise),
 * ADSR envelopes, vibrato, pitch sweep, a one-pole low-pass per voice, equal-power panning and one stereo echo
 * line. Time is counted in ticks with an exact integer accumulator (a tick passes every rate * 60 / (bpm * 48)
 * frames), so a tune never drifts and the loop seam lands on the same frame every time. Envelopes, vibrato and
 * sweep change once per TUNE_BLOCK_FRAMES, with the amplitude ramped across the block so nothing clicks.
 * The oscillator phase runs on through note changes, and a new note's attack starts from the level the voice
 * already has: a retriggered voice never jumps.
 */
#include "tunelib.h"

#include <math.h>
#include <string.h>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

static const double TWO_PI = 6.283185307179586;
/* Shortest ramp of any envelope stage, seconds: a faster edge would click. */
static const double MIN_RAMP_S = 0.0015;

static double key_hz(int key, double cents) { return 440.0 * pow(2.0, ((key - 69) + cents / 100.0) / 12.0); }

/* Residual of a unit step smoothed over one frame either side (polyBLEP); t is the phase since the edge. */
static inline double poly_blep(double t, double dt)
{
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

uint64_t tunelib_tick_frame(const TuneData* tune, int rate, uint32_t tick)
{
    if (!tune || tune->bpm <= 0 || rate <= 0) return 0;
    uint64_t step = (uint64_t)tune->bpm * TUNE_TICKS_PER_QUARTER;
    uint64_t threshold = (uint64_t)rate * 60;
    return ((uint64_t)tick * threshold + step - 1) / step;
}

void tunelib_player_start(TunePlayer* player, const TuneData* tune, int rate)
{
    if (!player) return;
    memset(player, 0, sizeof *player);
    if (rate < 8000) rate = 8000;
    if (rate > 192000) rate = 192000;
    player->tune = tune;
    player->rate = rate;
    player->events_due = 1;
    for (int i = 0; i < TUNE_MAX_TRACKS; i++) {
        player->voices[i].noise_lfsr = 0x7fffu;
        player->voices[i].noise_value = 1.0f;
        player->voices[i].lp_a = 1.0f;
    }
    if (tune && tune->valid && tune->echo_s > 0) {
        int frames = (int)(tune->echo_s * rate);
        if (frames >= TUNE_ECHO_FRAMES) frames = TUNE_ECHO_FRAMES - 1;
        player->echo_frames = frames > 0 ? frames : 0;
    }
}

static int blocks_for(double seconds, int rate)
{
    double s = seconds < MIN_RAMP_S ? MIN_RAMP_S : seconds;
    int n = (int)(s * rate / TUNE_BLOCK_FRAMES + 0.5);
    return n < 1 ? 1 : n;
}

static void voice_pitch(const TunePlayer* p, TuneVoice* v);

static void voice_release(TuneVoice* v, int rate)
{
    if (v->stage == 0 || v->stage == 3) return;
    v->stage = 3;
    v->level_step = -v->level / (float)blocks_for(v->inst->release_s, rate);
}

static void voice_note_on(TunePlayer* p, TuneVoice* v, const TuneNote* n)
{
    const TuneData* t = p->tune;
    const TuneInstrument* in = &t->instruments[n->instrument < t->instrument_count ? n->instrument : 0];
    v->inst = in;
    v->base_hz = key_hz(n->key, in->detune_cents);
    v->note_time_s = 0;
    v->note_gain = in->volume * (float)n->volume / 15.0f;
    double pan = in->pan + n->pan / 100.0;
    if (pan < -1) pan = -1;
    if (pan > 1) pan = 1;
    double angle = (pan + 1.0) * (TWO_PI / 8.0);
    v->gain_l = (float)cos(angle);
    v->gain_r = (float)sin(angle);
    if (in->lowpass_hz > 0) {
        double a = 1.0 - exp(-TWO_PI * in->lowpass_hz / p->rate);
        v->lp_a = (float)a;
    } else {
        v->lp_a = 1.0f;
    }
    v->hp_a = in->highpass_hz > 0 ? (float)(1.0 - exp(-TWO_PI * in->highpass_hz / p->rate)) : 0.0f;
    if (v->stage == 0) {
        v->lp_y = 0;
        v->hp_y = 0;
        v->level = 0;
    }
    v->stage = 1;
    v->level_step = (1.0f - v->level) / (float)blocks_for(in->attack_s, p->rate);
    if (v->level_step <= 0) v->level_step = 1.0f / (float)blocks_for(in->attack_s, p->rate);
    double decay_blocks = in->decay_s * p->rate / TUNE_BLOCK_FRAMES;
    v->decay_mul = decay_blocks < 1 ? 0.0f : (float)exp(-1.0 / decay_blocks);
    v->off_tick = n->tick + n->gate;
    if (in->wave == TUNE_WAVE_NOISE && v->noise_lfsr == 0) v->noise_lfsr = 0x7fffu;
    voice_pitch(p, v);
}

/* Starts the notes due at the player's tick, after letting up the keys whose gate has ended. */
static void run_tick_events(TunePlayer* p)
{
    const TuneData* t = p->tune;
    for (int i = 0; i < t->track_count; i++) {
        TuneVoice* v = &p->voices[i];
        if ((v->stage == 1 || v->stage == 2) && p->tick >= v->off_tick) voice_release(v, p->rate);
        const TuneTrack* tr = &t->tracks[i];
        int k = p->next_note[i];
        while (k < tr->note_count && tr->notes[k].tick < p->tick) k++; /* never stall on a stale note */
        while (k < tr->note_count && tr->notes[k].tick == p->tick) {
            voice_note_on(p, v, &tr->notes[k]);
            k++;
        }
        p->next_note[i] = k;
    }
}

/* Moves the player on by one tick, wrapping at the tune's end to its loop point. */
static void next_tick(TunePlayer* p)
{
    const TuneData* t = p->tune;
    p->tick++;
    if (p->tick < t->length_ticks) return;
    if (t->loop_tick >= 0) {
        /* every gate ends by the tune's end, so all keys go up at the seam */
        for (int i = 0; i < t->track_count; i++) voice_release(&p->voices[i], p->rate);
        p->tick = (uint32_t)t->loop_tick;
        for (int i = 0; i < t->track_count; i++) p->next_note[i] = t->tracks[i].loop_note;
    } else if (!p->ended) {
        for (int i = 0; i < t->track_count; i++) voice_release(&p->voices[i], p->rate);
        p->ended = 1;
    }
}

/* The phase step for the voice's pitch at its note time (vibrato and sweep included). */
static void voice_pitch(const TunePlayer* p, TuneVoice* v)
{
    const TuneInstrument* in = v->inst;
    double semis = 0;
    if (in->sweep_semitones != 0 && v->note_time_s < in->sweep_s) {
        double left = 1.0 - v->note_time_s / in->sweep_s;
        semis += in->sweep_semitones * left * left;
    }
    if (in->vib_cents > 0 && v->note_time_s > in->vib_delay_s) {
        double since = v->note_time_s - in->vib_delay_s;
        double fade = since < 0.15 ? since / 0.15 : 1.0;
        semis += in->vib_cents / 100.0 * fade * sin(TWO_PI * in->vib_hz * since);
    }
    double hz = semis != 0 ? v->base_hz * pow(2.0, semis / 12.0) : v->base_hz;
    if (in->wave == TUNE_WAVE_NOISE) {
        /* the noise clock runs at 16 steps per period of the note's pitch, at most one step per frame */
        double clock = hz * 16.0 / p->rate;
        v->inc = clock > 1.0 ? 1.0 : clock;
    } else {
        double inc = hz / p->rate;
        v->inc = inc > 0.45 ? 0.45 : inc;
    }
}

/* Once per block: the envelope's level at the block's end, and the pitch for the block. */
static void voice_control(TunePlayer* p, TuneVoice* v, int frames)
{
    const TuneInstrument* in = v->inst;
    switch (v->stage) {
    case 1:
        v->level += v->level_step;
        if (v->level >= 1.0f) {
            v->level = 1.0f;
            v->stage = 2;
        }
        break;
    case 2:
        v->level = in->sustain + (v->level - in->sustain) * v->decay_mul;
        /* a plucked note that has decayed below -100 dB is over; left alone its level would sink into denormal
           floats, which cost a hundred cycles per operation */
        if (in->sustain == 0.0f && v->level < 1e-5f) {
            v->level = 0.0f;
            v->stage = 0;
        }
        break;
    case 3:
        v->level += v->level_step;
        if (v->level <= 0.0f) {
            v->level = 0.0f;
            v->stage = 0;
        }
        break;
    default:
        v->level = 0.0f;
        break;
    }
    voice_pitch(p, v);
    v->note_time_s += (double)frames / p->rate;
}

/*
 * The block is rendered in three passes so that the work runs in vector registers without changing a single
 * output bit: every vector lane does exactly the IEEE operations, in exactly the order, that the one-voice,
 * one-frame formulas below describe, and lanes never mix (no reassociation, no fused multiply-add).
 *   1. oscillators: one voice at a time, two frames per vector (a frame's phase depends only on the block's
 *      start phase, so frames are independent); output into the frame-major table osc[frame][voice];
 *   2. filters and amplitude: all eight voices side by side, one lane each, frame after frame (the one-pole
 *      filters are chains from frame to frame, so across voices is the only way to run them in parallel);
 *   3. the mix: per frame, the voices added in track order into left, right and the two echo sends.
 * GCC's vector extensions keep this portable: on a machine without such registers they become plain loops.
 */
typedef double f64x2 __attribute__((vector_size(16)));
typedef int64_t i64x2 __attribute__((vector_size(16)));
typedef int32_t i32x2 __attribute__((vector_size(8)));
typedef float f32x2 __attribute__((vector_size(8)));
typedef float f32x4 __attribute__((vector_size(16)));
typedef int32_t i32x4 __attribute__((vector_size(16)));

static_assert(TUNE_MAX_TRACKS == 8, "pass 2 runs the voices as two vectors of four");

static inline f64x2 splat2(double x) { return (f64x2){x, x}; }
static inline f32x4 splat4f(float x) { return (f32x4){x, x, x, x}; }

/* mask ? a : b per lane, for masks of all ones or all zeros (as comparisons give) */
static inline f64x2 pick2(i64x2 mask, f64x2 a, f64x2 b)
{
    return (f64x2)((mask & (i64x2)a) | (~mask & (i64x2)b));
}
static inline f32x4 pick4(i32x4 mask, f32x4 a, f32x4 b)
{
    return (f32x4)((mask & (i32x4)a) | (~mask & (i32x4)b));
}

/* x - (double)(int)x per lane: the phase's fraction (x is never negative and below 2^31). */
static inline f64x2 frac2(f64x2 x)
{
    return x - __builtin_convertvector(__builtin_convertvector(x, i32x2), f64x2);
}

/* Frames of a block (bit i for frame i) whose phase phase + (i + 1) * inc lies within one step inc of
 * offset + n for some whole n, that is on an edge where poly_blep is not zero. The reach is a little wider
 * than the step so that rounding can only add frames, never miss one: marked frames are worked out exactly. */
static uint32_t frames_near_edges(double phase, double inc, double offset, int frames)
{
    const double reach = inc * 1.000001 + 1e-9;
    const double first = phase + inc, last = phase + frames * inc;
    uint32_t marks = 0;
    for (double e = ceil(first - reach - offset) + offset; e <= last + reach; e += 1.0) {
        int lo = (int)floor((e - reach - phase) / inc) - 2;
        int hi = (int)ceil((e + reach - phase) / inc);
        if (lo < 0) lo = 0;
        if (hi > frames - 1) hi = frames - 1;
        for (int i = lo; i <= hi; i++) marks |= 1u << i;
    }
    return marks;
}

/* i + 1 for the frames i of a block, two at a time */
static const f64x2 frame_numbers[TUNE_BLOCK_FRAMES / 2] = {{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}, {11, 12},
                                                           {13, 14}, {15, 16}};

/* Pass 1 for one voice: the raw oscillator of frames frames into column slot of osc (rows of TUNE_MAX_TRACKS),
 * advancing the voice's phase (and noise state). Square and saw have polyBLEP edges; the DC of a narrow pulse is
 * taken away. */
static void voice_oscillator(TuneVoice* v, float (*osc)[TUNE_MAX_TRACKS], int slot, int frames)
{
    const TuneInstrument* in = v->inst;
    double phase = v->phase;
    const double inc = v->inc;
    if (in->wave == TUNE_WAVE_NOISE) {
        float value = v->noise_value;
        uint32_t lfsr = v->noise_lfsr;
        const int tap = in->noise_short ? 6 : 1;
        for (int i = 0; i < frames; i++) {
            phase += inc;
            if (phase >= 1.0) {
                phase -= 1.0;
                uint32_t bit = (lfsr ^ (lfsr >> tap)) & 1u;
                lfsr = (lfsr >> 1) | (bit << 14);
                value = (lfsr & 1u) ? 1.0f : -1.0f;
            }
            osc[i][slot] = value;
        }
        v->noise_value = value;
        v->noise_lfsr = lfsr;
        v->phase = phase;
        return;
    }
    /* Away from the edges poly_blep is exactly 0, and adding or taking away 0 leaves the square's 1 or -1 and
       the saw's ramp unchanged: so every frame is first worked out without it, two at a time, and then the
       few frames on an edge again, one by one, with it. */
    const f64x2 inc2 = splat2(inc), phase2 = splat2(phase);
    const f64x2 one = splat2(1.0), zero = splat2(0.0);
    const int wave = in->wave;
    const double duty = in->duty;
    const double dc = 2.0 * duty - 1.0; /* a narrow pulse is mostly low: take its mean away */
    const f64x2 duty2 = splat2(duty), high = splat2(1.0 - dc), low = splat2(-1.0 - dc);
    for (int i0 = 0; i0 < frames; i0 += 2) {
        /* phase from the block's start, not from the previous frame: no chain from frame to frame */
        const f64x2 ph = frac2(phase2 + frame_numbers[i0 / 2] * inc2);
        f64x2 s;
        if (wave == TUNE_WAVE_SQUARE) {
            s = pick2(ph < duty2, high, low);
        } else if (wave == TUNE_WAVE_SAW) {
            s = splat2(2.0) * ph - one;
        } else { /* triangle */
            const f64x2 d = ph - splat2(0.5);
            s = splat2(4.0) * pick2(d < zero, -d, d) - one;
        }
        const f32x2 out = __builtin_convertvector(s, f32x2);
        osc[i0][slot] = out[0];
        osc[i0 + 1][slot] = out[1]; /* a row past an odd block's end is scratch */
    }
    if (wave == TUNE_WAVE_SQUARE || wave == TUNE_WAVE_SAW) {
        uint32_t marks = frames_near_edges(phase, inc, 0.0, frames);
        if (wave == TUNE_WAVE_SQUARE) marks |= frames_near_edges(phase, inc, duty, frames);
        while (marks) {
            const int i = __builtin_ctz(marks);
            marks &= marks - 1;
            double ph = phase + (i + 1) * inc;
            ph -= (double)(int)ph;
            if (wave == TUNE_WAVE_SQUARE) {
                double s = ph < duty ? 1.0 : -1.0;
                s += poly_blep(ph, inc);
                double t2 = ph - duty;
                if (t2 < 0) t2 += 1.0;
                s -= poly_blep(t2, inc);
                osc[i][slot] = (float)(s - dc);
            } else {
                osc[i][slot] = (float)(2.0 * ph - 1.0 - poly_blep(ph, inc));
            }
        }
    }
    phase += frames * inc;
    phase -= (double)(int)phase;
    v->phase = phase;
}

static inline int16_t to_pcm(float x)
{
    float s = x * 32767.0f;
    if (s > 32767.0f) return 32767;
    if (s < -32768.0f) return -32768;
    return (int16_t)(s < 0 ? s - 0.5f : s + 0.5f);
}

/* At the start of each control block: new envelope targets and pitches for every voice that sounds. */
static void control_block(TunePlayer* p)
{
    const TuneData* t = p->tune;
    for (int i = 0; i < t->track_count; i++) {
        TuneVoice* v = &p->voices[i];
        if (!v->inst) continue;
        v->amp = v->amp_target; /* lands exactly where the last ramp was heading */
        if (v->stage == 0) {
            v->amp_target = 0;
            v->amp_step = 0;
            continue;
        }
        voice_control(p, v, TUNE_BLOCK_FRAMES);
        v->amp_target = v->level * v->note_gain;
        v->amp_step = (v->amp_target - v->amp) / (float)TUNE_BLOCK_FRAMES;
    }
}

/* Renders up to TUNE_BLOCK_FRAMES frames that all lie within one tick and one control block. */
static void render_block(TunePlayer* p, int16_t* out, int frames, int channels)
{
    const TuneData* t = p->tune;
    float osc[TUNE_BLOCK_FRAMES + 1][TUNE_MAX_TRACKS];
    f32x4 voiced[TUNE_BLOCK_FRAMES][2];
    f32x4 mix[TUNE_BLOCK_FRAMES]; /* left, right, echo send left, echo send right */
    memset(osc, 0, sizeof osc);
    int active[TUNE_MAX_TRACKS];
    int active_count = 0;
    for (int i = 0; i < t->track_count; i++) {
        TuneVoice* v = &p->voices[i];
        if (!v->inst || (v->amp == 0 && v->amp_step == 0)) continue;
        active[active_count++] = i;
        voice_oscillator(v, osc, i, frames);
    }
    if (active_count > 0) {
        /* pass 2, four voices per vector: silent lanes run on zeros and are never written back */
        f32x4 lp_a[2], lp_b[2], hp_a[2], hp_b[2], y[2], hy[2], amp[2], amp_step[2];
        i32x4 lp_on[2], hp_on[2];
        for (int k = 0; k < TUNE_MAX_TRACKS; k++) {
            const TuneVoice* v = &p->voices[k];
            lp_a[k / 4][k % 4] = v->lp_a;
            hp_a[k / 4][k % 4] = v->hp_a;
            y[k / 4][k % 4] = v->lp_y;
            hy[k / 4][k % 4] = v->hp_y;
            amp[k / 4][k % 4] = v->amp;
            amp_step[k / 4][k % 4] = v->amp_step;
        }
        for (int h = 0; h < 2; h++) {
            lp_on[h] = lp_a[h] < splat4f(1.0f);
            hp_on[h] = hp_a[h] > splat4f(0.0f);
            lp_b[h] = splat4f(1.0f) - lp_a[h];
            hp_b[h] = splat4f(1.0f) - hp_a[h];
        }
        /* filters written as y = b * y + a * x: one multiply and one add on the frame-to-frame chain */
        for (int i = 0; i < frames; i++) {
            for (int h = 0; h < 2; h++) {
                f32x4 x;
                memcpy(&x, &osc[i][4 * h], sizeof x);
                y[h] = pick4(lp_on[h], lp_b[h] * y[h] + lp_a[h] * x, x);
                hy[h] = pick4(hp_on[h], hp_b[h] * hy[h] + hp_a[h] * y[h], hy[h]);
                const f32x4 o = pick4(hp_on[h], y[h] - hy[h], y[h]);
                amp[h] += amp_step[h];
                voiced[i][h] = o * amp[h];
            }
        }
        for (int a = 0; a < active_count; a++) {
            const int k = active[a];
            TuneVoice* v = &p->voices[k];
            v->lp_y = y[k / 4][k % 4];
            v->hp_y = hy[k / 4][k % 4];
            v->amp = amp[k / 4][k % 4];
        }
    }
    /* pass 3: each voice's pan gains, and its echo share on the send lanes. A silent lane's output is exactly
       zero and adds nothing (the sums start at +0, so they are never -0), so all eight are added, in track
       order, and the sums come out as if only the sounding voices were. */
    f32x4 gain[TUNE_MAX_TRACKS], share[TUNE_MAX_TRACKS];
    for (int k = 0; k < TUNE_MAX_TRACKS; k++) {
        const TuneVoice* v = &p->voices[k];
        const float es = v->inst && v->inst->echo_send > 0.0f ? v->inst->echo_send : 0.0f;
        gain[k] = (f32x4){v->gain_l, v->gain_r, v->gain_l, v->gain_r};
        share[k] = (f32x4){1.0f, 1.0f, es, es};
    }
    if (active_count == 0) memset(voiced, 0, sizeof voiced);
    for (int i = 0; i < frames; i++) {
        f32x4 m = {0.0f, 0.0f, 0.0f, 0.0f};
        for (int h = 0; h < 2; h++) {
            const f32x4 o = voiced[i][h];
            m += ((f32x4){o[0], o[0], o[0], o[0]} * gain[4 * h]) * share[4 * h];
            m += ((f32x4){o[1], o[1], o[1], o[1]} * gain[4 * h + 1]) * share[4 * h + 1];
            m += ((f32x4){o[2], o[2], o[2], o[2]} * gain[4 * h + 2]) * share[4 * h + 2];
            m += ((f32x4){o[3], o[3], o[3], o[3]} * gain[4 * h + 3]) * share[4 * h + 3];
        }
        mix[i] = m;
    }
    const float master = t->master;
    if (p->echo_frames > 0) {
        const float fb = t->echo_feedback;
        for (int i = 0; i < frames; i++) {
            int rd = p->echo_pos - p->echo_frames;
            if (rd < 0) rd += TUNE_ECHO_FRAMES;
            float el = p->echo_l[rd], er = p->echo_r[rd];
            /* the echo crosses over, so repeats alternate sides */
            float nl = mix[i][2] + er * fb, nr = mix[i][3] + el * fb;
            /* a fading echo would otherwise sink into denormal floats */
            p->echo_l[p->echo_pos] = fabsf(nl) < 1e-18f ? 0.0f : nl;
            p->echo_r[p->echo_pos] = fabsf(nr) < 1e-18f ? 0.0f : nr;
            if (++p->echo_pos >= TUNE_ECHO_FRAMES) p->echo_pos = 0;
            mix[i][0] += el;
            mix[i][1] += er;
        }
    }
    for (int i = 0; i < frames; i++) {
        float l = mix[i][0] * master, r = mix[i][1] * master;
        if (channels == 1) {
            out[i] = to_pcm((l + r) * 0.5f);
        } else {
            out[2 * i] = to_pcm(l);
            out[2 * i + 1] = to_pcm(r);
        }
    }
}

void tunelib_render(TunePlayer* player, int16_t* out, int frames, int channels)
{
    if (!out || frames <= 0) return;
    if (channels != 1) channels = 2;
    if (!player || !player->tune || !player->tune->valid) {
        memset(out, 0, sizeof(int16_t) * (size_t)frames * (size_t)channels);
        return;
    }
    TunePlayer* p = player;
    const uint64_t step = (uint64_t)p->tune->bpm * TUNE_TICKS_PER_QUARTER;
    const uint64_t threshold = (uint64_t)p->rate * 60;
    int done = 0;
    while (done < frames) {
        if (p->events_due) {
            if (!p->ended) run_tick_events(p);
            p->events_due = 0;
        }
        if (p->block_left == 0) {
            control_block(p);
            p->block_left = TUNE_BLOCK_FRAMES;
        }
        /* frames until the accumulator reaches the next tick */
        uint64_t until = (threshold - p->tick_acc + step - 1) / step;
        int n = frames - done;
        if ((uint64_t)n > until) n = (int)until;
        if (n > p->block_left) n = p->block_left;
        render_block(p, out + (size_t)done * (size_t)channels, n, channels);
        p->block_left -= n;
        done += n;
        p->tick_acc += (uint64_t)n * step;
        if (p->tick_acc >= threshold) {
            p->tick_acc -= threshold;
            if (!p->ended) next_tick(p);
            p->events_due = 1;
        }
    }
}
