/*
 * tunelib_render: turns a TuneData into 16-bit PCM, one voice per track.
 *
 * Owns the voice model: oscillators (square with duty and saw with polyBLEP edges, triangle, 15-bit LFSR noise),
 * ADSR envelopes, vibrato, pitch sweep, a one-pole low-pass and high-pass per voice, equal-power panning and one
 * stereo echo line that crosses over between the sides.
 *
 * Time is counted in ticks with an exact integer accumulator (a tick passes every rate * 60 / (bpm * 48)
 * frames), so a tune never drifts and the loop seam lands on the same frame every time. Envelopes, vibrato and
 * sweep change once per control block of TUNE_BLOCK_FRAMES frames, counted from the tune's start, with the
 * amplitude ramped across the block so nothing clicks. The oscillator phase runs on through note changes, and a
 * new note's attack starts from the level the voice already has: a retriggered voice never jumps.
 *
 * tunelib_render cuts the output into pieces that lie within one tick and one control block; each piece is
 * rendered voice by voice, frame by frame (wave, filters, amplitude, pan into the mix), then the echo, the
 * master volume and the rounding to 16 bits. All arithmetic is IEEE single precision (double for pitch and
 * time) in the order the source gives (the library is built without fused multiply-adds), so the same tune and
 * rate give the same bytes however the caller cuts its buffers.
 */
#include "tunelib.h"

#include <math.h>
#include <string.h>

static const double TWO_PI = 6.283185307179586;
/* One period of the oscillator phase, in phase units. */
static const double PHASE_ONE = 4294967296.0;
static const uint32_t HALF_PERIOD = 0x80000000u;
/* Shortest ramp of any envelope stage, seconds: a faster edge would click. */
static const double MIN_RAMP_S = 0.0015;
/* Noise clock steps per period of the note's pitch. */
static const double NOISE_STEPS_PER_PERIOD = 16.0;
/* A tone's phase moves at most this share of a period per frame: below half the rate, where the smoothed edges
 * still work. */
static const double MOST_TONE_PERIODS = 0.45;

static double key_hz(int key, double cents) { return 440.0 * pow(2.0, ((key - 69) + cents / 100.0) / 12.0); }

uint64_t tunelib_tick_frame(const TuneData* tune, int rate, uint32_t tick) {
    if (!tune || tune->bpm <= 0 || rate <= 0) return 0;
    uint64_t step = (uint64_t)tune->bpm * TUNE_TICKS_PER_QUARTER;
    uint64_t threshold = (uint64_t)rate * 60;
    return ((uint64_t)tick * threshold + step - 1) / step;
}

void tunelib_player_start(TunePlayer* player, const TuneData* tune, int rate) {
    if (!player) return;
    memset(player, 0, sizeof *player);
    if (rate < 8000) rate = 8000;
    if (rate > 192000) rate = 192000;
    player->tune = tune;
    player->rate = rate;
    player->events_due = 1;
    for (int i = 0; i < TUNE_MAX_TRACKS; i++) {
        TuneVoice* v = &player->voices[i];
        v->lfsr = 0x7fffu;
        v->lp_a = 1.0f;
        v->hp_b = 1.0f;
    }
    if (tune && tune->valid && tune->echo_s > 0) {
        int frames = (int)(tune->echo_s * rate);
        if (frames >= TUNE_ECHO_FRAMES) frames = TUNE_ECHO_FRAMES - 1;
        player->echo_frames = frames > 0 ? frames : 0;
    }
}

/* ---- Notes and ticks ---- */

/* Control blocks for an envelope stage of seconds, at least one and at least MIN_RAMP_S. */
static int blocks_for(double seconds, int rate) {
    double s = seconds < MIN_RAMP_S ? MIN_RAMP_S : seconds;
    int n = (int)(s * rate / TUNE_BLOCK_FRAMES + 0.5);
    return n < 1 ? 1 : n;
}

/* The phase step for the voice's pitch at its note time, vibrato and sweep included. */
static void voice_pitch(const TunePlayer* p, TuneVoice* v) {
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
    /* periods per frame; the noise's "period" is one step of its clock, at most one per frame */
    double periods;
    if (in->wave == TUNE_WAVE_NOISE) {
        periods = hz * NOISE_STEPS_PER_PERIOD / p->rate;
        if (periods > 1.0) periods = 1.0;
    } else {
        periods = hz / p->rate;
        if (periods > MOST_TONE_PERIODS) periods = MOST_TONE_PERIODS;
    }
    double units = periods * PHASE_ONE + 0.5;
    v->inc = units >= 4294967295.0 ? 0xffffffffu : (uint32_t)units;
    if (v->inc == 0) v->inc = 1;
    v->frames_per_unit = 1.0f / (float)v->inc;
}

static void voice_release(TuneVoice* v, int rate) {
    if (v->stage == 0 || v->stage == 3) return;
    v->stage = 3;
    v->level_step = -v->level / (float)blocks_for(v->inst->release_s, rate);
}

