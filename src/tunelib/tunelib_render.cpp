/*
 * tunelib_render: turns a TuneData into 16-bit PCM, one voice per track.
 *
 * Owns the voice model: oscillators (square with duty and saw with polyBLEP edges, triangle, 15-bit LFSR noise),
 * ADSR envelopes, vibrato, pitch sweep, a one-pole low-pass and high-pass per voice, equal-power panning and one
 * stereo echo line. Time is counted in ticks with an exact integer accumulator (a tick passes every
 * rate * 60 / (bpm * 48) frames), so a tune never drifts and the loop seam lands on the same frame every time.
 * Envelopes, vibrato and sweep change once per TUNE_BLOCK_FRAMES, with the amplitude ramped across the block so
 * nothing clicks. The oscillator phase runs on through note changes, and a new note's attack starts from the
 * level the voice already has: a retriggered voice never jumps.
 *
 * This file keeps the control side: notes and ticks, envelopes and pitch once per control block, and the spans
 * of frames between ticks with events. The frames themselves are worked out by tunelib_frames.h: each voice's
 * wave alone, several frames per vector (a voice computes only its own wave); then the one-pole filters and the
 * amplitude across the voices, one lane each (TuneLanes), frame after frame, since a filter is a chain from frame
 * to frame; then the mix, several frames per vector. Here that runs four lanes wide with SSE2; tunelib_wide.cpp
 * runs it eight wide where the processor has AVX2. The phase is a 32-bit fixed-point fraction that wraps by
 * itself. All arithmetic is plain IEEE single precision (double for pitch) in an order fixed by the source (the
 * library is built without contraction into fused multiply-adds), so the same tune and rate give the same bytes
 * on every x86-64, at either width.
 */
#include "tunelib.h"

#include <math.h>
#include <string.h>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

/* Shortest ramp of any envelope stage, seconds: a faster edge would click. */
static const double MIN_RAMP_S = 0.0015;
static_assert(TUNE_MAX_TRACKS == 8, "the voices run as two vectors of four lanes, or one of eight");

/* Vectors of four lanes. GCC's vector extensions keep this portable: on a machine without vector registers
 * they become plain loops; on x86-64 each type is one SSE register. */
typedef float f32x4 __attribute__((vector_size(16)));
typedef int32_t i32x4 __attribute__((vector_size(16)));
typedef uint32_t u32x4 __attribute__((vector_size(16)));
typedef int16_t i16x8 __attribute__((vector_size(16)));

/* The frame loop's vocabulary at four lanes (see tunelib_frames.h). */
template <class F> struct VecOf;
template <> struct VecOf<f32x4> {
    typedef u32x4 U;
    typedef i32x4 I;
    enum { W = 4 };
};
template <> struct VecOf<u32x4> { typedef u32x4 U; };
template <> struct VecOf<i32x4> { typedef u32x4 U; };

static inline f32x4 max_v(f32x4 a, f32x4 b)
{
#ifdef __SSE2__
    return (f32x4)_mm_max_ps((__m128)a, (__m128)b);
#else
    return a > b ? a : b;
#endif
}
static inline f32x4 min_v(f32x4 a, f32x4 b)
{
#ifdef __SSE2__
    return (f32x4)_mm_min_ps((__m128)a, (__m128)b);
#else
    return a < b ? a : b;
#endif
}
static inline uint32_t lane_bits(u32x4 m)
{
#ifdef __SSE2__
    return (uint32_t)_mm_movemask_ps((__m128)m);
#else
    return (m[0] >> 31) | (m[1] >> 31 << 1) | (m[2] >> 31 << 2) | (m[3] >> 31 << 3);
#endif
}
static inline f32x4 to_f(u32x4 v) { return __builtin_convertvector((i32x4)v, f32x4); } /* as signed */

/* Lanes of a (0 .. 3) and b (4 .. 7) picked into one vector; GCC and Clang name the builtin differently. */
#if defined(__clang__)
#define KV_SHUFFLE4(a, b, i0, i1, i2, i3) __builtin_shufflevector(a, b, i0, i1, i2, i3)
#else
#define KV_SHUFFLE4(a, b, i0, i1, i2, i3) __builtin_shuffle(a, b, (i32x4){i0, i1, i2, i3})
#endif

