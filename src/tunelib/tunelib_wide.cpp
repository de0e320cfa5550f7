/*
 * tunelib_wide: the voices' frame loop and the mix eight lanes wide, on processors with AVX2.
 *
 * The same stages as the four-lane ones in tunelib_render.cpp (both come from tunelib_frames.h): the waves eight
 * frames per vector, the filters with all eight voices in one vector, the mix eight frames at a time; and the
 * envelopes eight lanes wide and the moving pitches four blocks at a time. It gives the same bytes. This file
 * alone is built with -mavx2 (no FMA: the library is built without contraction, and -mfma is never given), and
 * tunelib_render calls it only where the processor has AVX2. Everything but the entries is static, so no AVX2
 * code is shared with the rest of the program.
 */
#include "tunelib.h"

#include <immintrin.h>
#include <string.h>

typedef float f32x8 __attribute__((vector_size(32)));
typedef int32_t i32x8 __attribute__((vector_size(32)));
typedef uint32_t u32x8 __attribute__((vector_size(32)));

/* The frame loop's vocabulary at eight lanes (see tunelib_frames.h). */
template <class F> struct VecOf;
template <> struct VecOf<f32x8> {
    typedef u32x8 U;
    typedef i32x8 I;
    enum { W = 8 };
};
template <> struct VecOf<u32x8> { typedef u32x8 U; };
template <> struct VecOf<i32x8> { typedef u32x8 U; };

static inline f32x8 max_v(f32x8 a, f32x8 b) { return (f32x8)_mm256_max_ps((__m256)a, (__m256)b); }
static inline f32x8 min_v(f32x8 a, f32x8 b) { return (f32x8)_mm256_min_ps((__m256)a, (__m256)b); }
static inline uint32_t lane_bits(u32x8 m) { return (uint32_t)_mm256_movemask_ps((__m256)m); }
static inline f32x8 to_f(u32x8 v) { return __builtin_convertvector((i32x8)v, f32x8); } /* as signed */

/* Columns of the 8 x 8 block whose row i starts at row + i * stride (floats): the halves are put together as
 * they are loaded, so only the in-half shuffles are left to do. */
static inline void load_transposed(f32x8* col, const float* row, size_t stride)
{
    __m256 r[8];
    for (int i = 0; i < 4; i++) {
        r[i] = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(row + i * stride)),
                                    _mm_loadu_ps(row + (i + 4) * stride), 1);
        r[i + 4] = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(row + i * stride + 4)),
                                        _mm_loadu_ps(row + (i + 4) * stride + 4), 1);
    }
    /* each half of r[0 .. 3] now holds a 4 x 4 block of columns 0 .. 3, and r[4 .. 7] of columns 4 .. 7 */
    for (int q = 0; q < 8; q += 4) {
        const __m256 t0 = _mm256_unpacklo_ps(r[q], r[q + 1]), t1 = _mm256_unpackhi_ps(r[q], r[q + 1]);
        const __m256 t2 = _mm256_unpacklo_ps(r[q + 2], r[q + 3]), t3 = _mm256_unpackhi_ps(r[q + 2], r[q + 3]);
        col[q] = (f32x8)_mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(1, 0, 1, 0));
        col[q + 1] = (f32x8)_mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(3, 2, 3, 2));
        col[q + 2] = (f32x8)_mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(1, 0, 1, 0));
        col[q + 3] = (f32x8)_mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(3, 2, 3, 2));
    }
}

/* Left and right paired within each half of the vector: frames 0, 1 | 4, 5 and 2, 3 | 6, 7. Narrowing works on
 * halves too, so the pair comes out as frames 0 to 7 in order. */
static inline f32x8 interleave_lo(f32x8 l, f32x8 r) { return (f32x8)_mm256_unpacklo_ps((__m256)l, (__m256)r); }
static inline f32x8 interleave_hi(f32x8 l, f32x8 r) { return (f32x8)_mm256_unpackhi_ps((__m256)l, (__m256)r); }

static inline void store_stereo(int16_t* dst, i32x8 lo, i32x8 hi, int frames)
{
    const __m256i s = _mm256_packs_epi32((__m256i)lo, (__m256i)hi);
    if (frames == 8) memcpy(dst, &s, sizeof s); /* a fixed size is one store */
    else memcpy(dst, &s, sizeof(int16_t) * 2 * (size_t)frames);
}
static inline void store_mono(int16_t* dst, i32x8 m, int frames)
{
    const __m128i s = _mm_packs_epi32(_mm256_castsi256_si128((__m256i)m), _mm256_extracti128_si256((__m256i)m, 1));
    if (frames == 8) memcpy(dst, &s, sizeof s);
    else memcpy(dst, &s, sizeof(int16_t) * (size_t)frames);
}

#define KV_FRAMES_VOCABULARY
#include "tunelib_frames.h"

