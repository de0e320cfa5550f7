/*
 * tunelib's frame loop and mix, written once for any vector width (internal to the library).
 *
 * A span of frames goes through three stages, each in vectors of W lanes: the voices' waves, one voice at a time
 * and W frames per vector, so that a voice does only its own wave's work; the one-pole filters and amplitude
 * ramps, across the voices (a lane per voice) frame after frame, since a filter is a chain from frame to frame;
 * and the mix, echo and rounding, W frames per vector again. tunelib_render.cpp runs it four lanes wide with
 * SSE2 (the eight voices' filters in two halves); tunelib_wide.cpp eight lanes wide with AVX2 on a processor
 * that has it. Every value goes through the same IEEE operations in the same order at either width, and the mix
 * adds the voices in track order, so both give the same bytes.
 *
 * Before including this header a file defines its vocabulary for the float vector type F it uses:
 *   VecOf<F>::U and VecOf<F>::I   the unsigned and signed 32-bit vectors of the same width, VecOf<F>::W lanes;
 *   max_v(F, F), min_v(F, F)      the SSE max and min (the second operand when the first is not larger);
 *   to_f(U)                       the lanes as signed integers, converted to float;
 *   load_transposed(F* col, const float* row, size_t stride)
 *                                 the columns of the W x W block whose rows start stride floats apart;
 *   store_stereo(int16_t*, I, I, frames), store_mono(int16_t*, I, frames)
 *                                 the rounded samples narrowed to 16 bits with saturation and stored, the
 *                                 stereo pair as interleave_lo / interleave_hi made them;
 *   lane_bits(U)                  bit i set where lane i is all ones;
 *   interleave_lo(F l, F r), interleave_hi(F l, F r)
 *                                 left and right frames paired, as store_stereo expects them.
 * Everything here is static, so each file has its own copy built for its own instruction set.
 */
#ifndef KESTAVIM_TUNELIB_FRAMES_H
#define KESTAVIM_TUNELIB_FRAMES_H

#include "tunelib.h"

#include <string.h>

/* Longest run of frames rendered in one go (between ticks, control blocks are worked out ahead). */
enum { SPAN_FRAMES = 512 };

/* What the frame loop takes from one control block (or from the part of one that a span starts in): lane k
 * for track k. Lives for one span. */
typedef struct BlockControl {
    uint32_t inc[TUNE_MAX_TRACKS];
    float inv_inc[TUNE_MAX_TRACKS];
    float amp[TUNE_MAX_TRACKS];      /* amplitude at the piece's start */
    float amp_step[TUNE_MAX_TRACKS]; /* change per frame */
} BlockControl;

/* The voices of a span, a row of lanes per frame, lanes in track order: their waves, then their output with the
 * amplitude applied. Rows past the span's end up to a whole group of W are zeros for the mix. */
typedef float VoicedRows[SPAN_FRAMES + 7][TUNE_MAX_TRACKS];

/* Eight lanes wide (tunelib_wide.cpp): renders a span of a tune of five to eight tracks, as render_span does.
 * These three are called only for a player whose wide is 1 (the processor has AVX2). */
void tunelib_span_wide(TunePlayer* p, int16_t* out, int frames, int channels, const BlockControl* c,
                       const int* piece_frames, int pieces);
/* Eight lanes wide: the envelopes of a span's control blocks, as envelope_blocks does. */
void tunelib_envelopes_wide(TuneLanes* l, BlockControl* c, int blocks);
/* Four blocks at a time with AVX2: the moving pitch of lane k for the control blocks c[0 .. blocks - 1], as the
 * renderer's block-by-block loop works it out (voice_pitch, then the note time on), the same bits. */
void tunelib_pitch_wide(TunePlayer* p, int k, BlockControl* c, int blocks, double block_s);

/* The series of the pitch bends, for one value (double) or several side by side (a vector of doubles): the same
 * operations in the same order, so a bend comes out the same either way. Our own, so a bent note has the same
 * pitch with every maths library. */

/* e^f for f in [0, ln 2), within 1e-9: the series up to f^10 / 10!, summed in pairs of terms (Estrin's scheme)
 * so that the multiplications do not wait on each other. */
