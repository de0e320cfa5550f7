// sfx_recipe: reads the recipe text into SfxRecipe records.
//
// The format is line based: `#` starts a comment, blank lines are skipped, `voice` opens a new layer and every other
// line is one key with one value (two for `arp`). Keys are checked against the tables below, numbers must be whole
// finite numbers inside their range, and the first fault stops the parse with "FILE:LINE: message".
#include "sfx_recipe.h"

#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// A plain number key of a voice: where it goes and what it may hold.
struct VoiceKey {
    const char* name;
    double SfxVoice::*field;
    double min;
    double max;
};

// Voice keys, in the order the format documents them. Ranges keep the synthesis stable and the sounds short.
static const VoiceKey voice_keys[] = {
    {"freq", &SfxVoice::freq, 20.0, 10000.0},
    {"freq_min", &SfxVoice::freq_min, 0.0, 10000.0},
    {"slide", &SfxVoice::slide, -20.0, 20.0},
    {"delta_slide", &SfxVoice::delta_slide, -200.0, 200.0},
    {"attack", &SfxVoice::attack, 0.0, 2.0},
    {"sustain", &SfxVoice::sustain, 0.0, 2.0},
    {"punch", &SfxVoice::punch, 0.0, 1.0},
    {"decay", &SfxVoice::decay, 0.0, 2.0},
    {"curve", &SfxVoice::curve, 0.25, 4.0},
    {"duty", &SfxVoice::duty, 0.02, 0.98},
    {"duty_sweep", &SfxVoice::duty_sweep, -10.0, 10.0},
    {"vibrato_depth", &SfxVoice::vibrato_depth, 0.0, 12.0},
    {"vibrato_speed", &SfxVoice::vibrato_speed, 0.0, 60.0},
    {"vibrato_delay", &SfxVoice::vibrato_delay, 0.0, 2.0},
    {"repeat", &SfxVoice::repeat, 0.0, 2.0},
    {"lpf", &SfxVoice::lpf, 20.0, 20000.0},
    {"lpf_sweep", &SfxVoice::lpf_sweep, -20.0, 20.0},
    {"lpf_resonance", &SfxVoice::lpf_resonance, 0.0, 0.95},
    {"hpf", &SfxVoice::hpf, 20.0, 10000.0},
    {"hpf_sweep", &SfxVoice::hpf_sweep, -20.0, 20.0},
    {"phaser_delay", &SfxVoice::phaser_delay, 0.0, 20.0},
    {"phaser_sweep", &SfxVoice::phaser_sweep, -50.0, 50.0},
    {"volume", &SfxVoice::volume, 0.0, 4.0},
    {"start", &SfxVoice::start, 0.0, 2.0},
};

// Keys of the whole sound.
struct SoundKey {
    const char* name;
    double SfxRecipe::*field;
    double min;
    double max;
};

static const SoundKey sound_keys[] = {
    {"peak", &SfxRecipe::peak, -40.0, -1.0},      {"loudness", &SfxRecipe::loudness, -40.0, -3.0},
    {"fade_in", &SfxRecipe::fade_in, 0.001, 0.1}, {"fade_out", &SfxRecipe::fade_out, 0.001, 0.2},
    {"tail", &SfxRecipe::tail, 0.0, 1.0},         {"limit", &SfxRecipe::limit, 0.0005, 0.02},
};

static const char* const wave_names[] = {"square", "saw", "sine", "triangle", "noise"};

static const int VOICE_KEY_COUNT = (int)(sizeof voice_keys / sizeof voice_keys[0]);
static const int SOUND_KEY_COUNT = (int)(sizeof sound_keys / sizeof sound_keys[0]);
static const int WAVE_COUNT = (int)(sizeof wave_names / sizeof wave_names[0]);
// Keys that are not in voice_keys but belong to a voice; they take the slots after it in `seen`.
enum { EXTRA_WAVE = 0, EXTRA_SEED = 1, EXTRA_COUNT = 2 };
static const double MAX_DURATION = 5.0;  // seconds; a sound effect longer than this is a mistake

void default_voice(SfxVoice* voice) {
    std::memset(voice, 0, sizeof *voice);
    voice->wave = SFX_WAVE_SQUARE;
    voice->freq = 440.0;
    voice->sustain = 0.1;
    voice->curve = 2.0;
    voice->duty = 0.5;
    voice->volume = 1.0;
    voice->seed = 1;
}

static void default_recipe(SfxRecipe* recipe) {
    std::memset(recipe, 0, sizeof *recipe);
    recipe->peak = -1.0;
    recipe->fade_in = 0.003;
    recipe->fade_out = 0.01;
}

// The parse position and the first error, shared by the helpers below for one parse.
struct ParseState {
    const char* file_name;
    int line;
    char* error;
    size_t error_size;
};