/* Columns of the 4 x 4 block whose row i starts at row + i * stride (floats). */
static inline void load_transposed(f32x4* col, const float* row, size_t stride)
{
    f32x4 r[4];
    for (int i = 0; i < 4; i++) memcpy(&r[i], row + i * stride, sizeof r[i]);
    const f32x4 ab_lo = KV_SHUFFLE4(r[0], r[1], 0, 4, 1, 5);
    const f32x4 ab_hi = KV_SHUFFLE4(r[0], r[1], 2, 6, 3, 7);
    const f32x4 cd_lo = KV_SHUFFLE4(r[2], r[3], 0, 4, 1, 5);
    const f32x4 cd_hi = KV_SHUFFLE4(r[2], r[3], 2, 6, 3, 7);
    col[0] = KV_SHUFFLE4(ab_lo, cd_lo, 0, 1, 4, 5);
    col[1] = KV_SHUFFLE4(ab_lo, cd_lo, 2, 3, 6, 7);
    col[2] = KV_SHUFFLE4(ab_hi, cd_hi, 0, 1, 4, 5);
    col[3] = KV_SHUFFLE4(ab_hi, cd_hi, 2, 3, 6, 7);
}
static inline f32x4 interleave_lo(f32x4 l, f32x4 r) { return KV_SHUFFLE4(l, r, 0, 4, 1, 5); }
static inline f32x4 interleave_hi(f32x4 l, f32x4 r) { return KV_SHUFFLE4(l, r, 2, 6, 3, 7); }

static inline i16x8 narrow(i32x4 a, i32x4 b)
{
#ifdef __SSE2__
    return (i16x8)_mm_packs_epi32((__m128i)a, (__m128i)b);
#else
    i16x8 s;
    for (int i = 0; i < 4; i++) {
        s[i] = (int16_t)(a[i] < -32768 ? -32768 : a[i] > 32767 ? 32767 : a[i]);
        s[i + 4] = (int16_t)(b[i] < -32768 ? -32768 : b[i] > 32767 ? 32767 : b[i]);
    }
    return s;
#endif
}
static inline void store_stereo(int16_t* dst, i32x4 lo, i32x4 hi, int frames)
{
    const i16x8 s = narrow(lo, hi);
    if (frames == 4) memcpy(dst, &s, sizeof s); /* a fixed size is one store */
    else memcpy(dst, &s, sizeof(int16_t) * 2 * (size_t)frames);
}
static inline void store_mono(int16_t* dst, i32x4 m, int frames)
{
    const i16x8 s = narrow(m, (i32x4){0, 0, 0, 0});
    if (frames == 4) memcpy(dst, &s, sizeof(int16_t) * 4);
    else memcpy(dst, &s, sizeof(int16_t) * (size_t)frames);
}

#define KV_FRAMES_VOCABULARY
#include "tunelib_frames.h"

/* 2^x for |x| up to about 16 (a bend is at most 9 octaves), within 1e-9 of it: the whole part exact, the
 * fraction from the series of e^(f ln 2). */
static double exp2_bend(double x)
{
    int n = (int)x;
    if (n > x) n--; /* rounded down, also below 0 */
    const double s = exp_series((x - n) * KV_LN2);
    /* 2^n exactly, from its exponent bits */
    const uint64_t bits = (uint64_t)(1023 + n) << 52;
    double scale;
    memcpy(&scale, &bits, sizeof scale);
    return s * scale;
}

/* sin(2 pi u) within 1e-9, folded onto a quarter turn: the vibrato's swing, u in turns (0 or more). */
static double sin_turns(double u)
{
    u -= (double)(int64_t)u;
    if (u >= 0.5) u -= 1.0;
    if (u > 0.25) u = 0.5 - u;
    else if (u < -0.25) u = -0.5 - u;
    return sin_series(u * KV_TWO_PI);
}

