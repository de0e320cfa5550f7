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
 * The eight voices run side by side, one vector lane each (TuneLanes), frame after frame: the one-pole filters
 * are chains from frame to frame, so across voices is the way to run them in parallel. Every lane works out
 * every wave its half of the lanes needs and keeps its own by its coefficients (0 or 1), so there is no branch
 * per voice or per frame. The phase is a 32-bit fixed-point fraction that wraps by itself. All arithmetic is
 * plain IEEE single precision in an order fixed by the source (the library is built without contraction into
 * fused multiply-adds), so the same tune and rate give the same bytes on every x86-64.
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
/* One period of the phase, in phase units. */
static const double PHASE_ONE = 4294967296.0;
/* Longest run of frames rendered in one go (between ticks, control blocks are worked out ahead). */
enum { SPAN_FRAMES = 256 };

static_assert(TUNE_MAX_TRACKS == 8, "the voices run as two vectors of four lanes");

/* Vectors of four lanes. GCC's vector extensions keep this portable: on a machine without vector registers
 * they become plain loops; on x86-64 each type is one SSE register. */
typedef float f32x4 __attribute__((vector_size(16)));
typedef int32_t i32x4 __attribute__((vector_size(16)));
typedef uint32_t u32x4 __attribute__((vector_size(16)));
typedef int16_t i16x8 __attribute__((vector_size(16)));

static inline f32x4 splat4f(float x) { return (f32x4){x, x, x, x}; }
static inline u32x4 splat4u(uint32_t x) { return (u32x4){x, x, x, x}; }
static inline f32x4 loadf(const float* a) { f32x4 v; memcpy(&v, a, sizeof v); return v; }
static inline u32x4 loadu(const uint32_t* a) { u32x4 v; memcpy(&v, a, sizeof v); return v; }
static inline void storef(float* a, f32x4 v) { memcpy(a, &v, sizeof v); }
static inline void storeu(uint32_t* a, u32x4 v) { memcpy(a, &v, sizeof v); }
static inline f32x4 as_f(u32x4 v) { return (f32x4)v; }
static inline u32x4 as_u(f32x4 v) { return (u32x4)v; }
static inline f32x4 to_f(u32x4 v) { return __builtin_convertvector((i32x4)v, f32x4); } /* as signed */

static inline f32x4 max4(f32x4 a, f32x4 b)
{
#ifdef __SSE2__
    return (f32x4)_mm_max_ps((__m128)a, (__m128)b);
#else
    return a > b ? a : b;
#endif
}
static inline f32x4 min4(f32x4 a, f32x4 b)
{
#ifdef __SSE2__
    return (f32x4)_mm_min_ps((__m128)a, (__m128)b);
#else
    return a < b ? a : b;
#endif
}

/* 2^x for |x| up to about 16 (a bend is at most 9 octaves), within 1e-9 of it: the whole part is exact, the
 * fraction a series of e^(f ln 2) for f in [0, 1). Our own, so a bent note has the same pitch with every maths
 * library. */
static double exp2_bend(double x)
{
    static const double LN2 = 0.6931471805599453;
    /* 1 / n! for n = 10 down to 1 */
    static const double series[10] = {2.755731922398589e-07, 2.7557319223985893e-06, 2.48015873015873e-05,
                                      0.0001984126984126984, 0.001388888888888889, 0.008333333333333333,
                                      0.041666666666666664, 0.16666666666666666, 0.5, 1.0};
    int n = (int)x;
    if (n > x) n--; /* rounded down, also below 0 */
    const double f = (x - n) * LN2;
    double s = series[0];
    for (int i = 1; i < 10; i++) s = s * f + series[i];
    /* 2^n exactly, from its exponent bits */
    const uint64_t bits = (uint64_t)(1023 + n) << 52;
    double scale;
    memcpy(&scale, &bits, sizeof scale);
    return (s * f + 1.0) * scale;
}