static int fail(ParseState* ps, const char* format, ...) {
    int used = std::snprintf(ps->error, ps->error_size, "%s:%d: ", ps->file_name, ps->line);
    if (used < 0) used = 0;
    if ((size_t)used < ps->error_size) {
        va_list args;
        va_start(args, format);
        std::vsnprintf(ps->error + used, ps->error_size - (size_t)used, format, args);
        va_end(args);
    }
    return -1;
}

// Reads one whole token as a finite double; anything left over ("1.5x", "1,5") is an error.
static int parse_number(ParseState* ps, const char* key, const char* token, double* out) {
    char* end = nullptr;
    errno = 0;
    double value = std::strtod(token, &end);
    if (end == token || *end != '\0' || errno == ERANGE || !std::isfinite(value))
        return fail(ps, "'%s' wants a number, not '%s'", key, token);
    *out = value;
    return 0;
}

static int parse_ranged(ParseState* ps, const char* key, const char* token, double min, double max, double* out) {
    double value = 0.0;
    if (parse_number(ps, key, token, &value) != 0) return -1;
    if (value < min || value > max) return fail(ps, "'%s' %s is out of range (%g to %g)", key, token, min, max);
    *out = value;
    return 0;
}

static int parse_seed(ParseState* ps, const char* token, uint32_t* out) {
    char* end = nullptr;
    errno = 0;
    if (token[0] == '-' || token[0] == '+') return fail(ps, "'seed' wants a whole number 0 to 4294967295");
    unsigned long long value = std::strtoull(token, &end, 10);
    if (end == token || *end != '\0') return fail(ps, "'seed' wants a whole number, not '%s'", token);
    if (errno == ERANGE || value > 0xFFFFFFFFull) return fail(ps, "'seed' %s is out of range (0 to 4294967295)", token);
    *out = (uint32_t)value;
    return 0;
}

// Splits `line` in place into at most `max_tokens` whitespace-separated tokens; returns the count, or max + 1
// when there are more.
static int split_tokens(char* line, char** tokens, int max_tokens) {
    int count = 0;
    char* p = line;
    for (;;) {
        while (*p == ' ' || *p == '\t' || *p == '\r') p++;
        if (*p == '\0') break;
        if (count == max_tokens) return max_tokens + 1;
        tokens[count++] = p;
        while (*p != '\0' && *p != ' ' && *p != '\t' && *p != '\r') p++;
        if (*p != '\0') *p++ = '\0';
    }
    return count;
}

// Every voice needs a length; reported at the line of the voice's own `voice` line (or its first key).
static int check_voice(ParseState* ps, const SfxVoice* v, int voice_line) {
    if (v->attack + v->sustain + v->decay <= 0.0) {
        ps->line = voice_line;
        return fail(ps, "voice has no length (attack + sustain + decay is 0)");
    }
    return 0;
}

