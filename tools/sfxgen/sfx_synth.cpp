// sfx_synth: the voice oscillator, the mix-down to 22050 Hz and the finishing steps (DC, fades, peak).
//
// Units inside: time in seconds, pitch in Hz, phase in cycles (0..1), internal rate SFX_RATE * SFX_OVERSAMPLE.
// The noise generator is our own xorshift, seeded from the recipe, so nothing here depends on the clock or the
// C library's rand().
#include "sfx_synth.h"

#include <cmath>
#include <cstdio>
#include <cstring>

static const double PI = 3.14159265358979323846;
static const double INTERNAL_RATE = (double)SFX_RATE * SFX_OVERSAMPLE;
static const int FIR_HALF = 16 * SFX_OVERSAMPLE;  // taps each side of the centre of the down-sampling filter
static const double FIR_CUTOFF = 9500.0;          // Hz; below the output Nyquist (11025 Hz) by the transition
static const double MAX_PITCH = 9000.0;           // Hz; slides stop climbing here
static const double STOP_FADE = 0.005;            // seconds of fade when a slide passes `freq_min`
static const double ARP_GLIDE = 0.0015;           // seconds, time constant of an arp jump: a jump, not a click
static const double DC_CORNER = 12.0;             // Hz, corner of the final DC blocker
static const double HEADROOM = 0.9995;            // keeps rounding from lifting the peak over the target

// Two-pole state-variable filter (trapezoidal form), stable for any cutoff below half the rate.
struct Svf {
    double ic1;
    double ic2;
};

// Runs one sample through `f`; returns the low-pass output and stores the high-pass one in `*high`.
static double svf_step(Svf* f, double in, double cutoff, double damping, double* high) {
    double g = std::tan(PI * cutoff / INTERNAL_RATE);
    double a1 = 1.0 / (1.0 + g * (g + damping));
    double a2 = g * a1;
    double a3 = g * a2;
    double v3 = in - f->ic2;
    double v1 = a1 * f->ic1 + a2 * v3;
    double v2 = f->ic2 + a2 * f->ic1 + a3 * v3;
    f->ic1 = 2.0 * v1 - f->ic1;
    f->ic2 = 2.0 * v2 - f->ic2;
    *high = in - damping * v1 - v2;
    return v2;
}