/* sin(2 pi u) within 1e-9, folded onto a quarter turn: the vibrato's swing, u in turns (0 or more). */
static double sin_turns(double u)
{
    u -= (double)(int64_t)u;
    if (u >= 0.5) u -= 1.0;
    if (u > 0.25) u = 0.5 - u;
    else if (u < -0.25) u = -0.5 - u;
    const double x = u * TWO_PI, x2 = x * x;
    /* odd series up to x^15 / 15!, whose first left-out term is below 1e-9 at a quarter turn */
    static const double series[7] = {-7.647163731819816e-13, 1.6059043836821613e-10, -2.505210838544172e-08,
                                     2.7557319223985893e-06, -0.0001984126984126984, 0.008333333333333333,
                                     -0.16666666666666666};
    double s = series[0];
    for (int i = 1; i < 7; i++) s = s * x2 + series[i];
    return x + x * x2 * s;
}

static double key_hz(int key, double cents) { return 440.0 * pow(2.0, ((key - 69) + cents / 100.0) / 12.0); }

uint64_t tunelib_tick_frame(const TuneData* tune, int rate, uint32_t tick)
{
    if (!tune || tune->bpm <= 0 || rate <= 0) return 0;
    uint64_t step = (uint64_t)tune->bpm * TUNE_TICKS_PER_QUARTER;
    uint64_t threshold = (uint64_t)rate * 60;
    return ((uint64_t)tick * threshold + step - 1) / step;
}