int parse_recipe(const char* text, const char* file_name, SfxRecipe* out, char* error, size_t error_size) {
    ParseState ps = {file_name, 0, error, error_size};
    default_recipe(out);
    if (error_size > 0) error[0] = '\0';

    // Which keys the current voice and the sound have set, to catch a key written twice.
    bool voice_seen[VOICE_KEY_COUNT + EXTRA_COUNT];
    bool sound_seen[SOUND_KEY_COUNT];
    std::memset(voice_seen, 0, sizeof voice_seen);
    std::memset(sound_seen, 0, sizeof sound_seen);
    SfxVoice* voice = nullptr;
    int voice_line = 0;

    const char* p = text;
    while (*p != '\0') {
        ps.line++;
        const char* line_end = std::strchr(p, '\n');
        size_t length = line_end ? (size_t)(line_end - p) : std::strlen(p);
        std::string line(p, length);
        p += length;
        if (*p == '\n') p++;

        size_t hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        char* tokens[4];
        int count = split_tokens(&line[0], tokens, 3);
        if (count == 0) continue;
        if (count > 3) return fail(&ps, "too many values on one line");
        const char* key = tokens[0];

        if (std::strcmp(key, "voice") == 0) {
            if (count != 1) return fail(&ps, "'voice' takes no value");
            if (voice && check_voice(&ps, voice, voice_line) != 0) return -1;
            if (out->voice_count == SFX_MAX_VOICES) return fail(&ps, "more than %d voices", SFX_MAX_VOICES);
            voice = &out->voices[out->voice_count++];
            default_voice(voice);
            voice->seed = (uint32_t)out->voice_count;
            voice_line = ps.line;
            std::memset(voice_seen, 0, sizeof voice_seen);
            continue;
        }

        int sound_index = -1;
        for (int i = 0; i < SOUND_KEY_COUNT; i++)
            if (std::strcmp(key, sound_keys[i].name) == 0) sound_index = i;
        if (sound_index >= 0) {
            const SoundKey* k = &sound_keys[sound_index];
            if (count != 2) return fail(&ps, "'%s' takes one value", key);
            if (sound_seen[sound_index]) return fail(&ps, "'%s' is given twice", key);
            sound_seen[sound_index] = true;
            if (parse_ranged(&ps, key, tokens[1], k->min, k->max, &(out->*(k->field))) != 0) return -1;
            if (k->field == &SfxRecipe::loudness) out->loudness_line = ps.line;
            continue;
        }

        int voice_index = -1;
        for (int i = 0; i < VOICE_KEY_COUNT; i++)
            if (std::strcmp(key, voice_keys[i].name) == 0) voice_index = i;
        bool is_arp = std::strcmp(key, "arp") == 0;
        if (std::strcmp(key, "wave") == 0) voice_index = VOICE_KEY_COUNT + EXTRA_WAVE;
        if (std::strcmp(key, "seed") == 0) voice_index = VOICE_KEY_COUNT + EXTRA_SEED;
        if (voice_index < 0 && !is_arp) return fail(&ps, "unknown key '%s'", key);

        // Keys before the first `voice` line open the first voice, so a one-layer recipe needs no `voice` line.
        if (!voice) {
            voice = &out->voices[out->voice_count++];
            default_voice(voice);
            voice_line = ps.line;
        }

        if (is_arp) {
            if (count != 3) return fail(&ps, "'arp' takes two values: semitones and seconds");
            if (voice->arp_count == SFX_MAX_ARPS)
                return fail(&ps, "more than %d 'arp' lines in one voice", SFX_MAX_ARPS);
            SfxArp* arp = &voice->arps[voice->arp_count];
            if (parse_ranged(&ps, "arp", tokens[1], -48.0, 48.0, &arp->semitones) != 0) return -1;
            if (parse_ranged(&ps, "arp", tokens[2], 0.0, 2.0, &arp->time) != 0) return -1;
            if (voice->arp_count > 0 && arp->time < voice->arps[voice->arp_count - 1].time)
                return fail(&ps, "'arp' times must not go backwards");
            voice->arp_count++;
            continue;
        }

        if (count != 2) return fail(&ps, "'%s' takes one value", key);
        if (voice_seen[voice_index]) return fail(&ps, "'%s' is given twice in one voice", key);
        voice_seen[voice_index] = true;

        if (voice_index == VOICE_KEY_COUNT + EXTRA_WAVE) {
            int wave = -1;
            for (int i = 0; i < WAVE_COUNT; i++)
                if (std::strcmp(tokens[1], wave_names[i]) == 0) wave = i;
            if (wave < 0) return fail(&ps, "unknown wave '%s' (square, saw, sine, triangle or noise)", tokens[1]);
            voice->wave = wave;
        } else if (voice_index == VOICE_KEY_COUNT + EXTRA_SEED) {
            if (parse_seed(&ps, tokens[1], &voice->seed) != 0) return -1;
        } else {
            const VoiceKey* k = &voice_keys[voice_index];
            if (parse_ranged(&ps, key, tokens[1], k->min, k->max, &(voice->*(k->field))) != 0) return -1;
        }
    }

    if (out->voice_count == 0) {
        ps.line = ps.line > 0 ? ps.line : 1;
        return fail(&ps, "recipe has no voice");
    }
    if (check_voice(&ps, voice, voice_line) != 0) return -1;
    if (recipe_duration(out) > MAX_DURATION) {
        ps.line = 1;
        return fail(&ps, "sound lasts %.2f s, longer than %.0f s", recipe_duration(out), MAX_DURATION);
    }
    return 0;
}

int read_recipe_file(const char* path, SfxRecipe* out, char* error, size_t error_size) {
    FILE* f = std::fopen(path, "rb");
    if (!f) {
        std::snprintf(error, error_size, "%s: cannot open: %s", path, std::strerror(errno));
        return -1;
    }
    std::string text;
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, got);
    bool bad = std::ferror(f) != 0;
    std::fclose(f);
    if (bad) {
        std::snprintf(error, error_size, "%s: read error", path);
        return -1;
    }
    if (text.find('\0') != std::string::npos) {
        std::snprintf(error, error_size, "%s: not a text file (holds a NUL byte)", path);
        return -1;
    }
    return parse_recipe(text.c_str(), path, out, error, error_size);
}

double recipe_duration(const SfxRecipe* recipe) {
    double end = 0.0;
    for (int i = 0; i < recipe->voice_count; i++) {
        const SfxVoice* v = &recipe->voices[i];
        double voice_end = v->start + v->attack + v->sustain + v->decay;
        if (voice_end > end) end = voice_end;
    }
    return end + recipe->tail;
}