void tunelib_span_wide(TunePlayer* p, int16_t* out, int frames, int channels, const BlockControl* c,
                       const int* piece_frames, int pieces)
{
    switch (p->tune->track_count) {
    case 5: render_span<f32x8, 5>(p, out, frames, channels, c, piece_frames, pieces); break;
    case 6: render_span<f32x8, 6>(p, out, frames, channels, c, piece_frames, pieces); break;
    case 7: render_span<f32x8, 7>(p, out, frames, channels, c, piece_frames, pieces); break;
    default: render_span<f32x8, 8>(p, out, frames, channels, c, piece_frames, pieces); break;
    }
}

void tunelib_envelopes_wide(TuneLanes* l, BlockControl* c, int blocks) { envelope_blocks<f32x8>(l, c, blocks); }

/* ---- Moving pitches, four control blocks at a time ---- */

typedef double f64x4 __attribute__((vector_size(32)));
typedef int64_t i64x4 __attribute__((vector_size(32)));

static inline f64x4 pick(f64x4 mask_of, f64x4 yes, f64x4 no) /* lanes of yes where mask_of is all ones */
{
    return (f64x4)_mm256_blendv_pd((__m256d)no, (__m256d)yes, (__m256d)mask_of);
}
static inline f64x4 as_mask(i64x4 m) { return (f64x4)m; }

/* sin(2 pi u) of sin_turns, four at a time: u 0 or more, folded onto a quarter turn. */
static inline f64x4 sin_turns4(f64x4 u)
{
    u -= (f64x4)_mm256_round_pd((__m256d)u, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
    u = pick(as_mask(u >= 0.5), u - 1.0, u);
    const i64x4 high = u > 0.25, low = u < -0.25;
    u = pick(as_mask(high), 0.5 - u, pick(as_mask(low), -0.5 - u, u));
    return sin_series(u * KV_TWO_PI);
}

/* 2^x of exp2_bend, four at a time. */
static inline f64x4 exp2_bend4(f64x4 x)
{
    const f64x4 n = (f64x4)_mm256_floor_pd((__m256d)x);
    const f64x4 s = exp_series((x - n) * KV_LN2);
    const i64x4 whole = (i64x4)_mm256_cvtepi32_epi64(_mm256_cvttpd_epi32((__m256d)n));
    return s * (f64x4)((whole + 1023) << 52);
}

void tunelib_pitch_wide(TunePlayer* p, int k, BlockControl* c, int blocks, double block_s)
{
    TuneVoice* v = &p->voices[k];
    TuneLanes* l = &p->lanes;
    const TuneInstrument* in = v->inst;
    const double depth = in->vib_cents / 100.0;
    /* the noise clock runs at 16 steps per period of the note's pitch */
    const int noise = in->wave == TUNE_WAVE_NOISE;
    const double most = most_units(in->wave);
    for (int b0 = 0; b0 < blocks; b0 += 4) {
        f64x4 units = {0, 0, 0, 0};
        i64x4 bent = {0, 0, 0, 0};
        if (v->pitch_moves) {
            /* the note times of the four blocks, as the block-by-block sum goes */
            f64x4 t;
            double at = v->note_time_s;
            for (int i = 0; i < 4; i++) {
                t[i] = at;
                at += block_s;
            }
            f64x4 semis = {0, 0, 0, 0};
            if (in->sweep_semitones != 0) {
                const f64x4 left = 1.0 - t / (double)in->sweep_s;
                semis = pick(as_mask(t < (double)in->sweep_s), semis + (double)in->sweep_semitones * left * left, semis);
            }
            if (in->vib_cents > 0) {
                const f64x4 since = t - (double)in->vib_delay_s;
                const f64x4 fade = pick(as_mask(since < 0.15), since / 0.15, (f64x4){1, 1, 1, 1});
                const f64x4 swing = depth * fade * sin_turns4((double)in->vib_hz * since);
                semis = pick(as_mask(t > (double)in->vib_delay_s), semis + swing, semis);
            }
            bent = semis != 0.0;
            const f64x4 base = {v->base_hz, v->base_hz, v->base_hz, v->base_hz};
            const f64x4 hz = pick(as_mask(bent), base * exp2_bend4(semis * (1.0 / 12.0)), base);
            units = noise ? hz * 16.0 * p->phase_per_hz : hz * p->phase_per_hz;
            units = pick(as_mask(units > most), (f64x4){most, most, most, most}, units);
        }
        for (int i = 0; i < 4 && b0 + i < blocks; i++) {
            if (v->pitch_moves) {
                const uint32_t step = phase_step(units[i] + 0.5);
                l->inc[k] = step;
                l->inv_inc[k] = 1.0f / (float)step;
                /* without vibrato, a note whose sweep has run out keeps this pitch to its end */
                v->pitch_moves = in->vib_cents > 0 || bent[i] != 0;
                if (!v->pitch_moves) p->pitch_moving &= ~(1u << k);
                v->note_time_s += block_s;
            }
            c[b0 + i].inc[k] = l->inc[k];
            c[b0 + i].inv_inc[k] = l->inv_inc[k];
        }
    }
}