/* A lane that plays nothing: every wave share 0, filters open, so it adds exact zeros. */
static void lane_clear(TuneLanes* l, int k)
{
    l->phase[k] = 0;
    l->inc[k] = 0;
    l->inv_inc[k] = 0;
    l->duty[k] = 0x80000000u; /* the biased 0: no phase lies below it */
    l->ramp_mask[k] = 0;
    l->ramp[k] = l->offset[k] = l->rise[k] = 0;
    l->wrap_edge[k] = l->duty_edge[k] = 0;
    l->noise_mask[k] = 0;
    l->short_tap[k] = 0;
    l->lfsr[k] = 0x7fffu;
    l->lp_a[k] = 1;
    l->lp_b[k] = 0;
    l->hp_a[k] = 0;
    l->hp_b[k] = 1;
    l->lp_y[k] = l->hp_y[k] = 0;
    l->amp[k] = l->amp_step[k] = 0;
    l->gain_l[k] = l->gain_r[k] = l->send_l[k] = l->send_r[k] = 0;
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

/* The lane's wave shares for the instrument: exactly one wave gets non-zero shares. */
static void lane_wave(TuneLanes* l, int k, const TuneInstrument* in)
{
    l->ramp_mask[k] = 0;
    l->ramp[k] = l->offset[k] = l->rise[k] = 0;
    l->wrap_edge[k] = l->duty_edge[k] = 0;
    l->duty[k] = 0x80000000u;
    l->noise_mask[k] = 0;
    l->short_tap[k] = in->noise_short ? 0xffffffffu : 0;
    switch (in->wave) {
    case TUNE_WAVE_SQUARE: {
        /* a narrow pulse is mostly low: its mean 2 * duty - 1 is taken away */
        const double dc = 2.0 * in->duty - 1.0;
        l->offset[k] = (float)(-1.0 - dc);
        l->rise[k] = 2.0f;
        l->wrap_edge[k] = 1.0f;
        l->duty_edge[k] = -1.0f;
        l->duty[k] = (uint32_t)(in->duty * PHASE_ONE + 0.5) ^ 0x80000000u;
        break;
    }
    case TUNE_WAVE_SAW:
        l->ramp_mask[k] = 0xffffffffu;
        l->ramp[k] = 1.0f / 2147483648.0f;
        l->wrap_edge[k] = -1.0f;
        break;
    case TUNE_WAVE_TRIANGLE:
        l->ramp_mask[k] = 0x7fffffffu;
        l->ramp[k] = 1.0f / 1073741824.0f;
        l->offset[k] = -1.0f;
        break;
    default: /* noise */
        l->noise_mask[k] = 0xffffffffu;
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
    double angle = (pan + 1.0) * (TWO_PI / 8.0);
    const float es = in->echo_send > 0.0f ? in->echo_send : 0.0f;
    l->gain_l[k] = (float)cos(angle);
    l->gain_r[k] = (float)sin(angle);
    l->send_l[k] = l->gain_l[k] * es;
    l->send_r[k] = l->gain_r[k] * es;
    l->lp_a[k] = in->lowpass_hz > 0 ? (float)(1.0 - exp(-TWO_PI * in->lowpass_hz / p->rate)) : 1.0f;
    l->lp_b[k] = 1.0f - l->lp_a[k];
    l->hp_a[k] = in->highpass_hz > 0 ? (float)(1.0 - exp(-TWO_PI * in->highpass_hz / p->rate)) : 0.0f;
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
    double hz = semis != 0 ? v->base_hz * exp2_bend(semis / 12.0) : v->base_hz;
    /* without vibrato, a note whose sweep has run out keeps this pitch to its end */
    v->pitch_moves = in->vib_cents > 0 || semis != 0;
    double inc;
    if (in->wave == TUNE_WAVE_NOISE) {
        /* the noise clock runs at 16 steps per period of the note's pitch, at most one step per frame */
        inc = hz * 16.0 / p->rate;
        if (inc > 1.0) inc = 1.0;
    } else {
        inc = hz / p->rate;
        if (inc > 0.45) inc = 0.45;
    }
    double units = inc * PHASE_ONE + 0.5;
    uint32_t step = units >= 4294967295.0 ? 0xffffffffu : (uint32_t)units;
    if (step == 0) step = 1;
    p->lanes.inc[k] = step;
    p->lanes.inv_inc[k] = 1.0f / (float)step;
}

/* What the frame loop takes from one control block (or from the part of one that a span starts in): lane k
 * for track k. Lives for one span. */
typedef struct BlockControl {
    uint32_t inc[TUNE_MAX_TRACKS];
    float inv_inc[TUNE_MAX_TRACKS];
    float amp[TUNE_MAX_TRACKS];      /* amplitude at the piece's start */
    float amp_step[TUNE_MAX_TRACKS]; /* change per frame */
} BlockControl;

/* At the start of each control block: the envelopes' levels at the block's end (all lanes at once), the
 * amplitude ramps towards them, and the pitches that move. Depends on the voices' control state only, so the
 * blocks of a span are all worked out before its frames. */
static void control_block(TunePlayer* p, BlockControl* c, double block_s)
{
    TuneLanes* l = &p->lanes;
    for (int k = 0; k < TUNE_MAX_TRACKS; k++) {
        TuneVoice* v = &p->voices[k];
        if (l->stage[k] == 0 || !v->pitch_moves) continue;
        voice_pitch(p, k);
        v->note_time_s += block_s;
    }
    for (int o = 0; o < TUNE_MAX_TRACKS; o += 4) {
        const i32x4 stage = (i32x4)loadu((const uint32_t*)l->stage + o);
        const f32x4 level = loadf(l->level + o), step = loadf(l->level_step + o), mul = loadf(l->decay_mul + o);
        const f32x4 sustain = loadf(l->sustain + o), start = loadf(l->amp_target + o);
        const f32x4 zero = splat4f(0.0f), one = splat4f(1.0f);
        const i32x4 off = stage == 0, decaying = stage == 2;
        /* attack and release move by their step, decay closes in on the sustain level */
        const f32x4 moved = level + step, decayed = sustain + (level - sustain) * mul;
        f32x4 next = (f32x4)((decaying & (i32x4)decayed) | (~decaying & (i32x4)moved));
        const i32x4 attacked = (stage == 1) & (next >= one);
        /* a plucked note that has decayed below -100 dB is over; left alone its level would sink into denormal
           floats, which cost a hundred cycles per operation */
        const i32x4 ended = (decaying & (sustain == zero) & (next < splat4f(1e-5f))) | ((stage == 3) & (next <= zero));
        next = (f32x4)(((i32x4)one & attacked) | ((i32x4)next & ~attacked & ~ended));
        next = (f32x4)(((i32x4)level & off) | ((i32x4)next & ~off)); /* an off lane is left as it is */
        const i32x4 staged = (stage & ~(attacked | ended)) | (attacked & 2);
        /* the ramp starts exactly where the last one was heading; an off lane stays at 0 */
        const f32x4 target = (f32x4)((i32x4)(next * loadf(l->note_gain + o)) & ~off);
        const f32x4 ramp = (f32x4)((i32x4)((target - start) * splat4f(1.0f / TUNE_BLOCK_FRAMES)) & ~off);
        storeu((uint32_t*)l->stage + o, (u32x4)staged);
        storef(l->level + o, next);
        storef(l->amp_target + o, target);
        storef(l->amp_step + o, ramp);
        storef(c->amp + o, start);
    }
    memcpy(c->inc, l->inc, sizeof c->inc);
    memcpy(c->inv_inc, l->inv_inc, sizeof c->inv_inc);
    memcpy(c->amp_step, l->amp_step, sizeof c->amp_step);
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

/* ---- The frame loop ---- */

static const uint32_t SIGN = 0x80000000u;

/* Lanes of a (0 .. 3) and b (4 .. 7) picked into one vector; GCC and Clang name the builtin differently. */
#if defined(__clang__)
#define KV_SHUFFLE4(a, b, i0, i1, i2, i3) __builtin_shufflevector(a, b, i0, i1, i2, i3)
#else
#define KV_SHUFFLE4(a, b, i0, i1, i2, i3) __builtin_shuffle(a, b, (i32x4){i0, i1, i2, i3})
#endif

/* The polyBLEP residual of a rising unit step at signed phase distance d from the edge, for a step of 1 / w
 * phase units per frame: -(1 - x)^2 just after the edge and (1 + x)^2 just before it, x = d * w, 0 from one
 * frame away. */
static inline f32x4 blep(u32x4 d, f32x4 w)
{
    const f32x4 x = to_f(d) * w;
    const f32x4 a = max4(splat4f(1.0f) - as_f(as_u(x) & ~splat4u(SIGN)), splat4f(0.0f));
    return as_f(as_u(a * a) ^ (~d & splat4u(SIGN)));
}

/* The frame loop of one half of the lanes (four voices) over a span: pieces pieces of piece_frames[j] frames,
 * each with its block's control c[j], into column half of voiced. The variant does the work that the lanes of
 * the half need: EDGE for square and saw, PULSE for square, NOISE, HIGHPASS. Every lane computes every wave of
 * the variant; its shares keep its own. */
template <bool EDGE, bool PULSE, bool NOISE, bool HIGHPASS>
static void run_half(TuneLanes* l, int half, f32x4 (*voiced)[2], const BlockControl* c, const int* piece_frames,
                     int pieces)
{
    const int o = 4 * half;
    u32x4 phase = loadu(l->phase + o);
    const u32x4 duty = loadu(l->duty + o);
    const u32x4 ramp_mask = loadu(l->ramp_mask + o);
    const f32x4 ramp = loadf(l->ramp + o), offset = loadf(l->offset + o);
    const u32x4 rise = as_u(loadf(l->rise + o));
    const f32x4 wrap_edge = loadf(l->wrap_edge + o), duty_edge = loadf(l->duty_edge + o);
    const u32x4 noise_mask = loadu(l->noise_mask + o), short_tap = loadu(l->short_tap + o);
    u32x4 lfsr = loadu(l->lfsr + o);
    const f32x4 lp_a_note = loadf(l->lp_a + o), lp_b_note = loadf(l->lp_b + o);
    const f32x4 hp_a_note = loadf(l->hp_a + o), hp_b_note = loadf(l->hp_b + o);
    const u32x4 hp_on = (u32x4)(hp_a_note > splat4f(0.0f));
    f32x4 y = loadf(l->lp_y + o), hy = loadf(l->hp_y + o);
    f32x4 amp = splat4f(0.0f);
    /* the phase xor 2^31: a signed view of it compares as the unsigned phase does, and as a number it is the
       distance from the half period, the saw's and the triangle's source */
    u32x4 centred = phase ^ splat4u(SIGN);
    f32x4 (*row)[2] = voiced;
    for (int j = 0; j < pieces; j++) {
        const f32x4 amp_step = loadf(c[j].amp_step + o);
        amp = loadf(c[j].amp + o);
        /* a lane that is silent for the whole piece stands still: its phase, noise and filters wait for its next
           note (the coefficients 0 and 1 keep a filter's state exactly) */
        const u32x4 run = (u32x4)(amp != splat4f(0.0f)) | (u32x4)(amp_step != splat4f(0.0f));
        const u32x4 inc = loadu(c[j].inc + o) & run;
        const f32x4 inv_inc = loadf(c[j].inv_inc + o);
        const f32x4 one = splat4f(1.0f);
        const f32x4 lp_a = as_f(as_u(lp_a_note) & run), lp_b = as_f((as_u(lp_b_note) & run) | (as_u(one) & ~run));
        const f32x4 hp_a = as_f(as_u(hp_a_note) & run), hp_b = as_f((as_u(hp_b_note) & run) | (as_u(one) & ~run));
        /* a clock at one step per frame steps every frame, wherever its phase is */
        const u32x4 every_frame = (u32x4)(inc == splat4u(0xffffffffu));
#pragma GCC unroll 2
        for (f32x4 (*end)[2] = row + piece_frames[j]; row < end; row++) {
            const u32x4 before = centred;
            phase += inc;
            centred = phase ^ splat4u(SIGN);
            const f32x4 cf = to_f(centred);
            f32x4 x = ramp * as_f(as_u(cf) & ramp_mask) + offset;
            if (PULSE) {
                const u32x4 high = (u32x4)((i32x4)centred < (i32x4)duty);
                x += as_f(high & rise);
                x += duty_edge * blep(centred - duty, inv_inc);
            }
            if (EDGE) x += wrap_edge * blep(phase, inv_inc);
            if (NOISE) {
                /* one step of the shift register on each lane whose clock wrapped (the phase went down) */
                const u32x4 wrapped = (u32x4)((i32x4)before > (i32x4)centred) | every_frame;
                const u32x4 s1 = lfsr >> 1, s6 = lfsr >> 6;
                const u32x4 tap = s1 ^ ((s1 ^ s6) & short_tap);
                const u32x4 stepped = s1 | (((lfsr ^ tap) & splat4u(1)) << 14);
                lfsr ^= (lfsr ^ stepped) & wrapped & noise_mask; /* only a noise lane's own notes move it */
                /* bit 0 set: +1, clear: -1 */
                x += as_f(((lfsr << 31) ^ splat4u(0xbf800000u)) & noise_mask);
            }
            y = lp_b * y + lp_a * x;
            f32x4 out = y;
            if (HIGHPASS) {
                hy = hp_b * hy + hp_a * y;
                /* a lane without a high-pass keeps its last one's state untouched, and ignores it */
                out = y - as_f(as_u(hy) & hp_on);
            }
            amp += amp_step;
            (*row)[half] = out * amp;
        }
    }
    storeu(l->phase + o, phase);
    storeu(l->lfsr + o, lfsr);
    storef(l->lp_y + o, y);
    storef(l->hp_y + o, hy);
    storef(l->amp + o, amp);
}

enum { NEED_EDGE = 1, NEED_PULSE = 2, NEED_NOISE = 4, NEED_HIGHPASS = 8 };

static void run_half_for(TuneLanes* l, int half, f32x4 (*voiced)[2], const BlockControl* c, const int* piece_frames,
                         int pieces, int need)
{
#define KV_HALF(n)                                                                                       \
    case n:                                                                                              \
        run_half<(n & 1) != 0, (n & 2) != 0, (n & 4) != 0, (n & 8) != 0>(l, half, voiced, c, piece_frames, \
                                                                         pieces);                         \
        break
    switch (need) {
        KV_HALF(0); KV_HALF(1); KV_HALF(2); KV_HALF(3); KV_HALF(4); KV_HALF(5); KV_HALF(6); KV_HALF(7);
        KV_HALF(8); KV_HALF(9); KV_HALF(10); KV_HALF(11); KV_HALF(12); KV_HALF(13); KV_HALF(14); KV_HALF(15);
    default: break;
    }
#undef KV_HALF
}

/* What the voices of a half need, from their instruments (a lane without one adds zeros in any variant). */
static int half_needs(const TunePlayer* p, int half)
{
    int need = 0;
    for (int k = 4 * half; k < 4 * half + 4; k++) {
        const TuneInstrument* in = p->voices[k].inst;
        if (!in) continue;
        if (in->wave == TUNE_WAVE_SQUARE) need |= NEED_EDGE | NEED_PULSE;
        else if (in->wave == TUNE_WAVE_SAW) need |= NEED_EDGE;
        else if (in->wave == TUNE_WAVE_NOISE) need |= NEED_NOISE;
        if (in->highpass_hz > 0) need |= NEED_HIGHPASS;
    }
    return need;
}

/* Rows a, b, c, d become columns. */
static inline void transpose4(f32x4* a, f32x4* b, f32x4* c, f32x4* d)
{
    const f32x4 ab_lo = KV_SHUFFLE4(*a, *b, 0, 4, 1, 5);
    const f32x4 ab_hi = KV_SHUFFLE4(*a, *b, 2, 6, 3, 7);
    const f32x4 cd_lo = KV_SHUFFLE4(*c, *d, 0, 4, 1, 5);
    const f32x4 cd_hi = KV_SHUFFLE4(*c, *d, 2, 6, 3, 7);
    *a = KV_SHUFFLE4(ab_lo, cd_lo, 0, 1, 4, 5);
    *b = KV_SHUFFLE4(ab_lo, cd_lo, 2, 3, 6, 7);
    *c = KV_SHUFFLE4(ab_hi, cd_hi, 0, 1, 4, 5);
    *d = KV_SHUFFLE4(ab_hi, cd_hi, 2, 3, 6, 7);
}

/* sends never exceeds LANES; the bound keeps the cases past it from reading columns that are never set */
static constexpr int at_most(int a, int b) { return a < b ? a : b; }

/* The echo sends of four frames from the columns of the first N lanes, in track order. */
template <int N>
static inline void echo_sends(const f32x4* col, const f32x4* sl, const f32x4* sr, f32x4* send_l, f32x4* send_r)
{
    f32x4 a = col[0] * sl[0], b = col[0] * sr[0];
    for (int k = 1; k < N; k++) {
        a += col[k] * sl[k];
        b += col[k] * sr[k];
    }
    *send_l = a;
    *send_r = b;
}

/* Samples rounded half away from zero to whole steps of full scale / 32767, saturated. */
static inline i32x4 pcm4(f32x4 x)
{
    f32x4 s = min4(max4(x * splat4f(32767.0f), splat4f(-32768.0f)), splat4f(32767.0f));
    s += as_f((as_u(s) & splat4u(SIGN)) | as_u(splat4f(0.5f)));
    return __builtin_convertvector(s, i32x4);
}

static inline i16x8 narrow(i32x4 a, i32x4 b)
{
#ifdef __SSE2__
    return (i16x8)_mm_packs_epi32((__m128i)a, (__m128i)b);
#else
    return (i16x8){(int16_t)a[0], (int16_t)a[1], (int16_t)a[2], (int16_t)a[3],
                   (int16_t)b[0], (int16_t)b[1], (int16_t)b[2], (int16_t)b[3]};
#endif
}

/* Renders frames frames (at most SPAN_FRAMES) of a tune of LANES tracks that all lie within one tick, cut into
 * pieces at the control blocks' starts: piece j has piece_frames[j] frames and the control c[j]. */
template <int LANES>
static void render_span(TunePlayer* p, int16_t* out, int frames, int channels, const BlockControl* c,
                        const int* piece_frames, int pieces)
{
    TuneLanes* l = &p->lanes;
    alignas(64) f32x4 voiced[SPAN_FRAMES + 3][2]; /* each voice's output, amplitude applied, lanes in track order */
    run_half_for(l, 0, voiced, c, piece_frames, pieces, half_needs(p, 0));
    if (LANES > 4) run_half_for(l, 1, voiced, c, piece_frames, pieces, half_needs(p, 1));
    const int groups = (frames + 3) / 4;
    for (int i = frames; i < groups * 4; i++) voiced[i][0] = voiced[i][1] = splat4f(0.0f);
    int sends = 0; /* the lanes up to the last one that feeds the echo */
    for (int k = 0; k < LANES; k++)
        if (l->send_l[k] != 0.0f || l->send_r[k] != 0.0f) sends = k + 1;

    f32x4 gl[TUNE_MAX_TRACKS], gr[TUNE_MAX_TRACKS], sl[TUNE_MAX_TRACKS], sr[TUNE_MAX_TRACKS];
    for (int k = 0; k < TUNE_MAX_TRACKS; k++) {
        gl[k] = splat4f(l->gain_l[k]);
        gr[k] = splat4f(l->gain_r[k]);
        sl[k] = splat4f(l->send_l[k]);
        sr[k] = splat4f(l->send_r[k]);
    }
    const f32x4 master = splat4f(p->tune->master);
    const float fb = p->tune->echo_feedback;
    const int delay = p->echo_frames;
    for (int g = 0; g < groups; g++) {
        const int n = frames - 4 * g < 4 ? frames - 4 * g : 4;
        /* four frames, one per lane: the voices' columns, then their sums in track order */
        f32x4 col[TUNE_MAX_TRACKS];
        for (int h = 0; h < (LANES + 3) / 4; h++) {
            col[4 * h] = voiced[4 * g][h];
            col[4 * h + 1] = voiced[4 * g + 1][h];
            col[4 * h + 2] = voiced[4 * g + 2][h];
            col[4 * h + 3] = voiced[4 * g + 3][h];
            transpose4(&col[4 * h], &col[4 * h + 1], &col[4 * h + 2], &col[4 * h + 3]);
        }
        /* only the lanes of the tune's tracks; the sends only while an instrument feeds the echo */
        f32x4 left = col[0] * gl[0], right = col[0] * gr[0], send_l = splat4f(0.0f), send_r = send_l;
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
            if (n == 4 && delay >= 4 && p->echo_pos + 4 <= TUNE_ECHO_FRAMES && rd + 4 <= TUNE_ECHO_FRAMES) {
                /* a delay of four frames or more: this group reads only what was written before it */
                const f32x4 el = loadf(p->echo_l + rd), er = loadf(p->echo_r + rd);
                /* the echo crosses over, so repeats alternate sides */
                const f32x4 nl = send_l + er * splat4f(fb), nr = send_r + el * splat4f(fb);
                /* a fading echo would otherwise sink into denormal floats */
                const u32x4 keep_l = (u32x4)(as_f(as_u(nl) & ~splat4u(SIGN)) >= splat4f(1e-18f));
                const u32x4 keep_r = (u32x4)(as_f(as_u(nr) & ~splat4u(SIGN)) >= splat4f(1e-18f));
                storef(p->echo_l + p->echo_pos, as_f(as_u(nl) & keep_l));
                storef(p->echo_r + p->echo_pos, as_f(as_u(nr) & keep_r));
                p->echo_pos += 4;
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
                    p->echo_l[p->echo_pos] = fabsf(nl) >= 1e-18f ? nl : 0.0f;
                    p->echo_r[p->echo_pos] = fabsf(nr) >= 1e-18f ? nr : 0.0f;
                    if (++p->echo_pos >= TUNE_ECHO_FRAMES) p->echo_pos = 0;
                    left[j] += el;
                    right[j] += er;
                }
            }
        }
        left *= master;
        right *= master;
        int16_t* dst = out + (size_t)4 * g * (size_t)channels;
        if (channels == 1) {
            const i16x8 s = narrow(pcm4((left + right) * splat4f(0.5f)), (i32x4){0, 0, 0, 0});
            if (n == 4) memcpy(dst, &s, sizeof(int16_t) * 4); /* a fixed size is one store */
            else memcpy(dst, &s, sizeof(int16_t) * (size_t)n);
        } else {
            const f32x4 lo = KV_SHUFFLE4(left, right, 0, 4, 1, 5);
            const f32x4 hi = KV_SHUFFLE4(left, right, 2, 6, 3, 7);
            const i16x8 s = narrow(pcm4(lo), pcm4(hi));
            if (n == 4) memcpy(dst, &s, sizeof s);
            else memcpy(dst, &s, sizeof(int16_t) * 2 * (size_t)n);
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
    const double block_s = (double)TUNE_BLOCK_FRAMES / p->rate;
    BlockControl control[SPAN_FRAMES / TUNE_BLOCK_FRAMES + 2];
    int piece_frames[SPAN_FRAMES / TUNE_BLOCK_FRAMES + 2];
    int done = 0;
    while (done < frames) {
        if (p->events_due) {
            if (!p->ended) run_tick_events(p);
            p->events_due = 0;
        }
        /* frames until the accumulator reaches the next tick, worked out once per tick */
        if (p->tick_frames == 0) p->tick_frames = (int)((threshold - p->tick_acc + step - 1) / step);
        int n = frames - done;
        if (n > p->tick_frames) n = p->tick_frames;
        if (n > SPAN_FRAMES) n = SPAN_FRAMES;
        /* the span's control blocks, all before its frames */
        int pieces = 0;
        for (int left = n; left > 0;) {
            if (p->block_left == 0) {
                control_block(p, &control[pieces], block_s);
                p->block_left = TUNE_BLOCK_FRAMES;
            } else {
                control_resume(p, &control[pieces]);
            }
            const int m = left < p->block_left ? left : p->block_left;
            piece_frames[pieces++] = m;
            p->block_left -= m;
            left -= m;
        }
        int16_t* at = out + (size_t)done * (size_t)channels;
        switch (p->tune->track_count) {
        case 1: render_span<1>(p, at, n, channels, control, piece_frames, pieces); break;
        case 2: render_span<2>(p, at, n, channels, control, piece_frames, pieces); break;
        case 3: render_span<3>(p, at, n, channels, control, piece_frames, pieces); break;
        case 4: render_span<4>(p, at, n, channels, control, piece_frames, pieces); break;
        case 5: render_span<5>(p, at, n, channels, control, piece_frames, pieces); break;
        case 6: render_span<6>(p, at, n, channels, control, piece_frames, pieces); break;
        case 7: render_span<7>(p, at, n, channels, control, piece_frames, pieces); break;
        default: render_span<8>(p, at, n, channels, control, piece_frames, pieces); break;
        }
        p->tick_frames -= n;
        done += n;
        p->tick_acc += (uint64_t)n * step;
        if (p->tick_frames == 0) {
            p->tick_acc -= threshold;
            if (!p->ended) next_tick(p);
            p->events_due = 1;
        }
    }
}