template <class D> static inline D exp_series(D f)
{
    const D f2 = f * f, f4 = f2 * f2, f8 = f4 * f4;
    /* 1 / k! for k = 0 .. 10 */
    const D q0 = 1.0 + f, q1 = 0.5 + 0.16666666666666666 * f;
    const D q2 = 0.041666666666666664 + 0.008333333333333333 * f;
    const D q3 = 0.001388888888888889 + 0.0001984126984126984 * f;
    const D q4 = 2.48015873015873e-05 + 2.7557319223985893e-06 * f;
    const double q5 = 2.755731922398589e-07;
    return (q0 + q1 * f2) + (q2 + q3 * f2) * f4 + (q4 + q5 * f2) * f8;
}

/* sin x for |x| up to a quarter turn, within 1e-9: the odd series up to x^15 / 15!, whose first left-out term is
 * below 1e-9 there, in pairs. */
template <class D> static inline D sin_series(D x)
{
    const D x2 = x * x, x4 = x2 * x2;
    const D p0 = -0.16666666666666666 + 0.008333333333333333 * x2;
    const D p1 = -0.0001984126984126984 + 2.7557319223985893e-06 * x2;
    const D p2 = -2.505210838544172e-08 + 1.6059043836821613e-10 * x2;
    const double p3 = -7.647163731819816e-13;
    const D s = p0 + p1 * x4 + (p2 + p3 * x4) * (x4 * x4);
    return x + x * x2 * s;
}

/* The phase step for units phase units per frame (rounded already): at least 1, at most one whole period. */
static inline uint32_t phase_step(double units)
{
    const uint32_t step = units >= 4294967295.0 ? 0xffffffffu : (uint32_t)units;
    return step ? step : 1;
}

static const double KV_TWO_PI = 6.283185307179586;
static const double KV_LN2 = 0.6931471805599453;
/* One period of the phase, in phase units. */
static const double KV_PHASE_ONE = 4294967296.0;

/* The most phase units per frame a voice's step may have: for noise one step of its clock per frame, for a tone
 * 0.45 of a period (below the rate's half, where the smoothed edges still work). */
static inline double most_units(int wave) { return wave == TUNE_WAVE_NOISE ? KV_PHASE_ONE : 0.45 * KV_PHASE_ONE; }

template <class F> struct VecOf;

#ifdef KV_FRAMES_VOCABULARY

static const uint32_t SIGN = 0x80000000u;

/* Every lane x: from the bits, so a float comes out exactly as it went in. */
template <class V> static inline V splat(uint32_t x) { return (V)((typename VecOf<V>::U){} + x); }
template <class V> static inline V splat(float x)
{
    uint32_t bits;
    memcpy(&bits, &x, sizeof bits);
    return splat<V>(bits);
}
template <class V> static inline V load(const void* a)
{
    V v;
    memcpy(&v, a, sizeof v);
    return v;
}
template <class V> static inline void store(void* a, V v) { memcpy(a, &v, sizeof v); }

/* The polyBLEP residual of a rising unit step at signed phase distance d from the edge, for a step of 1 / w
 * phase units per frame: -(1 - x)^2 just after the edge and (1 + x)^2 just before it, x = d * w, 0 from one
 * frame away. */
template <class F, class U = typename VecOf<F>::U> static inline F blep(U d, F w)
{
    const F x = to_f(d) * w;
    const F a = max_v(splat<F>(1.0f) - (F)((U)x & ~splat<U>(SIGN)), splat<F>(0.0f));
    return (F)((U)(a * a) ^ (~d & splat<U>(SIGN)));
}

/* The envelopes of all lanes at the start of a control block: their levels at the block's end, and the
 * amplitude ramps towards them (into the lanes and the block's control). An attack or a release moves the level by its step, a decay closes in on the
 * sustain level. */