static void voice_note_on(TunePlayer* p, TuneVoice* v, const TuneNote* n) {
    const TuneData* t = p->tune;
    const TuneInstrument* in = &t->instruments[n->instrument < t->instrument_count ? n->instrument : 0];
    v->inst = in;
    v->base_hz = key_hz(n->key, in->detune_cents);
    v->note_time_s = 0;
    v->off_tick = n->tick + n->gate;
    v->note_gain = in->volume * (float)n->volume / 15.0f;

    double pan = in->pan + n->pan / 100.0;
    if (pan < -1) pan = -1;
    if (pan > 1) pan = 1;
    double angle = (pan + 1.0) * (TWO_PI / 8.0); /* 0 .. a quarter turn */
    float echo_share = in->echo_send > 0.0f ? in->echo_send : 0.0f;
    v->gain_l = (float)cos(angle);
    v->gain_r = (float)sin(angle);
    v->send_l = v->gain_l * echo_share;
    v->send_r = v->gain_r * echo_share;

    v->lp_a = in->lowpass_hz > 0 ? (float)(1.0 - exp(-TWO_PI * in->lowpass_hz / p->rate)) : 1.0f;
    v->lp_b = 1.0f - v->lp_a;
    v->hp_a = in->highpass_hz > 0 ? (float)(1.0 - exp(-TWO_PI * in->highpass_hz / p->rate)) : 0.0f;
    v->hp_b = 1.0f - v->hp_a;

    v->duty_phase = (uint32_t)(in->duty * PHASE_ONE + 0.5);
    v->dc = 2.0f * in->duty - 1.0f;
    if (v->lfsr == 0) v->lfsr = 0x7fffu;

    /* a voice that has fallen silent starts afresh; one still sounding goes on from its level */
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
    voice_pitch(p, v);
}

