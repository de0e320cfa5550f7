/*
 * tunelib's frame loop and mix, written once for any vector width (internal to the library).
 *
 * The voices' waves, filters and amplitudes, and the mix into the output, are worked out frame by frame in
 * vectors of W lanes, one voice per lane. tunelib_render.cpp runs them four lanes wide with SSE2, the eight
 * voices in two halves; tunelib_wide.cpp runs them eight lanes wide with AVX2, all voices at once, on a
 * processor that has it. Each lane does the same IEEE operations in the same order at either width, and the mix
 * adds the voices in track order, so both give the same bytes.
 *
 * Before including this header a file defines its vocabulary for the float vector type F it uses:
 *   VecOf<F>::U and VecOf<F>::I   the unsigned and signed 32-bit vectors of the same width, VecOf<F>::W lanes;
 *   max_v(F, F), min_v(F, F)      the SSE max and min (the second operand when the first is not larger);
 *   to_f(U)                       the lanes as signed integers, converted to float;
 *   transpose(F* rows)            W rows of W lanes become W columns;
 *   store_stereo(int16_t*, I, I, frames), store_mono(int16_t*, I, frames)
 *                                 the rounded samples narrowed to 16 bits with saturation and stored, the
 *                                 stereo pair as interleave_lo / interleave_hi made them;
 *   interleave_lo(F l, F r), interleave_hi(F l, F r)
 *                                 left and right frames paired, as store_stereo expects them.
 * Everything here is static, so each file has its own copy built for its own instruction set.
 */
#ifndef KESTAVIM_TUNELIB_FRAMES_H
#define KESTAVIM_TUNELIB_FRAMES_H

#include "tunelib.h"

#include <string.h>

/* Longest run of frames rendered in one go (between ticks, control blocks are worked out ahead). */
enum { SPAN_FRAMES = 256 };

/* What the frame loop takes from one control block (or from the part of one that a span starts in): lane k
 * for track k. Lives for one span. */
typedef struct BlockControl {
    uint32_t inc[TUNE_MAX_TRACKS];
    float inv_inc[TUNE_MAX_TRACKS];
    float amp[TUNE_MAX_TRACKS];      /* amplitude at the piece's start */
    float amp_step[TUNE_MAX_TRACKS]; /* change per frame */
} BlockControl;

/* The voices' output for a span, amplitude applied: a row of lanes per frame, lanes in track order. Rows past the
 * span's end up to a whole group of eight are zeros. */
typedef float VoicedRows[SPAN_FRAMES + 7][TUNE_MAX_TRACKS];

/* Eight lanes wide (tunelib_wide.cpp): renders a span of a tune of five to eight tracks, as render_span does.
 * Only called where tunelib_wide_available() said yes. */
void tunelib_span_wide(TunePlayer* p, int16_t* out, int frames, int channels, const BlockControl* c,
                       const int* piece_frames, int pieces);

template <class F> struct VecOf;

#ifdef KV_FRAMES_VOCABULARY

static const uint32_t SIGN = 0x80000000u;

