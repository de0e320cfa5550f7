/*
 * tunelib_wide: the voices' frame loop and the mix eight lanes wide, on processors with AVX2.
 *
 * The same loop as the four-lane one in tunelib_render.cpp (both come from tunelib_frames.h), with all eight
 * voices in one vector and the mix taking eight frames at a time. It gives the same bytes. This file alone is
 * built with -mavx2 (no FMA: the library is built without contraction, and -mfma is never given), and
 * tunelib_render calls it only where the processor has AVX2. Everything but the entry is static, so no AVX2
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

void tunelib_envelope_wide(TuneLanes* l, BlockControl* c) { envelope_block<f32x8>(l, c); }