static double key_hz(int key, double cents) { return 440.0 * pow(2.0, ((key - 69) + cents / 100.0) / 12.0); }

uint64_t tunelib_tick_frame(const TuneData* tune, int rate, uint32_t tick)
{
    if (!tune || tune->bpm <= 0 || rate <= 0) return 0;
    uint64_t step = (uint64_t)tune->bpm * TUNE_TICKS_PER_QUARTER;
    uint64_t threshold = (uint64_t)rate * 60;
    return ((uint64_t)tick * threshold + step - 1) / step;
}

/* A lane that plays nothing: no wave, filters open, silent, so it adds exact zeros. */
static void lane_clear(TuneLanes* l, int k)
{
    l->phase[k] = 0;
    l->inc[k] = 0;
    l->inv_inc[k] = 0;
    l->duty[k] = 0x80000000u; /* the biased 0: no phase lies below it */
    l->ramp_mask[k] = 0;
    l->ramp[k] = l->offset[k] = l->rise[k] = 0;
    l->lfsr[k] = 0x7fffu;
    l->lp_a[k] = 1;
    l->lp_b[k] = 0;
    l->hp_a[k] = 0;
    l->hp_b[k] = 1;
    l->lp_y[k] = l->hp_y[k] = 0;
    l->amp[k] = l->amp_step[k] = 0;
    l->gain_l[k] = l->gain_r[k] = l->send_l[k] = l->send_r[k] = 0;
}

/* 1 where the processor runs the eight-lane frame loop (AVX2 and the system keeping its registers). */
static int wide_available(void)
{
#ifdef KV_TUNELIB_WIDE
    return __builtin_cpu_supports("avx2") ? 1 : 0;
#else
    return 0;
#endif
}