template <class F> static void envelope_block(TuneLanes* l, BlockControl* c)
{
    typedef typename VecOf<F>::I I;
    const int W = VecOf<F>::W;
    for (int o = 0; o < TUNE_MAX_TRACKS; o += W) {
        const I stage = load<I>(l->stage + o);
        const F level = load<F>(l->level + o), step = load<F>(l->level_step + o), mul = load<F>(l->decay_mul + o);
        const F sustain = load<F>(l->sustain + o), start = load<F>(l->amp_target + o);
        const F zero = splat<F>(0.0f), one = splat<F>(1.0f);
        const I off = stage == 0, decaying = stage == 2;
        const F moved = level + step, decayed = sustain + (level - sustain) * mul;
        F next = (F)((decaying & (I)decayed) | (~decaying & (I)moved));
        const I attacked = (stage == 1) & (next >= one);
        /* a plucked note that has decayed below -100 dB is over; left alone its level would sink into denormal
           floats, which cost a hundred cycles per operation */
        const I ended = (decaying & (sustain == zero) & (next < splat<F>(1e-5f))) | ((stage == 3) & (next <= zero));
        next = (F)(((I)one & attacked) | ((I)next & ~attacked & ~ended));
        next = (F)(((I)level & off) | ((I)next & ~off)); /* an off lane is left as it is */
        const I staged = (stage & ~(attacked | ended)) | (attacked & 2);
        /* the ramp starts exactly where the last one was heading; an off lane stays at 0 */
        const F target = (F)((I)(next * load<F>(l->note_gain + o)) & ~off);
        const F ramp = (F)((I)((target - start) * splat<F>(1.0f / TUNE_BLOCK_FRAMES)) & ~off);
        store(l->stage + o, staged);
        store(l->level + o, next);
        store(l->amp_target + o, target);
        store(l->amp_step + o, ramp);
        store(c->amp_step + o, ramp);
        store(c->amp + o, start);
    }
}

/* The envelopes for the control blocks c[0 .. blocks - 1] of a span, one after the other. */
template <class F> static void envelope_blocks(TuneLanes* l, BlockControl* c, int blocks)
{
    for (int b = 0; b < blocks; b++) envelope_block<F>(l, &c[b]);
}

/* ---- The voices' waves: one voice at a time, W frames per vector ---- */

/* A run of frames in which a voice's oscillator keeps one phase step: pieces joined while the voice stays
 * silent, or sounds at one pitch. */
typedef struct WaveRun {
    int first, frames;  /* frames of the span */
    int running;        /* 0: silent throughout, its phase and noise wait */
    uint32_t inc;       /* phase step per frame */
    float inv_inc;
} WaveRun;

/* Which lanes sound in a piece, and which keep the phase step of the piece before: a bit per lane. */
typedef struct PieceLanes {
    uint32_t sounding, same_step;
} PieceLanes;

/* Frames 1 .. W of a vector after its start. */
template <class U> static inline U frame_numbers()
{
    U v;
    for (unsigned i = 0; i < sizeof v / sizeof v[0]; i++) v[i] = i + 1;
    return v;
}

/* A tone of lane k over its runs from phase, into column x (W frames per store; the frames stored past a run's
 * end belong to the next run, which comes after and stores over them), zeros while it is silent. Returns the
 * phase at the end. The sum is the one every lane used to do whole, without the parts that add exact zeros:
 * the square's edges are steps of +2 and -2 (the shares +1 and -1 of the smoothed step), the saw's of -2. */