static double clamp(double v, double lo, double hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Residual of a unit step smoothed over one sample on each side (polyBLEP), for a discontinuity at phase 0.
static double poly_blep(double phase, double inc) {
    if (phase < inc) {
        double t = phase / inc;
        return t + t - t * t - 1.0;
    }
    if (phase > 1.0 - inc) {
        double t = (phase - 1.0) / inc;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

static uint32_t next_random(uint32_t* state) {
    uint32_t x = *state;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    *state = x;
    return x;
}

// A value in -1..1 from the noise generator.
static double random_unit(uint32_t* state) { return (double)(next_random(state) >> 8) / 8388607.5 - 1.0; }

// Envelope level at `t` seconds into the voice (may exceed 1 under punch).
static double envelope(const SfxVoice* v, double t) {
    if (t < v->attack) {
        double x = t / v->attack;
        return 1.0 - std::pow(1.0 - x, v->curve);
    }
    t -= v->attack;
    if (t < v->sustain) return 1.0 + 2.0 * v->punch * (1.0 - t / v->sustain);
    t -= v->sustain;
    if (v->decay <= 0.0 || t >= v->decay) return 0.0;
    return std::pow(1.0 - t / v->decay, v->curve);
}

// Adds one voice into `mix` (internal rate), starting at the voice's own start time.
static void render_voice(const SfxVoice* v, std::vector<double>* mix) {
    size_t first = (size_t)std::llround(v->start * INTERNAL_RATE);
    size_t length = (size_t)std::llround((v->attack + v->sustain + v->decay) * INTERNAL_RATE);
    const double dt = 1.0 / INTERNAL_RATE;

    double phase = 0.0;
    double freq = v->freq;
    double slide = v->slide;
    double duty = v->duty;
    int next_arp = 0;
    double arp_target = 1.0;  // pitch ratio the arps have reached
    double arp_now = 1.0;     // the ratio in use, gliding towards arp_target
    const double arp_step = 1.0 - std::exp(-dt / ARP_GLIDE);
    double period_time = 0.0;  // seconds since the start or the last repeat
    double vibrato_phase = 0.0;
    uint32_t noise_state = v->seed * 2654435761u + 0x9E3779B9u;
    if (noise_state == 0) noise_state = 0x6D2B79F5u;
    double noise_from = random_unit(&noise_state);
    double noise_to = random_unit(&noise_state);
    double noise_pos = 0.0;
    Svf low = {0.0, 0.0};
    Svf high = {0.0, 0.0};
    double damping = std::sqrt(2.0) * (1.0 - v->lpf_resonance) + 0.1 * v->lpf_resonance;
    double stop_gain = 1.0;
    bool stopping = false;

    std::vector<double> comb;
    size_t comb_pos = 0;
    if (v->phaser_delay > 0.0 || v->phaser_sweep != 0.0) comb.assign((size_t)(0.021 * INTERNAL_RATE) + 2, 0.0);

    for (size_t i = 0; i < length && first + i < mix->size(); i++) {
        double t = (double)i * dt;
        if (v->repeat > 0.0 && period_time >= v->repeat) {
            period_time -= v->repeat;
            freq = v->freq;
            slide = v->slide;
            duty = v->duty;
            next_arp = 0;
            arp_target = 1.0;
        }
        while (next_arp < v->arp_count && period_time >= v->arps[next_arp].time) {
            arp_target *= std::exp2(v->arps[next_arp].semitones / 12.0);
            next_arp++;
        }
        if (i == 0) arp_now = arp_target;  // an arp at time 0 is the starting pitch, not a glide
        arp_now += (arp_target - arp_now) * arp_step;

        double pitch = freq * arp_now;
        if (v->vibrato_depth > 0.0 && t >= v->vibrato_delay) {
            pitch *= std::exp2(v->vibrato_depth / 12.0 * std::sin(2.0 * PI * vibrato_phase));
            vibrato_phase += v->vibrato_speed * dt;
            vibrato_phase -= std::floor(vibrato_phase);
        }
        pitch = clamp(pitch, 1.0, MAX_PITCH);
        double inc = pitch * dt;

        double s = 0.0;
        switch (v->wave) {
        case SFX_WAVE_SQUARE: {
            s = phase < duty ? 1.0 : -1.0;
            s += poly_blep(phase, inc);
            double fall = phase - duty;
            if (fall < 0.0) fall += 1.0;
            s -= poly_blep(fall, inc);
            s -= 2.0 * duty - 1.0;  // keep the pulse centred whatever its duty
            break;
        }
        case SFX_WAVE_SAW: s = 2.0 * phase - 1.0 - poly_blep(phase, inc); break;
        case SFX_WAVE_SINE: s = std::sin(2.0 * PI * phase); break;
        case SFX_WAVE_TRIANGLE: s = 1.0 - 4.0 * std::fabs(phase - 0.5); break;
        default:  // SFX_WAVE_NOISE: 16 random points per period, so the pitch colours the noise
            noise_pos += inc * 16.0;
            while (noise_pos >= 1.0) {
                noise_pos -= 1.0;
                noise_from = noise_to;
                noise_to = random_unit(&noise_state);
            }
            s = noise_from + (noise_to - noise_from) * noise_pos;
            break;
        }
        phase += inc;
        phase -= std::floor(phase);

        slide += v->delta_slide * dt;
        freq = clamp(freq * std::exp2(slide * dt), 1.0, MAX_PITCH);
        duty = clamp(duty + v->duty_sweep * dt, 0.02, 0.98);
        period_time += dt;

        if (v->lpf > 0.0) {
            double cutoff = clamp(v->lpf * std::exp2(v->lpf_sweep * t), 20.0, 0.45 * INTERNAL_RATE);
            double unused = 0.0;
            s = svf_step(&low, s, cutoff, damping, &unused);
        }
        if (v->hpf > 0.0) {
            double cutoff = clamp(v->hpf * std::exp2(v->hpf_sweep * t), 20.0, 0.45 * INTERNAL_RATE);
            double high_out = 0.0;
            svf_step(&high, s, cutoff, std::sqrt(2.0), &high_out);
            s = high_out;
        }
        if (!comb.empty()) {
            double delay = clamp(v->phaser_delay + v->phaser_sweep * t, 0.05, 20.0) * 0.001 * INTERNAL_RATE;
            comb[comb_pos] = s;
            double back = (double)comb_pos - delay;
            while (back < 0.0) back += (double)comb.size();
            size_t b0 = (size_t)back;
            size_t b1 = (b0 + 1) % comb.size();
            double frac = back - (double)b0;
            s = 0.5 * (s + comb[b0 % comb.size()] * (1.0 - frac) + comb[b1] * frac);
            comb_pos = (comb_pos + 1) % comb.size();
        }

        if (!stopping && v->freq_min > 0.0 && freq * arp_now < v->freq_min) stopping = true;
        if (stopping) {
            stop_gain -= dt / STOP_FADE;
            if (stop_gain <= 0.0) break;
        }
        (*mix)[first + i] += s * envelope(v, t) * v->volume * stop_gain;
    }
}

// Root mean square of the loudest 50 ms of `samples` (output rate), in the samples' own unit.
static double loudest_rms(const double* samples, size_t count) {
    size_t window = SFX_RATE / 20;
    if (window > count) window = count;
    double loudest = 0.0, running = 0.0;
    for (size_t n = 0; n < count; n++) {
        running += samples[n] * samples[n];
        if (n >= window) running -= samples[n - window] * samples[n - window];
        if (n + 1 >= window && running > loudest) loudest = running;
    }
    return std::sqrt(loudest / (double)window);
}

// Peak limiter for a sound that is to be scaled by `gain`: brings every sample under `ceiling` with a gain that
// ramps over `ramp_s` seconds either side of each peak, so a loud transient is turned down, not squared off.
// The gain curve is the moving average of a moving minimum of the gain each sample needs, both 2W+1 samples
// wide: every average then only takes values at or below the need of its centre, so no sample passes the
// ceiling. Zero samples stay zero, so the edge fades hold.
static void limit_peaks(std::vector<double>* samples, double gain, double ceiling, double ramp_s) {
    std::vector<double>& x = *samples;
    const size_t n = x.size();
    const long w = (long)std::llround(ramp_s * SFX_RATE / 2.0);
    std::vector<double> need(n), low(n + 2 * (size_t)w);
    for (size_t i = 0; i < n; i++) {
        double a = std::fabs(x[i]) * gain;
        need[i] = a > ceiling ? ceiling / a : 1.0;
    }
    // low[k + w] is the least need within w of k, for k from -w to n - 1 + w (the part of the window inside)
    for (long k = -w; k < (long)n + w; k++) {
        double m = 1.0;
        for (long j = std::max(0L, k - w); j <= std::min((long)n - 1, k + w); j++) m = std::fmin(m, need[(size_t)j]);
        low[(size_t)(k + w)] = m;
    }
    for (long i = 0; i < (long)n; i++) {
        double sum = 0.0;
        for (long k = i - w; k <= i + w; k++) sum += low[(size_t)(k + w)];
        x[(size_t)i] *= sum / (double)(2 * w + 1);
    }
}

int render_recipe(const SfxRecipe* recipe, const char* file_name, std::vector<int16_t>* pcm, char* error,
                  size_t error_size) {
    size_t out_count = (size_t)std::ceil(recipe_duration(recipe) * SFX_RATE);
    if (out_count < 2) out_count = 2;
    std::vector<double> mix(out_count * SFX_OVERSAMPLE, 0.0);
    for (int i = 0; i < recipe->voice_count; i++) render_voice(&recipe->voices[i], &mix);

    // Blackman-windowed sinc, unity gain at DC, evaluated only at the kept samples.
    static double taps[2 * FIR_HALF + 1];
    double sum = 0.0;
    for (int k = -FIR_HALF; k <= FIR_HALF; k++) {
        double x = 2.0 * FIR_CUTOFF / INTERNAL_RATE * k;
        double sinc = k == 0 ? 1.0 : std::sin(PI * x) / (PI * x);
        double w = 0.42 + 0.5 * std::cos(PI * k / (FIR_HALF + 1)) + 0.08 * std::cos(2.0 * PI * k / (FIR_HALF + 1));
        taps[k + FIR_HALF] = sinc * w;
        sum += sinc * w;
    }
    std::vector<double> out(out_count, 0.0);
    const long mix_size = (long)mix.size();
    for (size_t n = 0; n < out_count; n++) {
        long centre = (long)(n * SFX_OVERSAMPLE);
        double acc = 0.0;
        for (int k = -FIR_HALF; k <= FIR_HALF; k++) {
            long j = centre + k;
            if (j >= 0 && j < mix_size) acc += mix[(size_t)j] * taps[k + FIR_HALF];
        }
        out[n] = acc / sum;
    }

    // DC blocker: off-centre pulses and one-sided slides would otherwise waste headroom and thump at the ends.
    double r = 1.0 - 2.0 * PI * DC_CORNER / SFX_RATE;
    double last_in = 0.0, last_out = 0.0;
    for (size_t n = 0; n < out_count; n++) {
        double y = out[n] - last_in + r * last_out;
        last_in = out[n];
        last_out = y;
        out[n] = y;
    }

    // Raised-cosine fades: the first and the last sample are exactly zero, so no sound starts or ends on a step.
    size_t fade_in = (size_t)std::llround(recipe->fade_in * SFX_RATE);
    size_t fade_out = (size_t)std::llround(recipe->fade_out * SFX_RATE);
    if (fade_in > out_count / 2) fade_in = out_count / 2;
    if (fade_out > out_count / 2) fade_out = out_count / 2;
    for (size_t n = 0; n < fade_in; n++) {
        double s = std::sin(0.5 * PI * (double)n / (double)fade_in);
        out[n] *= s * s;
    }
    for (size_t n = 0; n < fade_out; n++) {
        double s = std::sin(0.5 * PI * (double)n / (double)fade_out);
        out[out_count - 1 - n] *= s * s;
    }

    double top = 0.0;
    for (size_t n = 0; n < out_count; n++) top = std::fmax(top, std::fabs(out[n]));
    if (top < 1e-9) {
        std::snprintf(error, error_size, "%s:1: the recipe renders silence", file_name);
        return -1;
    }
    double ceiling = std::pow(10.0, recipe->peak / 20.0) * HEADROOM * 32768.0;
    double gain = ceiling / top;
    if (recipe->loudness != 0.0) {
        double loudest = loudest_rms(out.data(), out_count);
        gain = std::pow(10.0, recipe->loudness / 20.0) * 32768.0 / loudest;
        // the limiter may take up to 6 dB off the peaks; more would be heard as a squashed sound
        double allowed = recipe->limit > 0.0 ? 2.0 * ceiling : ceiling;
        if (top * gain > allowed) {
            std::snprintf(error, error_size,
                          "%s:%d: loudness %g dBFS would put the peak at %.2f dBFS, %s the %g dBFS ceiling", file_name,
                          recipe->loudness_line, recipe->loudness, 20.0 * std::log10(top * gain / 32768.0),
                          recipe->limit > 0.0 ? "more than 6 dB over" : "above", recipe->peak);
            return -1;
        }
        if (top * gain > ceiling) limit_peaks(&out, gain, ceiling, recipe->limit);
    }
    pcm->assign(out_count, 0);
    for (size_t n = 0; n < out_count; n++) {
        double v = std::round(out[n] * gain);
        (*pcm)[n] = (int16_t)clamp(v, -32767.0, 32767.0);
    }
    return 0;
}

static double to_db(double ratio) { return ratio > 0.0 ? 20.0 * std::log10(ratio) : -999.0; }

void measure_pcm(const int16_t* samples, size_t count, SfxLevels* out) {
    std::memset(out, 0, sizeof *out);
    out->duration = (double)count / SFX_RATE;
    int top = 0;
    double energy = 0.0;
    for (size_t n = 0; n < count; n++) {
        int a = samples[n] < 0 ? -samples[n] : samples[n];
        if (a > top) top = a;
        energy += (double)samples[n] * samples[n];
    }
    out->peak_dbfs = to_db(top / 32768.0);
    out->rms_dbfs = count ? to_db(std::sqrt(energy / (double)count) / 32768.0) : -999.0;

    size_t window = SFX_RATE / 20;  // 50 ms
    if (window > count) window = count;
    double loudest = 0.0, running = 0.0;
    for (size_t n = 0; n < count; n++) {
        running += (double)samples[n] * samples[n];
        if (n >= window) running -= (double)samples[n - window] * samples[n - window];
        if (n + 1 >= window && running > loudest) loudest = running;
    }
    out->loudest_dbfs = window ? to_db(std::sqrt(std::fmax(loudest, 0.0) / (double)window) / 32768.0) : -999.0;
}