template <class V, class X> static inline V splat(X x)
{
    V v;
    for (unsigned i = 0; i < sizeof v / sizeof v[0]; i++) v[i] = x;
    return v;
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

/* The frame loop of W lanes from lane o over a span: pieces pieces of piece_frames[j] frames, each with its
 * block's control c[j], into the lanes' columns of voiced. The variant does the work that those lanes need:
 * EDGE for square and saw, PULSE for square, NOISE, HIGHPASS. Every lane computes every wave of the variant; its
 * shares keep its own. */
template <class F, bool EDGE, bool PULSE, bool NOISE, bool HIGHPASS>
static void run_lanes(TuneLanes* l, int o, VoicedRows voiced, const BlockControl* c, const int* piece_frames,
                      int pieces)
{
    typedef typename VecOf<F>::U U;
    typedef typename VecOf<F>::I I;
    U phase = load<U>(l->phase + o);
    const U duty = load<U>(l->duty + o);
    const U ramp_mask = load<U>(l->ramp_mask + o);
    const F ramp = load<F>(l->ramp + o), offset = load<F>(l->offset + o);
    const U rise = load<U>(l->rise + o);
    const F wrap_edge = load<F>(l->wrap_edge + o), duty_edge = load<F>(l->duty_edge + o);
    const U noise_mask = load<U>(l->noise_mask + o), short_tap = load<U>(l->short_tap + o);
    U lfsr = load<U>(l->lfsr + o);
    const F lp_a_note = load<F>(l->lp_a + o), lp_b_note = load<F>(l->lp_b + o);
    const F hp_a_note = load<F>(l->hp_a + o), hp_b_note = load<F>(l->hp_b + o);
    const U hp_on = (U)(hp_a_note > splat<F>(0.0f));
    F y = load<F>(l->lp_y + o), hy = load<F>(l->hp_y + o);
    F amp = splat<F>(0.0f);
    /* the phase xor 2^31: a signed view of it compares as the unsigned phase does, and as a number it is the
       distance from the half period, the saw's and the triangle's source */
    U centred = phase ^ splat<U>(SIGN);
    float(*row)[TUNE_MAX_TRACKS] = voiced;
    for (int j = 0; j < pieces; j++) {
        const F amp_step = load<F>(c[j].amp_step + o);
        amp = load<F>(c[j].amp + o);
        /* a lane that is silent for the whole piece stands still: its phase, noise and filters wait for its next
           note (the coefficients 0 and 1 keep a filter's state exactly) */
        const U run = (U)(amp != splat<F>(0.0f)) | (U)(amp_step != splat<F>(0.0f));
        const U inc = load<U>(c[j].inc + o) & run;
        const F inv_inc = load<F>(c[j].inv_inc + o);
        const U one = (U)splat<F>(1.0f);
        const F lp_a = (F)((U)lp_a_note & run), lp_b = (F)(((U)lp_b_note & run) | (one & ~run));
        const F hp_a = (F)((U)hp_a_note & run), hp_b = (F)(((U)hp_b_note & run) | (one & ~run));
        /* a clock at one step per frame steps every frame, wherever its phase is */
        const U every_frame = (U)(inc == splat<U>(0xffffffffu));
#pragma GCC unroll 2
        for (float(*end)[TUNE_MAX_TRACKS] = row + piece_frames[j]; row < end; row++) {
            const U before = centred;
            phase += inc;
            centred = phase ^ splat<U>(SIGN);
            const F cf = to_f(centred);
            F x = ramp * (F)((U)cf & ramp_mask) + offset;
            if (PULSE) {
                const U high = (U)((I)centred < (I)duty);
                x += (F)(high & rise);
                x += duty_edge * blep(centred - duty, inv_inc);
            }
            if (EDGE) x += wrap_edge * blep(phase, inv_inc);
            if (NOISE) {
                /* one step of the shift register on each lane whose clock wrapped (the phase went down) */
                const U wrapped = (U)((I)before > (I)centred) | every_frame;
                const U s1 = lfsr >> 1, s6 = lfsr >> 6;
                const U tap = s1 ^ ((s1 ^ s6) & short_tap);
                const U stepped = s1 | (((lfsr ^ tap) & splat<U>(1)) << 14);
                lfsr ^= (lfsr ^ stepped) & wrapped & noise_mask; /* only a noise lane's own notes move it */
                /* bit 0 set: +1, clear: -1 */
                x += (F)(((lfsr << 31) ^ splat<U>(0xbf800000u)) & noise_mask);
            }
            y = lp_b * y + lp_a * x;
            F out = y;
            if (HIGHPASS) {
                hy = hp_b * hy + hp_a * y;
                /* a lane without a high-pass keeps its last one's state untouched, and ignores it */
                out = y - (F)((U)hy & hp_on);
            }
            amp += amp_step;
            store(*row + o, out * amp);
        }
    }
    store(l->phase + o, phase);
    store(l->lfsr + o, lfsr);
    store(l->lp_y + o, y);
    store(l->hp_y + o, hy);
    store(l->amp + o, amp);
}

enum { NEED_EDGE = 1, NEED_PULSE = 2, NEED_NOISE = 4, NEED_HIGHPASS = 8 };

/* What the voices of lanes o .. o + W - 1 need, from their instruments (a lane without one adds zeros in any
 * variant). */
static int lanes_need(const TunePlayer* p, int o, int w)
{
    int need = 0;
    for (int k = o; k < o + w; k++) {
        const TuneInstrument* in = p->voices[k].inst;
        if (!in) continue;
        if (in->wave == TUNE_WAVE_SQUARE) need |= NEED_EDGE | NEED_PULSE;
        else if (in->wave == TUNE_WAVE_SAW) need |= NEED_EDGE;
        else if (in->wave == TUNE_WAVE_NOISE) need |= NEED_NOISE;
        if (in->highpass_hz > 0) need |= NEED_HIGHPASS;
    }
    return need;
}

template <class F>
static void run_lanes_for(TuneLanes* l, int o, VoicedRows voiced, const BlockControl* c, const int* piece_frames,
                          int pieces, int need)
{
#define KV_LANES(n)                                                                                           \
    case n:                                                                                                   \
        run_lanes<F, (n & 1) != 0, (n & 2) != 0, (n & 4) != 0, (n & 8) != 0>(l, o, voiced, c, piece_frames, \
                                                                             pieces);                         \
        break
    switch (need) {
        KV_LANES(0); KV_LANES(1); KV_LANES(2); KV_LANES(3); KV_LANES(4); KV_LANES(5); KV_LANES(6); KV_LANES(7);
        KV_LANES(8); KV_LANES(9); KV_LANES(10); KV_LANES(11); KV_LANES(12); KV_LANES(13); KV_LANES(14);
        KV_LANES(15);
    default: break;
    }
#undef KV_LANES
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

/* Renders frames frames (at most SPAN_FRAMES) of a tune of LANES tracks that all lie within one tick, cut into
 * pieces at the control blocks' starts: piece j has piece_frames[j] frames and the control c[j]. The voices run W
 * lanes at a time, then the mix takes W frames at a time. */
template <class F, int LANES>
static void render_span(TunePlayer* p, int16_t* out, int frames, int channels, const BlockControl* c,
                        const int* piece_frames, int pieces)
{
    typedef typename VecOf<F>::U U;
    const int W = VecOf<F>::W;
    TuneLanes* l = &p->lanes;
    alignas(64) VoicedRows voiced;
    for (int o = 0; o < LANES; o += W) run_lanes_for<F>(l, o, voiced, c, piece_frames, pieces, lanes_need(p, o, W));
    const int groups = (frames + W - 1) / W;
    for (int i = frames; i < groups * W; i++) memset(voiced[i], 0, sizeof voiced[i]);
    int sends = 0; /* the lanes up to the last one that feeds the echo */
    for (int k = 0; k < LANES; k++)
        if (l->send_l[k] != 0.0f || l->send_r[k] != 0.0f) sends = k + 1;

    F gl[TUNE_MAX_TRACKS], gr[TUNE_MAX_TRACKS], sl[TUNE_MAX_TRACKS], sr[TUNE_MAX_TRACKS];
    for (int k = 0; k < TUNE_MAX_TRACKS; k++) {
        gl[k] = splat<F>(l->gain_l[k]);
        gr[k] = splat<F>(l->gain_r[k]);
        sl[k] = splat<F>(l->send_l[k]);
        sr[k] = splat<F>(l->send_r[k]);
    }
    const F master = splat<F>(p->tune->master);
    const float fb = p->tune->echo_feedback;
    const int delay = p->echo_frames;
    for (int g = 0; g < groups; g++) {
        const int n = frames - W * g < W ? frames - W * g : W;
        /* W frames, one per lane: the voices' columns, then their sums in track order */
        F col[TUNE_MAX_TRACKS];
        for (int h = 0; h < (LANES + W - 1) / W; h++) {
            for (int i = 0; i < W; i++) col[W * h + i] = load<F>(voiced[W * g + i] + W * h);
            transpose(col + W * h);
        }
        /* only the lanes of the tune's tracks; the sends only while an instrument feeds the echo */
        F left = col[0] * gl[0], right = col[0] * gr[0], send_l = splat<F>(0.0f), send_r = send_l;
        for (int k = 1; k < LANES; k++) {
            left += col[k] * gl[k];
            right += col[k] * gr[k];
        }
        switch (sends) {
        case 0: break;
        case 1: echo_sends<at_most(1, LANES)>(col, sl, sr, &send_l, &send_r); break;
        case 2: echo_sends<at_most(2, LANES)>(col, sl, sr, &send_l, &send_r); break;
        case 3: echo_sends<at_most(3, LANES)>(col, sl, sr, &send_l, &send_r); break;
        case 4: echo_sends<at_most(4, LANES)>(col, sl, sr, &send_l, &send_r); break;
        case 5: echo_sends<at_most(5, LANES)>(col, sl, sr, &send_l, &send_r); break;
        case 6: echo_sends<at_most(6, LANES)>(col, sl, sr, &send_l, &send_r); break;
        case 7: echo_sends<at_most(7, LANES)>(col, sl, sr, &send_l, &send_r); break;
        default: echo_sends<LANES>(col, sl, sr, &send_l, &send_r); break;
        }
        if (delay > 0) {
            int rd = p->echo_pos - delay;
            if (rd < 0) rd += TUNE_ECHO_FRAMES;
            if (n == W && delay >= W && p->echo_pos + W <= TUNE_ECHO_FRAMES && rd + W <= TUNE_ECHO_FRAMES) {
                /* a delay of W frames or more: this group reads only what was written before it */
                const F el = load<F>(p->echo_l + rd), er = load<F>(p->echo_r + rd);
                /* the echo crosses over, so repeats alternate sides */
                const F nl = send_l + er * splat<F>(fb), nr = send_r + el * splat<F>(fb);
                /* a fading echo would otherwise sink into denormal floats */
                const U keep_l = (U)((F)((U)nl & ~splat<U>(SIGN)) >= splat<F>(1e-18f));
                const U keep_r = (U)((F)((U)nr & ~splat<U>(SIGN)) >= splat<F>(1e-18f));
                store(p->echo_l + p->echo_pos, (U)nl & keep_l);
                store(p->echo_r + p->echo_pos, (U)nr & keep_r);
                p->echo_pos += W;
                if (p->echo_pos >= TUNE_ECHO_FRAMES) p->echo_pos = 0;
                left += el;
                right += er;
            } else {
                /* the same operations frame by frame: at the ring's end, a short delay, a block's last frames */
                for (int j = 0; j < n; j++) {
                    rd = p->echo_pos - delay;
                    if (rd < 0) rd += TUNE_ECHO_FRAMES;
                    const float el = p->echo_l[rd], er = p->echo_r[rd];
                    const float nl = send_l[j] + er * fb, nr = send_r[j] + el * fb;
                    p->echo_l[p->echo_pos] = __builtin_fabsf(nl) >= 1e-18f ? nl : 0.0f;
                    p->echo_r[p->echo_pos] = __builtin_fabsf(nr) >= 1e-18f ? nr : 0.0f;
                    if (++p->echo_pos >= TUNE_ECHO_FRAMES) p->echo_pos = 0;
                    left[j] += el;
                    right[j] += er;
                }
            }
        }
        left *= master;
        right *= master;
        int16_t* dst = out + (size_t)W * g * (size_t)channels;
        if (channels == 1) store_mono(dst, pcm((left + right) * splat<F>(0.5f)), n);
        else store_stereo(dst, pcm(interleave_lo(left, right)), pcm(interleave_hi(left, right)), n);
    }
}

#endif /* KV_FRAMES_VOCABULARY */

#endif