/* Starts the notes due at the player's tick, after letting up the keys whose gate has ended. */
static void run_tick_events(TunePlayer* p) {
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
static void next_tick(TunePlayer* p) {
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

/* ---- Control blocks ---- */

/* The envelope's level at the end of the block starting now, and the amplitude ramp towards it. */
static void voice_envelope(TuneVoice* v) {
    v->amp = v->amp_target; /* the ramp lands exactly where the last one was heading */
    switch (v->stage) {
    case 1:
        v->level += v->level_step;
        if (v->level >= 1.0f) {
            v->level = 1.0f;
            v->stage = 2;
        }
        break;
    case 2:
        v->level = v->inst->sustain + (v->level - v->inst->sustain) * v->decay_mul;
        /* a plucked note that has decayed below -100 dB is over; left alone its level would sink into denormal
           floats, which cost a hundred cycles per operation */
        if (v->inst->sustain == 0.0f && v->level < 1e-5f) {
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
    default: /* off */
        v->amp_target = 0;
        v->amp_step = 0;
        return;
    }
    v->amp_target = v->level * v->note_gain;
    v->amp_step = (v->amp_target - v->amp) / (float)TUNE_BLOCK_FRAMES;
}

/* At the start of each control block: the pitch of every sounding voice whose pitch moves, then the envelopes. */
static void control_block(TunePlayer* p) {
    const double block_s = (double)TUNE_BLOCK_FRAMES / p->rate;
    for (int i = 0; i < p->tune->track_count; i++) {
        TuneVoice* v = &p->voices[i];
        if (v->stage != 0 && (v->inst->vib_cents > 0 || v->inst->sweep_semitones != 0)) {
            voice_pitch(p, v);
            v->note_time_s += block_s;
        }
        voice_envelope(v);
    }
}

/* ---- Frames ---- */

/* The polyBLEP residual of a rising unit step: the difference between a step smoothed over one frame either side
 * of the edge and the hard step. since_edge is the phase distance from the edge (negative before it), turned into
 * frames t by frames_per_unit: (1 + t)^2 just before the edge, -(1 - t)^2 just after it, 0 from a frame away. */
static float poly_blep(int32_t since_edge, float frames_per_unit) {
    float t = (float)since_edge * frames_per_unit;
    if (t <= -1.0f || t >= 1.0f) return 0.0f;
    if (t < 0.0f) return (1.0f + t) * (1.0f + t);
    return -(1.0f - t) * (1.0f - t);
}

/* The voice's wave at its next frame, full scale 1: the phase moves on one step first. */
static float voice_wave(TuneVoice* v) {
    v->phase += v->inc;
    /* the phase as a signed distance from the half period: -2^31 at the period's start, 0 at its middle */
    const int32_t centred = (int32_t)(v->phase - HALF_PERIOD);
    switch (v->inst->wave) {
    case TUNE_WAVE_SQUARE: {
        /* high from the period's start to duty_phase: a rising edge at phase 0, a falling one at duty_phase;
           a narrow pulse is mostly low, so its mean is taken away */
        float s = v->phase < v->duty_phase ? 1.0f : -1.0f;
        s += poly_blep((int32_t)v->phase, v->frames_per_unit);
        s -= poly_blep((int32_t)(v->phase - v->duty_phase), v->frames_per_unit);
        return s - v->dc;
    }
    case TUNE_WAVE_SAW:
        /* rises through the period and falls by 2 at its start */
        return (float)centred * (1.0f / 2147483648.0f) - poly_blep((int32_t)v->phase, v->frames_per_unit);
    case TUNE_WAVE_TRIANGLE: return fabsf((float)centred) * (1.0f / 1073741824.0f) - 1.0f;
    default: {
        /* noise: the shift register steps each time its clock's phase wraps; 93 steps long for the short
           sequence (taps 0 and 6), 32767 for the long one (taps 0 and 1) */
        if (v->phase < v->inc) {
            const uint32_t bit = (v->lfsr ^ (v->lfsr >> (v->inst->noise_short ? 6 : 1))) & 1u;
            v->lfsr = (v->lfsr >> 1) | (bit << 14);
        }
        return v->lfsr & 1u ? 1.0f : -1.0f;
    }
    }
}

/* Adds frames frames of one voice to the mix and the echo sends: wave, low-pass, high-pass, amplitude, pan. */
static void voice_frames(TuneVoice* v, int frames, float* left, float* right, float* send_l, float* send_r) {
    float lp_y = v->lp_y, hp_y = v->hp_y, amp = v->amp;
    const int highpass = v->hp_a > 0.0f;
    for (int i = 0; i < frames; i++) {
        float y = voice_wave(v);
        lp_y = v->lp_b * lp_y + v->lp_a * y;
        y = lp_y;
        if (highpass) {
            hp_y = v->hp_b * hp_y + v->hp_a * y;
            y -= hp_y;
        }
        amp += v->amp_step;
        y *= amp;
        left[i] += y * v->gain_l;
        right[i] += y * v->gain_r;
        send_l[i] += y * v->send_l;
        send_r[i] += y * v->send_r;
    }
    v->lp_y = lp_y;
    v->hp_y = hp_y;
    v->amp = amp;
}

/* A sample rounded half away from zero to whole steps of full scale / 32767, clipped to 16 bits. */
static int16_t to_pcm(float x) {
    float s = x * 32767.0f;
    if (s >= 32767.0f) return 32767;
    if (s <= -32768.0f) return -32768;
    return (int16_t)(s < 0 ? s - 0.5f : s + 0.5f);
}

/* Renders frames frames (at most TUNE_BLOCK_FRAMES) that all lie within one tick and one control block. */
static void render_piece(TunePlayer* p, int16_t* out, int frames, int channels) {
    const TuneData* t = p->tune;
    float left[TUNE_BLOCK_FRAMES] = {0}, right[TUNE_BLOCK_FRAMES] = {0};
    float send_l[TUNE_BLOCK_FRAMES] = {0}, send_r[TUNE_BLOCK_FRAMES] = {0};
    for (int i = 0; i < t->track_count; i++) {
        TuneVoice* v = &p->voices[i];
        /* a voice silent for the whole piece stands still: its phase, noise and filters wait */
        if (!v->inst || (v->amp == 0.0f && v->amp_step == 0.0f)) continue;
        voice_frames(v, frames, left, right, send_l, send_r);
    }
    if (p->echo_frames > 0) {
        const float feedback = t->echo_feedback;
        for (int i = 0; i < frames; i++) {
            int rd = p->echo_pos - p->echo_frames;
            if (rd < 0) rd += TUNE_ECHO_FRAMES;
            const float el = p->echo_l[rd], er = p->echo_r[rd];
            /* the echo crosses over, so repeats alternate sides */
            const float nl = send_l[i] + er * feedback, nr = send_r[i] + el * feedback;
            /* a fading echo would otherwise sink into denormal floats */
            p->echo_l[p->echo_pos] = fabsf(nl) < 1e-18f ? 0.0f : nl;
            p->echo_r[p->echo_pos] = fabsf(nr) < 1e-18f ? 0.0f : nr;
            if (++p->echo_pos >= TUNE_ECHO_FRAMES) p->echo_pos = 0;
            left[i] += el;
            right[i] += er;
        }
    }
    for (int i = 0; i < frames; i++) {
        const float l = left[i] * t->master, r = right[i] * t->master;
        if (channels == 1) {
            out[i] = to_pcm((l + r) * 0.5f);
        } else {
            out[2 * i] = to_pcm(l);
            out[2 * i + 1] = to_pcm(r);
        }
    }
}

void tunelib_render(TunePlayer* player, int16_t* out, int frames, int channels) {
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
        /* frames until the accumulator reaches the next tick (at least 1, as tick_acc < threshold) */
        const uint64_t until = (threshold - p->tick_acc + step - 1) / step;
        int n = frames - done;
        if ((uint64_t)n > until) n = (int)until;
        if (n > p->block_left) n = p->block_left;
        render_piece(p, out + (size_t)done * (size_t)channels, n, channels);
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