template <class F, int WAVE>
static uint32_t tone_column(const TuneLanes* l, int k, uint32_t phase, const WaveRun* runs, int count, float* x)
{
    typedef typename VecOf<F>::U U;
    typedef typename VecOf<F>::I I;
    const int W = VecOf<F>::W;
    const U duty = splat<U>(l->duty[k]), ramp_mask = splat<U>(l->ramp_mask[k]), rise = (U)splat<F>(l->rise[k]);
    const F ramp = splat<F>(l->ramp[k]), offset = splat<F>(l->offset[k]), lp_a = splat<F>(l->lp_a[k]);
    for (const WaveRun* run = runs; run < runs + count; run++) {
        const int end = run->first + run->frames;
        if (!run->running) {
            memset(x + run->first, 0, sizeof(float) * (size_t)run->frames);
            continue;
        }
        const U incs = splat<U>(run->inc) * frame_numbers<U>(), stride = splat<U>(run->inc * (uint32_t)W);
        const F inv_inc = splat<F>(run->inv_inc);
        U base = splat<U>(phase);
#pragma GCC unroll 2
        for (int f = run->first; f < end; f += W) {
            const U ph = base + incs;
            base += stride;
            /* the phase xor 2^31: a signed view of it compares as the unsigned phase does, and as a number it
               is the distance from the half period, the saw's and the triangle's source */
            const U centred = ph ^ splat<U>(SIGN);
            F v;
            if (WAVE == TUNE_WAVE_SQUARE) {
                v = offset + (F)((U)((I)centred < (I)duty) & rise);
                v -= blep(centred - duty, inv_inc);
                v += blep(ph, inv_inc);
            } else if (WAVE == TUNE_WAVE_SAW) {
                v = ramp * to_f(centred) + offset;
                v -= blep(ph, inv_inc);
            } else {
                v = ramp * (F)((U)to_f(centred) & ramp_mask) + offset;
            }
            store(x + f, lp_a * v);
        }
        phase += run->inc * (uint32_t)run->frames;
    }
    return phase;
}

/* The shift register after n steps (n at most 9) at once: the bits it shifts in are the xors of its bit 0 with
 * bit 1, or with bit 6 for the short sequence, of the register as it was. */
static inline uint32_t noise_steps(uint32_t s, int n, int short_seq)
{
    const uint32_t fed = (s ^ (s >> (short_seq ? 6 : 1))) & ((1u << n) - 1);
    return (s >> n) | (fed << (15 - n));
}

/* Noise clocked once per frame over frames frames into x, times lp_a: frame i of a vector takes bit i of the
 * register as it was, and the register moves on by a vector's frames at once. Returns the register. */
template <class F, int SHORT_SEQ>
static inline uint32_t noise_every_frame(uint32_t lfsr, float lp_a, float* x, int frames)
{
    typedef typename VecOf<F>::U U;
    const int W = VecOf<F>::W;
    U bits;
    for (int i = 0; i < W; i++) bits[i] = 2u << i;
    const F share = splat<F>(lp_a);
    int f = 0;
#pragma GCC unroll 2
    for (; f + W <= frames; f += W) {
        const U set = (U)((splat<U>(lfsr) & bits) == bits);
        store(x + f, share * (F)(splat<U>(0xbf800000u) ^ (set & splat<U>(SIGN))));
        lfsr = noise_steps(lfsr, W, SHORT_SEQ);
    }
    if (f < frames) {
        const U set = (U)((splat<U>(lfsr) & bits) == bits);
        store(x + f, share * (F)(splat<U>(0xbf800000u) ^ (set & splat<U>(SIGN))));
        lfsr = noise_steps(lfsr, frames - f, SHORT_SEQ);
    }
    return lfsr;
}

/* Noise of lane k over its runs: one step of the shift register each time the clock's phase wraps, and the
 * register's bit 0 after it as +1 or -1; zeros while it is silent. Moves the lane's phase and register on. */
template <class F>
static void noise_column(TuneLanes* l, int k, int short_seq, const WaveRun* runs, int count, float* x)
{
    uint32_t phase = l->phase[k], lfsr = l->lfsr[k];
    const float lp_a = l->lp_a[k];
    for (const WaveRun* run = runs; run < runs + count; run++) {
        const int end = run->first + run->frames;
        if (!run->running) {
            memset(x + run->first, 0, sizeof(float) * (size_t)run->frames);
            continue;
        }
        if (run->inc == 0xffffffffu) {
            /* a clock at one step per frame */
            lfsr = short_seq ? noise_every_frame<F, 1>(lfsr, lp_a, x + run->first, run->frames)
                             : noise_every_frame<F, 0>(lfsr, lp_a, x + run->first, run->frames);
            phase += run->inc * (uint32_t)run->frames;
        } else {
            for (int f = run->first; f < end; f++) {
                const uint32_t before = phase;
                phase += run->inc;
                if (phase < before) lfsr = noise_steps(lfsr, 1, short_seq);
                x[f] = lp_a * (lfsr & 1 ? 1.0f : -1.0f);
            }
        }
    }
    l->phase[k] = phase;
    l->lfsr[k] = lfsr;
}