void tunelib_player_start(TunePlayer* player, const TuneData* tune, int rate)
{
    if (!player) return;
    memset(player, 0, sizeof *player);
    if (rate < 8000) rate = 8000;
    if (rate > 192000) rate = 192000;
    player->tune = tune;
    player->rate = rate;
    player->phase_per_hz = KV_PHASE_ONE / rate;
    player->events_due = 1;
    player->wide = wide_available();
    for (int k = 0; k < TUNE_MAX_TRACKS; k++) lane_clear(&player->lanes, k);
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

static void voice_pitch(TunePlayer* p, int k);

static void voice_release(TunePlayer* p, int k)
{
    TuneLanes* l = &p->lanes;
    if (l->stage[k] == 0 || l->stage[k] == 3) return;
    l->stage[k] = 3;
    l->level_step[k] = -l->level[k] / (float)blocks_for(p->voices[k].inst->release_s, p->rate);
}

/* The lane's wave constants for the instrument (noise needs none: its kind of sequence is the instrument's). */
static void lane_wave(TuneLanes* l, int k, const TuneInstrument* in)
{
    l->ramp_mask[k] = 0;
    l->ramp[k] = l->offset[k] = l->rise[k] = 0;
    l->duty[k] = 0x80000000u;
    switch (in->wave) {
    case TUNE_WAVE_SQUARE: {
        /* a narrow pulse is mostly low: its mean 2 * duty - 1 is taken away */
        const double dc = 2.0 * in->duty - 1.0;
        l->offset[k] = (float)(-1.0 - dc);
        l->rise[k] = 2.0f;
        l->duty[k] = (uint32_t)(in->duty * KV_PHASE_ONE + 0.5) ^ 0x80000000u;
        break;
    }
    case TUNE_WAVE_SAW:
        l->ramp_mask[k] = 0xffffffffu;
        l->ramp[k] = 1.0f / 2147483648.0f;
        break;
    case TUNE_WAVE_TRIANGLE:
        l->ramp_mask[k] = 0x7fffffffu;
        l->ramp[k] = 1.0f / 1073741824.0f;
        l->offset[k] = -1.0f;
        break;
    default: /* noise */
        break;
    }
}

static void voice_note_on(TunePlayer* p, int k, const TuneNote* n)
{
    const TuneData* t = p->tune;
    TuneVoice* v = &p->voices[k];
    TuneLanes* l = &p->lanes;
    const TuneInstrument* in = &t->instruments[n->instrument < t->instrument_count ? n->instrument : 0];
    v->inst = in;
    v->base_hz = key_hz(n->key, in->detune_cents);
    v->note_time_s = 0;
    l->note_gain[k] = in->volume * (float)n->volume / 15.0f;
    l->sustain[k] = in->sustain;
    double pan = in->pan + n->pan / 100.0;
    if (pan < -1) pan = -1;
    if (pan > 1) pan = 1;
    double angle = (pan + 1.0) * (KV_TWO_PI / 8.0);
    const float es = in->echo_send > 0.0f ? in->echo_send : 0.0f;
    l->gain_l[k] = (float)cos(angle);
    l->gain_r[k] = (float)sin(angle);
    l->send_l[k] = l->gain_l[k] * es;
    l->send_r[k] = l->gain_r[k] * es;
    l->lp_a[k] = in->lowpass_hz > 0 ? (float)(1.0 - exp(-KV_TWO_PI * in->lowpass_hz / p->rate)) : 1.0f;
    l->lp_b[k] = 1.0f - l->lp_a[k];
    l->hp_a[k] = in->highpass_hz > 0 ? (float)(1.0 - exp(-KV_TWO_PI * in->highpass_hz / p->rate)) : 0.0f;
    l->hp_b[k] = 1.0f - l->hp_a[k];
    lane_wave(l, k, in);
    if (l->stage[k] == 0) {
        l->lp_y[k] = 0;
        l->hp_y[k] = 0;
        l->level[k] = 0;
    }
    l->stage[k] = 1;
    l->level_step[k] = (1.0f - l->level[k]) / (float)blocks_for(in->attack_s, p->rate);
    if (l->level_step[k] <= 0) l->level_step[k] = 1.0f / (float)blocks_for(in->attack_s, p->rate);
    double decay_blocks = in->decay_s * p->rate / TUNE_BLOCK_FRAMES;
    l->decay_mul[k] = decay_blocks < 1 ? 0.0f : (float)exp(-1.0 / decay_blocks);
    v->off_tick = n->tick + n->gate;
    if (l->lfsr[k] == 0) l->lfsr[k] = 0x7fffu;
    voice_pitch(p, k);
}

/* Starts the notes due at the player's tick, after letting up the keys whose gate has ended. */
static void run_tick_events(TunePlayer* p)
{
    const TuneData* t = p->tune;
    for (int i = 0; i < t->track_count; i++) {
        TuneVoice* v = &p->voices[i];
        const int stage = p->lanes.stage[i];
        if ((stage == 1 || stage == 2) && p->tick >= v->off_tick) voice_release(p, i);
        const TuneTrack* tr = &t->tracks[i];
        int k = p->next_note[i];
        while (k < tr->note_count && tr->notes[k].tick < p->tick) k++; /* never stall on a stale note */
        while (k < tr->note_count && tr->notes[k].tick == p->tick) {
            voice_note_on(p, i, &tr->notes[k]);
            k++;
        }
        p->next_note[i] = k;
    }
}

/* Ticks from the player's tick, whose events have just run, to the next one at which anything happens: a note
 * starts, a key goes up, or the tune wraps or ends. At least 1, and at most 65536 (a span never needs more). */
static uint32_t ticks_to_event(const TunePlayer* p)
{
    const TuneData* t = p->tune;
    uint32_t next = t->length_ticks;
    for (int i = 0; i < t->track_count; i++) {
        const TuneTrack* tr = &t->tracks[i];
        int k = p->next_note[i];
        while (k < tr->note_count && tr->notes[k].tick <= p->tick) k++;
        if (k < tr->note_count && tr->notes[k].tick < next) next = tr->notes[k].tick;
        const int stage = p->lanes.stage[i];
        const uint32_t off = p->voices[i].off_tick;
        if ((stage == 1 || stage == 2) && off > p->tick && off < next) next = off;
    }
    const uint32_t ticks = next > p->tick ? next - p->tick : 1;
    return ticks < 65536 ? ticks : 65536;
}

/* Moves the player on by one tick, wrapping at the tune's end to its loop point. */
static void next_tick(TunePlayer* p)
{
    const TuneData* t = p->tune;
    p->tick++;
    if (p->tick < t->length_ticks) return;
    if (t->loop_tick >= 0) {
        /* every gate ends by the tune's end, so all keys go up at the seam */
        for (int i = 0; i < t->track_count; i++) voice_release(p, i);
        p->tick = (uint32_t)t->loop_tick;
        for (int i = 0; i < t->track_count; i++) p->next_note[i] = t->tracks[i].loop_note;
    } else if (!p->ended) {
        for (int i = 0; i < t->track_count; i++) voice_release(p, i);
        p->ended = 1;
    }
}

/* The phase step of lane k for its voice's pitch at its note time (vibrato and sweep included). */
static void voice_pitch(TunePlayer* p, int k)
{
    TuneVoice* v = &p->voices[k];
    const TuneInstrument* in = v->inst;
    double semis = 0;
    if (in->sweep_semitones != 0 && v->note_time_s < in->sweep_s) {
        double left = 1.0 - v->note_time_s / in->sweep_s;
        semis += in->sweep_semitones * left * left;
    }
    if (in->vib_cents > 0 && v->note_time_s > in->vib_delay_s) {
        double since = v->note_time_s - in->vib_delay_s;
        double fade = since < 0.15 ? since / 0.15 : 1.0;
        semis += in->vib_cents / 100.0 * fade * sin_turns(in->vib_hz * since);
    }
    double hz = semis != 0 ? v->base_hz * exp2_bend(semis * (1.0 / 12.0)) : v->base_hz;
    /* without vibrato, a note whose sweep has run out keeps this pitch to its end */
    v->pitch_moves = in->vib_cents > 0 || semis != 0;
    if (v->pitch_moves) p->pitch_moving |= 1u << k;
    else p->pitch_moving &= ~(1u << k);
    /* the step in phase units: a multiplication by the phase per hertz, rather than a division by the rate
       on the way from the bend to the step */
    double units;
    /* the noise clock runs at 16 steps per period of the note's pitch */
    if (in->wave == TUNE_WAVE_NOISE) units = hz * 16.0 * p->phase_per_hz;
    else units = hz * p->phase_per_hz;
    const double most = most_units(in->wave);
    if (units > most) units = most;
    const uint32_t step = phase_step(units + 0.5);
    p->lanes.inc[k] = step;
    p->lanes.inv_inc[k] = 1.0f / (float)step;
}

/* The control blocks that start in a span, c[0 .. blocks - 1]: first the pitches that move, block after block
 * for each such lane (a lane's pitch at one block does not wait on the last, so they are worked out side by
 * side), then the envelopes' levels at each block's end and the amplitude ramps towards them. Depends on the
 * voices' control state only, so the blocks of a span are all worked out before its frames. A lane that ends
 * within the span is silent from there on, whatever its pitch. */
static void control_blocks(TunePlayer* p, BlockControl* c, int blocks, double block_s)
{
    TuneLanes* l = &p->lanes;
    for (int b = 0; b < blocks; b++) {
        memcpy(c[b].inc, l->inc, sizeof c[b].inc);
        memcpy(c[b].inv_inc, l->inv_inc, sizeof c[b].inv_inc);
    }
    for (uint32_t moving = p->pitch_moving; moving; moving &= moving - 1) {
        const int k = __builtin_ctz(moving);
        if (l->stage[k] == 0) continue;
#ifdef KV_TUNELIB_WIDE
        if (p->wide) {
            tunelib_pitch_wide(p, k, c, blocks, block_s);
            continue;
        }
#endif
        TuneVoice* v = &p->voices[k];
        for (int b = 0; b < blocks; b++) {
            if (v->pitch_moves) {
                voice_pitch(p, k);
                v->note_time_s += block_s;
            }
            c[b].inc[k] = l->inc[k];
            c[b].inv_inc[k] = l->inv_inc[k];
        }
    }
#ifdef KV_TUNELIB_WIDE
    if (p->wide) {
        tunelib_envelopes_wide(l, c, blocks);
        return;
    }
#endif
    envelope_blocks<f32x4>(l, c, blocks);
}

/* A span that starts inside a control block goes on from where the last span left it. */
static void control_resume(const TunePlayer* p, BlockControl* c)
{
    const TuneLanes* l = &p->lanes;
    memcpy(c->inc, l->inc, sizeof c->inc);
    memcpy(c->inv_inc, l->inv_inc, sizeof c->inv_inc);
    memcpy(c->amp, l->amp, sizeof c->amp);
    memcpy(c->amp_step, l->amp_step, sizeof c->amp_step);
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
    const double block_s = (double)TUNE_BLOCK_FRAMES / p->rate;
    BlockControl control[SPAN_FRAMES / TUNE_BLOCK_FRAMES + 2];
    int piece_frames[SPAN_FRAMES / TUNE_BLOCK_FRAMES + 2];
    int done = 0;
    while (done < frames) {
        if (p->events_due) {
            if (!p->ended) run_tick_events(p);
            p->events_due = 0;
        }
        /* frames until the accumulator reaches the next tick at which anything happens, worked out once for
           the ticks in between: a span runs on through ticks without events */
        if (p->tick_frames == 0) {
            const uint64_t ticks = p->ended ? 1 : ticks_to_event(p);
            p->tick_frames = (int)((ticks * threshold - p->tick_acc + step - 1) / step);
        }
        int n = frames - done;
        if (n > p->tick_frames) n = p->tick_frames;
        if (n > SPAN_FRAMES) n = SPAN_FRAMES;
        /* the span's pieces: the rest of the control block it starts in, then whole blocks */
        int pieces = 0, left = n;
        if (p->block_left > 0) {
            control_resume(p, &control[0]);
            const int m = left < p->block_left ? left : p->block_left;
            piece_frames[pieces++] = m;
            p->block_left -= m;
            left -= m;
        }
        const int first_block = pieces;
        for (; left > 0; left -= piece_frames[pieces++]) {
            piece_frames[pieces] = left < TUNE_BLOCK_FRAMES ? left : TUNE_BLOCK_FRAMES;
            p->block_left = TUNE_BLOCK_FRAMES - piece_frames[pieces];
        }
        control_blocks(p, control + first_block, pieces - first_block, block_s);
        int16_t* at = out + (size_t)done * (size_t)channels;
#ifdef KV_TUNELIB_WIDE
        const int wide = p->wide && p->tune->track_count > 4;
        if (wide) tunelib_span_wide(p, at, n, channels, control, piece_frames, pieces);
#else
        const int wide = 0;
#endif
        if (!wide) {
            switch (p->tune->track_count) {
            case 1: render_span<f32x4, 1>(p, at, n, channels, control, piece_frames, pieces); break;
            case 2: render_span<f32x4, 2>(p, at, n, channels, control, piece_frames, pieces); break;
            case 3: render_span<f32x4, 3>(p, at, n, channels, control, piece_frames, pieces); break;
            case 4: render_span<f32x4, 4>(p, at, n, channels, control, piece_frames, pieces); break;
            case 5: render_span<f32x4, 5>(p, at, n, channels, control, piece_frames, pieces); break;
            case 6: render_span<f32x4, 6>(p, at, n, channels, control, piece_frames, pieces); break;
            case 7: render_span<f32x4, 7>(p, at, n, channels, control, piece_frames, pieces); break;
            default: render_span<f32x4, 8>(p, at, n, channels, control, piece_frames, pieces); break;
            }
        }
        p->tick_frames -= n;
        done += n;
        p->tick_acc += (uint64_t)n * step;
        if (p->tick_acc >= threshold) {
            /* the ticks passed; only the last can wrap the tune or end it, as it is the one with events */
            const uint64_t passed = p->tick_acc / threshold;
            p->tick_acc -= passed * threshold;
            if (!p->ended) {
                p->tick += (uint32_t)(passed - 1);
                next_tick(p);
            }
        }
        if (p->tick_frames == 0) p->events_due = 1;
    }
}