/* Lane k's wave over the span into its column x, times the low-pass's input share (the filter's first step, taken
 * here off the filter's chain): the waves of its instrument only, or zeros while it is silent (its filters then
 * hold). Moves the lane's phase and noise on. */
template <class F>
static void wave_column(TunePlayer* p, int k, int frames, const BlockControl* c, const int* piece_frames, int pieces,
                        const PieceLanes* lanes, float* x)
{
    TuneLanes* l = &p->lanes;
    const TuneInstrument* in = p->voices[k].inst;
    WaveRun runs[SPAN_FRAMES / TUNE_BLOCK_FRAMES + 2];
    int count = 0;
    /* most lanes sound at one pitch, or are silent, for the whole span */
    const int whole = (((lanes[pieces].sounding & lanes[pieces].same_step) | ~lanes[pieces + 1].sounding) >> k) & 1;
    for (int j = 0, first = 0; j < pieces; count++) {
        WaveRun* run = &runs[count];
        run->first = first;
        run->running = in && ((lanes[j].sounding >> k) & 1);
        run->inc = c[j].inc[k];
        run->inv_inc = c[j].inv_inc[k];
        run->frames = piece_frames[j++];
        if (whole) {
            run->frames = frames - first;
            j = pieces;
        } else {
            /* (one step, one 1 / step) */
            while (j < pieces && (int)((lanes[j].sounding >> k) & 1) == ((lanes[j - 1].sounding >> k) & 1) &&
                   (!((lanes[j].sounding >> k) & 1) || ((lanes[j].same_step >> k) & 1)))
                run->frames += piece_frames[j++];
        }
        first += run->frames;
    }
    switch (in ? in->wave : -1) {
    case TUNE_WAVE_SQUARE: l->phase[k] = tone_column<F, TUNE_WAVE_SQUARE>(l, k, l->phase[k], runs, count, x); break;
    case TUNE_WAVE_SAW: l->phase[k] = tone_column<F, TUNE_WAVE_SAW>(l, k, l->phase[k], runs, count, x); break;
    case TUNE_WAVE_TRIANGLE:
        l->phase[k] = tone_column<F, TUNE_WAVE_TRIANGLE>(l, k, l->phase[k], runs, count, x);
        break;
    case TUNE_WAVE_NOISE: noise_column<F>(l, k, in->noise_short, runs, count, x); break;
    default: memset(x, 0, sizeof(float) * (size_t)frames); break; /* no instrument yet */
    }
}

/* ---- The voices' filters and amplitudes: all lanes side by side, frame by frame ---- */

/* The one-pole filters are chains from frame to frame, so they run across the voices, W lanes per vector, over
 * the rows of the span: each row holds the voices' waves, already times the low-pass's input share a, and is
 * overwritten with their output, amplitude applied. A lane that is silent for a whole piece stands still: its
 * wave is 0 and the coefficients 0 and 1 keep its filters' state exactly. */
template <class F, int LANES, bool HIGHPASS>
static void filter_rows(TuneLanes* l, VoicedRows rows, const BlockControl* c, const int* piece_frames, int pieces)
{
    typedef typename VecOf<F>::U U;
    const int W = VecOf<F>::W, H = (LANES + W - 1) / W;
    F lp_b_note[H], hp_a_note[H], hp_b_note[H], y[H], hy[H], amp[H];
    U hp_on[H];
    for (int h = 0; h < H; h++) {
        lp_b_note[h] = load<F>(l->lp_b + W * h);
        hp_a_note[h] = load<F>(l->hp_a + W * h);
        hp_b_note[h] = load<F>(l->hp_b + W * h);
        hp_on[h] = (U)(hp_a_note[h] > splat<F>(0.0f));
        y[h] = load<F>(l->lp_y + W * h);
        hy[h] = load<F>(l->hp_y + W * h);
        amp[h] = splat<F>(0.0f);
    }
    float(*row)[TUNE_MAX_TRACKS] = rows;
    for (int j = 0; j < pieces; j++) {
        F amp_step[H], lp_b[H], hp_a[H], hp_b[H];
        const U one = (U)splat<F>(1.0f);
        for (int h = 0; h < H; h++) {
            amp_step[h] = load<F>(c[j].amp_step + W * h);
            amp[h] = load<F>(c[j].amp + W * h);
            const U run = (U)(amp[h] != splat<F>(0.0f)) | (U)(amp_step[h] != splat<F>(0.0f));
            lp_b[h] = (F)(((U)lp_b_note[h] & run) | (one & ~run));
            hp_a[h] = (F)((U)hp_a_note[h] & run);
            hp_b[h] = (F)(((U)hp_b_note[h] & run) | (one & ~run));
        }
#pragma GCC unroll 4
        for (float(*end)[TUNE_MAX_TRACKS] = row + piece_frames[j]; row < end; row++) {
            for (int h = 0; h < H; h++) {
                y[h] = lp_b[h] * y[h] + load<F>(*row + W * h);
                F out = y[h];
                if (HIGHPASS) {
                    hy[h] = hp_b[h] * hy[h] + hp_a[h] * y[h];
                    /* a lane without a high-pass keeps its last one's state untouched, and ignores it */
                    out = y[h] - (F)((U)hy[h] & hp_on[h]);
                }
                amp[h] += amp_step[h];
                store(*row + W * h, out * amp[h]);
            }
        }
    }
    for (int h = 0; h < H; h++) {
        store(l->lp_y + W * h, y[h]);
        store(l->hp_y + W * h, hy[h]);
        store(l->amp + W * h, amp[h]);
    }
}

/* The voices of a span: their waves column by column, turned into rows, then filtered and scaled row by row.
 * Lanes up to a whole vector past the tune's tracks have no instrument and give zeros. */
template <class F, int LANES>
static void run_voices(TunePlayer* p, VoicedRows rows, int frames, const BlockControl* c, const int* piece_frames,
                       int pieces)
{
    const int W = VecOf<F>::W, H = (LANES + W - 1) / W;
    typedef typename VecOf<F>::U U;
    alignas(64) float x[H * W][SPAN_FRAMES + 8];
    /* a piece's lanes, then the lanes that sound in every piece with one step, then those that sound in any */
    PieceLanes lanes[SPAN_FRAMES / TUNE_BLOCK_FRAMES + 4];
    lanes[pieces].sounding = lanes[pieces].same_step = ~0u;
    lanes[pieces + 1].sounding = 0;
    for (int j = 0; j < pieces; j++) {
        lanes[j].sounding = lanes[j].same_step = 0;
        for (int h = 0; h < H; h++) {
            const U amp = load<U>(c[j].amp + W * h), amp_step = load<U>(c[j].amp_step + W * h);
            /* a lane sounds where either is non-zero (a zero of either sign is none) */
            const U none = splat<U>(0u);
            const U sounding = (U)(((amp | amp_step) & ~splat<U>(SIGN)) != none);
            const U same = (U)(load<U>(c[j].inc + W * h) == load<U>(c[j > 0 ? j - 1 : j].inc + W * h));
            lanes[j].sounding |= lane_bits(sounding) << (W * h);
            lanes[j].same_step |= lane_bits(same) << (W * h);
        }
        lanes[pieces].sounding &= lanes[j].sounding;
        lanes[pieces].same_step &= lanes[j].same_step;
        lanes[pieces + 1].sounding |= lanes[j].sounding;
    }
    int highpass = 0;
    for (int k = 0; k < H * W; k++) {
        wave_column<F>(p, k, frames, c, piece_frames, pieces, lanes, x[k]);
        memset(x[k] + frames, 0, sizeof(float) * W); /* the last group's frames past the span are read too */
        if (p->voices[k].inst && p->voices[k].inst->highpass_hz > 0) highpass = 1;
    }
    for (int g = 0; g < (frames + W - 1) / W; g++) {
        for (int h = 0; h < H; h++) {
            F block[W];
            load_transposed(block, x[W * h] + W * g, SPAN_FRAMES + 8);
            for (int i = 0; i < W; i++) store(rows[W * g + i] + W * h, block[i]);
        }
    }
    if (highpass) filter_rows<F, LANES, true>(&p->lanes, rows, c, piece_frames, pieces);
    else filter_rows<F, LANES, false>(&p->lanes, rows, c, piece_frames, pieces);
}

/* sends never exceeds LANES; the bound keeps the cases past it from reading columns that are never set */
static constexpr int at_most(int a, int b) { return a < b ? a : b; }

/* The echo sends of W frames from the columns of the first N lanes, in track order. */
template <int N, class F>
static inline void echo_sends(const F* col, const F* sl, const F* sr, F* send_l, F* send_r)
{
    F a = col[0] * sl[0], b = col[0] * sr[0];
    for (int k = 1; k < N; k++) {
        a += col[k] * sl[k];
        b += col[k] * sr[k];
    }
    *send_l = a;
    *send_r = b;
}

/* Samples rounded half away from zero to whole steps of full scale / 32767, saturated. */
template <class F, class U = typename VecOf<F>::U, class I = typename VecOf<F>::I> static inline I pcm(F x)
{
    F s = min_v(max_v(x * splat<F>(32767.0f), splat<F>(-32768.0f)), splat<F>(32767.0f));
    s += (F)(((U)s & splat<U>(SIGN)) | (U)splat<F>(0.5f));
    return __builtin_convertvector(s, I);
}

/* What the mix keeps through a span: the voices' pan gains and echo sends as vectors, the echo line, and the
 * place in it. */
template <class F> struct SpanMix {
    F gl[TUNE_MAX_TRACKS], gr[TUNE_MAX_TRACKS], sl[TUNE_MAX_TRACKS], sr[TUNE_MAX_TRACKS];
    F master;
    float fb;
    int delay, sends, pos, channels;
    float* echo_l;
    float* echo_r;
};

/* Mixes the voices' output rows[0 .. n - 1] (n is W in a FULL group) into out: the rows become the voices'
 * columns, summed in track order with the echo. */
template <class F, int LANES, bool FULL>
__attribute__((always_inline)) static inline void mix_group(SpanMix<F>* m, const float (*rows)[TUNE_MAX_TRACKS],
                                                             int n, int16_t* out)
{
    typedef typename VecOf<F>::U U;
    const int W = VecOf<F>::W;
    if (FULL) n = W;
    /* W frames, one per lane: the voices' columns, then their sums in track order */
    F col[TUNE_MAX_TRACKS];
    for (int h = 0; h < (LANES + W - 1) / W; h++) load_transposed(col + W * h, rows[0] + W * h, TUNE_MAX_TRACKS);
    /* only the lanes of the tune's tracks; the sends only while an instrument feeds the echo */
    F left = col[0] * m->gl[0], right = col[0] * m->gr[0], send_l = splat<F>(0.0f), send_r = send_l;
    for (int k = 1; k < LANES; k++) {
        left += col[k] * m->gl[k];
        right += col[k] * m->gr[k];
    }
    switch (m->sends) {
    case 0: break;
    case 1: echo_sends<at_most(1, LANES)>(col, m->sl, m->sr, &send_l, &send_r); break;
    case 2: echo_sends<at_most(2, LANES)>(col, m->sl, m->sr, &send_l, &send_r); break;
    case 3: echo_sends<at_most(3, LANES)>(col, m->sl, m->sr, &send_l, &send_r); break;
    case 4: echo_sends<at_most(4, LANES)>(col, m->sl, m->sr, &send_l, &send_r); break;
    case 5: echo_sends<at_most(5, LANES)>(col, m->sl, m->sr, &send_l, &send_r); break;
    case 6: echo_sends<at_most(6, LANES)>(col, m->sl, m->sr, &send_l, &send_r); break;
    case 7: echo_sends<at_most(7, LANES)>(col, m->sl, m->sr, &send_l, &send_r); break;
    default: echo_sends<LANES>(col, m->sl, m->sr, &send_l, &send_r); break;
    }
    const int delay = m->delay;
    if (delay > 0) {
        const float fb = m->fb;
        float* const echo_l = m->echo_l;
        float* const echo_r = m->echo_r;
        int pos = m->pos;
        int rd = pos - delay;
        if (rd < 0) rd += TUNE_ECHO_FRAMES;
        if (n == W && delay >= W && pos + W <= TUNE_ECHO_FRAMES && rd + W <= TUNE_ECHO_FRAMES) {
            /* a delay of W frames or more: this group reads only what was written before it */
            const F el = load<F>(echo_l + rd), er = load<F>(echo_r + rd);
            /* the echo crosses over, so repeats alternate sides */
            const F nl = send_l + er * splat<F>(fb), nr = send_r + el * splat<F>(fb);
            /* a fading echo would otherwise sink into denormal floats */
            const U keep_l = (U)((F)((U)nl & ~splat<U>(SIGN)) >= splat<F>(1e-18f));
            const U keep_r = (U)((F)((U)nr & ~splat<U>(SIGN)) >= splat<F>(1e-18f));
            store(echo_l + pos, (U)nl & keep_l);
            store(echo_r + pos, (U)nr & keep_r);
            pos += W;
            if (pos >= TUNE_ECHO_FRAMES) pos = 0;
            left += el;
            right += er;
        } else {
            /* the same operations frame by frame: at the ring's end, a short delay, a span's last frames */
            for (int j = 0; j < n; j++) {
                rd = pos - delay;
                if (rd < 0) rd += TUNE_ECHO_FRAMES;
                const float el = echo_l[rd], er = echo_r[rd];
                const float nl = send_l[j] + er * fb, nr = send_r[j] + el * fb;
                echo_l[pos] = __builtin_fabsf(nl) >= 1e-18f ? nl : 0.0f;
                echo_r[pos] = __builtin_fabsf(nr) >= 1e-18f ? nr : 0.0f;
                if (++pos >= TUNE_ECHO_FRAMES) pos = 0;
                left[j] += el;
                right[j] += er;
            }
        }
        m->pos = pos;
    }
    left *= m->master;
    right *= m->master;
    if (m->channels == 1) store_mono(out, pcm((left + right) * splat<F>(0.5f)), n);
    else store_stereo(out, pcm(interleave_lo(left, right)), pcm(interleave_hi(left, right)), n);
}

/* Renders frames frames (at most SPAN_FRAMES) of a tune of LANES tracks that all lie within one tick, cut into
 * pieces at the control blocks' starts: piece j has piece_frames[j] frames and the control c[j]. The waves run a
 * voice at a time, W frames per vector; the filters W voices per vector; the mix W frames at a time. */
template <class F, int LANES>
static void render_span(TunePlayer* p, int16_t* out, int frames, int channels, const BlockControl* c,
                        const int* piece_frames, int pieces)
{
    const int W = VecOf<F>::W;
    const TuneLanes* l = &p->lanes;
    alignas(64) VoicedRows voiced;
    run_voices<F, LANES>(p, voiced, frames, c, piece_frames, pieces);
    const int full = frames / W, rest = frames - W * full;
    for (int i = frames; i < W * full + (rest ? W : 0); i++) memset(voiced[i], 0, sizeof voiced[i]);
    SpanMix<F> m;
    m.sends = 0; /* the lanes up to the last one that feeds the echo */
    for (int k = 0; k < LANES; k++)
        if (l->send_l[k] != 0.0f || l->send_r[k] != 0.0f) m.sends = k + 1;
    for (int k = 0; k < TUNE_MAX_TRACKS; k++) {
        m.gl[k] = splat<F>(l->gain_l[k]);
        m.gr[k] = splat<F>(l->gain_r[k]);
        m.sl[k] = splat<F>(l->send_l[k]);
        m.sr[k] = splat<F>(l->send_r[k]);
    }
    m.master = splat<F>(p->tune->master);
    m.fb = p->tune->echo_feedback;
    m.delay = p->echo_frames;
    m.pos = p->echo_pos;
    m.channels = channels;
    m.echo_l = p->echo_l;
    m.echo_r = p->echo_r;
    for (int g = 0; g < full; g++) mix_group<F, LANES, true>(&m, voiced + W * g, W, out + (size_t)W * g * channels);
    if (rest) mix_group<F, LANES, false>(&m, voiced + W * full, rest, out + (size_t)W * full * channels);
    p->echo_pos = m.pos;
}

#endif /* KV_FRAMES_VOCABULARY */

#endif
