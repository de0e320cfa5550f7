/*
 * tunelib_parse: reads the tune text format (docs/tune-format.md) into a TuneData record.
 *
 * Owns nothing but the parse itself: the header directives (title, tempo, volume, echo, env, inst), then the
 * track bodies in the MML-like note language. Repeats are expanded while reading, so the record holds plain
 * note lists. Every buffer is bounded, numbers are limited to seven digits, and the total work of repeat
 * expansion is capped, so no input can overflow, hang or crash the parser.
 */
#include "tunelib.h"

#include <stdio.h>
#include <string.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

/* Characters read in total, repeats included; beyond this the file is refused instead of hanging. */
static const long PARSE_WORK_LIMIT = 20000000;
static const int REPEAT_DEPTH = 8;
// Note lengths are fractions of a whole note: "4" becomes WHOLE_TICKS / 4, which is
// TUNE_TICKS_PER_QUARTER again.
static const int WHOLE_TICKS = TUNE_TICKS_PER_QUARTER * 4;

// A named envelope exists during the parse alone. An inst line copies its four values, so the
// finished tune holds no reference to it.
typedef struct TuneEnvelopeDef {
    char name[TUNE_NAME_CHARS];
    float attack_s, decay_s, sustain, release_s;
} TuneEnvelopeDef;

// State of one parse. text is borrowed and is read by length, not up to a terminator, so every
// look ahead must be checked against length. pos and line belong together: whoever moves pos over
// a newline, or jumps with it, has to set line too, or later errors name the wrong line.
typedef struct ParseState {
    const char* text;
    size_t length;
    size_t pos;
    int line;
    // Grows with each character read or scanned and is not reset between tracks, so
    // PARSE_WORK_LIMIT applies to the whole file.
    long work;
    TuneData* tune;
    TuneError* error;
    int envelope_count;
    TuneEnvelopeDef envelopes[TUNE_MAX_ENVELOPES];
} ParseState;

static int fail(ParseState* ps, int line, const char* message) {
    if (ps->error) {
        ps->error->line = line;
        // The message goes through "%s" because it can contain a character taken from the tune,
        // and that may be a '%'. Text that is too long is cut to the buffer.
        snprintf(ps->error->message, sizeof ps->error->message, "%s", message);
    }
    return -1;
}

// Newline is left out on purpose of this set: the callers treat it as the end of a line and count
// it.
static int is_space(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }
static int is_digit(int c) { return c >= '0' && c <= '9'; }
static int is_name_char(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || is_digit(c) || c == '_'; }

/* ---- Header lines ---- */

/* A header line split into words; values are bounded copies. */
enum { LINE_CHARS = 512, MAX_WORDS = 24, WORD_CHARS = 64 };

// Each word is a terminated copy, so the header code can use strcmp and strchr although the tune
// text itself is handled by length.
typedef struct LineWords {
    int count;
    char word[MAX_WORDS][WORD_CHARS];
} LineWords;

/* Splits [begin, end) into words at blanks; a '#' starts a comment. Returns -1 if a word or the count is too big. */
static int split_words(const char* begin, const char* end, LineWords* out) {
    out->count = 0;
    const char* p = begin;
    while (p < end) {
        while (p < end && is_space((unsigned char)*p)) p++;
        if (p >= end || *p == '#') break;
        if (out->count >= MAX_WORDS) return -1;
        int n = 0;
        // A '#' ends a word even without a blank before it: "a=5#x" yields the word "a=5", and the
        // outer loop then stops at the '#'.
        while (p < end && !is_space((unsigned char)*p) && *p != '#') {
            // Leaves room for the terminator, so a word holds at most WORD_CHARS - 1 characters; a
            // longer one is an error and is not cut.
            if (n >= WORD_CHARS - 1) return -1;
            out->word[out->count][n++] = *p++;
        }
        out->word[out->count][n] = 0;
        out->count++;
    }
    return 0;
}

/* Reads a decimal number with optional sign and fraction ("-12", "5.5"); at most 7 digits before the point. */
static int parse_real(const char* s, double* out) {
    int neg = 0;
    if (*s == '-' || *s == '+') {
        neg = (*s == '-');
        s++;
    }
    if (!is_digit((unsigned char)*s)) return -1;
    double v = 0;
    int digits = 0;
    while (is_digit((unsigned char)*s)) {
        if (++digits > 7) return -1;
        v = v * 10 + (*s++ - '0');
    }
    if (*s == '.') {
        s++;
        double scale = 0.1;
        int frac = 0;
        while (is_digit((unsigned char)*s)) {
            // Up to six digits may follow the point; a seventh is an error and is not rounded
            // away.
            if (++frac > 6) return -1;
            v += (*s++ - '0') * scale;
            scale *= 0.1;
        }
    }
    if (*s) return -1;
    *out = neg ? -v : v;
    return 0;
}

/* Reads up to max_values comma-separated reals; returns the count or -1. */
static int parse_list(const char* s, double* values, int max_values) {
    char part[WORD_CHARS];
    int count = 0;
    while (*s) {
        int n = 0;
        while (*s && *s != ',') {
            if (n >= WORD_CHARS - 1) return -1;
            part[n++] = *s++;
        }
        part[n] = 0;
        // The count is tested first, so a surplus value is refused before anything is written past
        // the end of values.
        if (count >= max_values || parse_real(part, &values[count]) != 0) return -1;
        count++;
        if (*s == ',') {
            s++;
            // A comma at the end would otherwise finish the loop unnoticed and make "20," look
            // like one good value.
            if (!*s) return -1;
        }
    }
    return count;
}

// Refuses empty names, names that do not fit with their terminator, and characters outside
// letters, digits and '_'. The '@' command in a track reads exactly this character set, so an
// accepted name can be referred to there.
static int copy_name(char* dest, const char* src) {
    size_t n = strlen(src);
    if (n == 0 || n >= TUNE_NAME_CHARS) return -1;
    for (size_t i = 0; i < n; i++)
        if (!is_name_char((unsigned char)src[i])) return -1;
    memcpy(dest, src, n + 1);
    return 0;
}

static int in_range(double v, double lo, double hi) { return v >= lo && v <= hi; }

/* Envelope keys shared by env and inst lines: a, d, s, r in milliseconds and percent. Returns 1 if the key was
 * one of them, 0 if not, -1 if its value is bad. */
static int envelope_key(const char* key, double v, float* a, float* d, float* s, float* r) {
    if (!strcmp(key, "a")) {
        if (!in_range(v, 0, 10000)) return -1;
        *a = (float)(v / 1000);
        return 1;
    }
    if (!strcmp(key, "d")) {
        if (!in_range(v, 0, 10000)) return -1;
        *d = (float)(v / 1000);
        return 1;
    }
    if (!strcmp(key, "s")) {
        if (!in_range(v, 0, 100)) return -1;
        *s = (float)(v / 100);
        return 1;
    }
    if (!strcmp(key, "r")) {
        if (!in_range(v, 0, 10000)) return -1;
        *r = (float)(v / 1000);
        return 1;
    }
    return 0;
}

// Splits at the first '=': "lp=800" gives key "lp" and value "800". The key is copied, so its
// buffer must hold WORD_CHARS, while *value points into word and lives as long as that does. A
// missing key or value is an error.
static int split_key(const char* word, char* key, const char** value) {
    const char* eq = strchr(word, '=');
    if (!eq || eq == word || !eq[1]) return -1;
    size_t n = (size_t)(eq - word);
    if (n >= WORD_CHARS) return -1;
    memcpy(key, word, n);
    key[n] = 0;
    *value = eq + 1;
    return 0;
}

// Fills the next free slot and counts it once the whole line is accepted. Until then the slot lies
// outside envelope_count, so the search for a duplicate name does not meet the new entry itself.
static int parse_env_line(ParseState* ps, const LineWords* w, int line) {
    if (w->count < 2) return fail(ps, line, "env needs a name");
    if (ps->envelope_count >= TUNE_MAX_ENVELOPES) return fail(ps, line, "too many envelopes");
    TuneEnvelopeDef* e = &ps->envelopes[ps->envelope_count];
    if (copy_name(e->name, w->word[1]) != 0) return fail(ps, line, "bad envelope name");
    for (int i = 0; i < ps->envelope_count; i++)
        if (!strcmp(ps->envelopes[i].name, e->name)) return fail(ps, line, "envelope defined twice");
    // The same defaults as in parse_inst_line, so an env line without keys describes the envelope
    // an instrument has anyway.
    e->attack_s = 0.002f;
    e->decay_s = 0.1f;
    e->sustain = 1.0f;
    e->release_s = 0.05f;
    for (int i = 2; i < w->count; i++) {
        char key[WORD_CHARS];
        const char* value;
        double v;
        if (split_key(w->word[i], key, &value) != 0 || parse_real(value, &v) != 0)
            return fail(ps, line, "expected key=number");
        int k = envelope_key(key, v, &e->attack_s, &e->decay_s, &e->sustain, &e->release_s);
        if (k == 0) return fail(ps, line, "unknown envelope key (a, d, s, r)");
        if (k < 0) return fail(ps, line, "envelope value out of range");
    }
    ps->envelope_count++;
    return 0;
}

// Builds the instrument in the slot behind the last counted one and raises instrument_count at the
// very end. Keys are applied from left to right, so a later key replaces what an earlier one set.
static int parse_inst_line(ParseState* ps, const LineWords* w, int line) {
    TuneData* t = ps->tune;
    if (w->count < 3) return fail(ps, line, "inst needs a name and a wave");
    if (t->instrument_count >= TUNE_MAX_INSTRUMENTS) return fail(ps, line, "too many instruments");
    TuneInstrument* in = &t->instruments[t->instrument_count];
    // Clears whatever an earlier tune left in this slot. Pan, detune, filters, echo send, vibrato,
    // sweep and noise_short have no other default than this zero.
    memset(in, 0, sizeof *in);
    if (copy_name(in->name, w->word[1]) != 0) return fail(ps, line, "bad instrument name");
    for (int i = 0; i < t->instrument_count; i++)
        if (!strcmp(t->instruments[i].name, in->name)) return fail(ps, line, "instrument defined twice");
    const char* wave = w->word[2];
    if (!strcmp(wave, "square"))
        in->wave = TUNE_WAVE_SQUARE;
    else if (!strcmp(wave, "triangle"))
        in->wave = TUNE_WAVE_TRIANGLE;
    else if (!strcmp(wave, "saw"))
        in->wave = TUNE_WAVE_SAW;
    else if (!strcmp(wave, "noise"))
        in->wave = TUNE_WAVE_NOISE;
    else
        return fail(ps, line, "unknown wave (square, triangle, saw, noise)");
    in->duty = 0.5f;
    in->attack_s = 0.002f;
    in->decay_s = 0.1f;
    in->sustain = 1.0f;
    in->release_s = 0.05f;
    in->volume = 1.0f;
    for (int i = 3; i < w->count; i++) {
        char key[WORD_CHARS];
        const char* value;
        double v[3] = {0, 0, 0};
        if (split_key(w->word[i], key, &value) != 0) return fail(ps, line, "expected key=value");
        // Copies all four envelope values, so the order on the line matters: "env=x a=50" keeps
        // the attack of 50 ms, while "a=50 env=x" replaces it with the attack of x. The envelope
        // must be defined on an earlier line.
        if (!strcmp(key, "env")) {
            int found = -1;
            for (int e = 0; e < ps->envelope_count; e++)
                if (!strcmp(ps->envelopes[e].name, value)) found = e;
            if (found < 0) return fail(ps, line, "unknown envelope");
            in->attack_s = ps->envelopes[found].attack_s;
            in->decay_s = ps->envelopes[found].decay_s;
            in->sustain = ps->envelopes[found].sustain;
            in->release_s = ps->envelopes[found].release_s;
            continue;
        }
        // env and noise take words as values and are therefore handled before parse_list, which
        // would refuse them as bad numbers.
        if (!strcmp(key, "noise")) {
            if (!strcmp(value, "short"))
                in->noise_short = 1;
            else if (!strcmp(value, "long"))
                in->noise_short = 0;
            else
                return fail(ps, line, "noise is long or short");
            continue;
        }
        int n = parse_list(value, v, 3);
        if (n < 1) return fail(ps, line, "bad number");
        int k = envelope_key(key, v[0], &in->attack_s, &in->decay_s, &in->sustain, &in->release_s);
        if (k < 0) return fail(ps, line, "envelope value out of range");
        if (k > 0) continue;
        // The keys below store first and are checked together after the chain. A refused value
        // does reach the slot, but the slot is then not counted and the whole parse fails.
        int ok = 1;
        if (!strcmp(key, "duty")) {
            ok = in_range(v[0], 5, 95);
            in->duty = (float)(v[0] / 100);
        } else if (!strcmp(key, "vol")) {
            ok = in_range(v[0], 0, 100);
            in->volume = (float)(v[0] / 100);
        } else if (!strcmp(key, "pan")) {
            ok = in_range(v[0], -100, 100);
            in->pan = (float)(v[0] / 100);
        } else if (!strcmp(key, "detune")) {
            ok = in_range(v[0], -1200, 1200);
            in->detune_cents = (float)v[0];
        } else if (!strcmp(key, "lp")) {
            ok = in_range(v[0], 0, 20000);
            in->lowpass_hz = (float)v[0];
        } else if (!strcmp(key, "hp")) {
            ok = in_range(v[0], 0, 20000);
            in->highpass_hz = (float)v[0];
        } else if (!strcmp(key, "echo")) {
            ok = in_range(v[0], 0, 100);
            in->echo_send = (float)(v[0] / 100);
        } else if (!strcmp(key, "vib")) {
            // Cents, rate in Hz and delay in milliseconds. Values left out stay 0 from the
            // initialiser of v, so "vib=20,5" means 20 cents at 5 Hz without delay.
            ok = in_range(v[0], 0, 1200) && in_range(v[1], 0, 50) && in_range(v[2], 0, 10000);
            in->vib_cents = (float)v[0];
            in->vib_hz = (float)v[1];
            in->vib_delay_s = (float)(v[2] / 1000);
        } else if (!strcmp(key, "sweep")) {
            // Both values are required, and the time is at least 1 ms, so sweep_s is above zero
            // whenever a sweep was given. "sweep=-12,100" stores -12 semitones over 0.1 s.
            ok = n == 2 && in_range(v[0], -96, 96) && in_range(v[1], 1, 10000);
            in->sweep_semitones = (float)v[0];
            in->sweep_s = (float)(v[1] / 1000);
        } else
            return fail(ps, line, "unknown instrument key");
        if (!ok) return fail(ps, line, "instrument value out of range");
        if (n > 1 && strcmp(key, "vib") && strcmp(key, "sweep")) return fail(ps, line, "one value expected");
    }
    t->instrument_count++;
    return 0;
}

// Needs at least one word, which the caller ensures. Directives take effect in file order, so a
// second tempo, volume or echo line replaces the first, and an env line must come before the inst
// lines that name it.
static int parse_header_line(ParseState* ps, const LineWords* w, int line) {
    TuneData* t = ps->tune;
    const char* k = w->word[0];
    double v = 0;
    if (!strcmp(k, "env")) return parse_env_line(ps, w, line);
    if (!strcmp(k, "inst")) return parse_inst_line(ps, w, line);
    if (!strcmp(k, "title")) return 0; /* the title's words are taken from the raw line by the caller */
    if (!strcmp(k, "tempo")) {
        // The range test comes before the cast, so v fits an int when it is compared with its
        // whole part: 120 passes, 120.5 does not.
        if (w->count != 2 || parse_real(w->word[1], &v) != 0 || !in_range(v, 30, 300) || v != (int)v)
            return fail(ps, line, "tempo takes a whole number of beats per minute, 30 to 300");
        t->bpm = (int)v;
        return 0;
    }
    if (!strcmp(k, "volume")) {
        if (w->count != 2 || parse_real(w->word[1], &v) != 0 || !in_range(v, 0, 100))
            return fail(ps, line, "volume takes 0 to 100");
        t->master = (float)(v / 100);
        return 0;
    }
    // Delay and feedback are both required and are stored together after both have passed; they
    // become seconds and a fraction, so "echo 250 40" gives 0.25 and 0.4.
    if (!strcmp(k, "echo")) {
        double fb = 0;
        if (w->count != 3 || parse_real(w->word[1], &v) != 0 || parse_real(w->word[2], &fb) != 0 ||
            !in_range(v, 0, 300) || !in_range(fb, 0, 90))
            return fail(ps, line, "echo takes a delay of 0 to 300 ms and a feedback of 0 to 90 percent");
        t->echo_s = (float)(v / 1000);
        t->echo_feedback = (float)(fb / 100);
        return 0;
    }
    return fail(ps, line, "unknown directive");
}

/* ---- Track bodies ---- */

typedef struct RepeatFrame {
    size_t body; /* first character inside the bracket */
    int body_line;
    size_t after; /* first character after "]N" */
    int after_line;
    int count;
    // Raised at ']'. The last pass is count - 1, which is what ':' compares with.
    int iteration; /* 0-based */
} RepeatFrame;

// Settings of the track being read. Commands change them for the events that follow, and a repeat
// does not restore them: "[c>]2" ends two octaves higher than it began. Nothing here carries over
// to the next track.
typedef struct TrackState {
    TuneTrack* track;
    uint32_t cursor;      /* tick of the next event */
    int octave;           /* 0 .. 8 */
    int transpose;        /* semitones */
    uint32_t default_len; /* ticks */
    int volume;           /* 0 .. 15 */
    int quantize;         /* gate in eighths of the length, 1 .. 8 */
    int instrument;
    int pan;          /* -100 .. 100 */
    int last_is_note; /* the last event was a note that a tie may extend */
    // Gate setting the last note was made with. A tie uses it in place of quantize, which a q
    // command may have changed since.
    int last_quantize;
    int loop_line;
    int64_t loop_tick; /* -1 when the track has no loop point */
    int depth;
    RepeatFrame repeats[REPEAT_DEPTH];
} TrackState;

/* Reads an unsigned number of at most 7 digits at ps->pos. Returns 1 if found, 0 if there are no digits, -1 if
 * it is too long. */
static int read_uint(ParseState* ps, long* out) {
    long v = 0;
    int digits = 0;
    while (ps->pos < ps->length && is_digit((unsigned char)ps->text[ps->pos])) {
        if (++digits > 7) return -1;
        v = v * 10 + (ps->text[ps->pos++] - '0');
    }
    *out = v;
    return digits > 0;
}

// A sign without digits returns 0 with the sign already consumed. The p and k commands treat that
// as an error, so pos need not be put back.
static int read_int(ParseState* ps, long* out) {
    int neg = 0;
    if (ps->pos < ps->length && (ps->text[ps->pos] == '-' || ps->text[ps->pos] == '+')) {
        neg = ps->text[ps->pos] == '-';
        ps->pos++;
    }
    int r = read_uint(ps, out);
    if (r > 0 && neg) *out = -*out;
    return r;
}

/* Reads an optional length ("8", "4.", "16..") at ps->pos; with no digits the default length is used, still
 * with any dots. Returns ticks, or -1 if the length does not divide a whole note. */
static long read_length(ParseState* ps, uint32_t default_len) {
    long div = 0;
    int r = read_uint(ps, &div);
    if (r < 0) return -1;
    long ticks;
    // A missing number is not an error here. "c." therefore means the default length and a half.
    if (r == 0)
        ticks = (long)default_len;
    else {
        // Only divisors of a whole note give an exact number of ticks; refusing the others keeps
        // tracks from drifting apart through rounding. The test for div < 1 comes first and so
        // prevents a division by zero.
        if (div < 1 || div > WHOLE_TICKS || WHOLE_TICKS % div != 0) return -1;
        ticks = WHOLE_TICKS / div;
    }
    // Each dot adds half of what was added before. On a quarter of T ticks, "4." is T + T/2 and
    // "4.." is T + T/2 + T/4. An amount that cannot be halved evenly is refused.
    long add = ticks;
    while (ps->pos < ps->length && ps->text[ps->pos] == '.') {
        ps->pos++;
        if (add % 2 != 0) return -1;
        add /= 2;
        ticks += add;
    }
    return ticks;
}

/* Finds the "]N" that closes the bracket whose body starts at from, skipping comments and nested brackets.
 * Sets *close_at to the ']' and *close_line; returns 0, or -1 if the bracket is never closed within the track. */
static int find_close(ParseState* ps, size_t from, int line, size_t* close_at, int* close_line) {
    int nest = 0;
    size_t p = from;
    while (p < ps->length) {
        ps->work++; /* the scan is repeated with every pass of an outer repeat, so it counts as work */
        char c = ps->text[p];
        if (c == '#') {
            while (p < ps->length && ps->text[p] != '\n') {
                p++;
                ps->work++;
            }
            // The newline after the comment is left for the next round, where it is counted and
            // the following line is checked for a track.
            continue;
        }
        if (c == '\n') {
            line++;
            /* a track line ends the body: brackets do not cross tracks */
            size_t q = p + 1;
            while (q < ps->length && is_space((unsigned char)ps->text[q])) q++;
            if (ps->length - q >= 5 && !strncmp(ps->text + q, "track", 5)) return -1;
        } else if (c == '[')
            nest++;
        else if (c == ']') {
            if (nest == 0) {
                *close_at = p;
                *close_line = line;
                return 0;
            }
            nest--;
        }
        p++;
    }
    return -1;
}

// Appends a note at the cursor but does not move it; the caller calls advance next. As the cursor
// does not go backwards, the notes of a track are stored in order of their ticks, which the search
// for loop_note relies on.
static int add_note(ParseState* ps, TrackState* ts, int key, long ticks, int line) {
    TuneTrack* tr = ts->track;
    if (key < 0 || key > 127) return fail(ps, line, "note out of range");
    if (tr->note_count >= TUNE_MAX_NOTES) return fail(ps, line, "too many notes in one track");
    TuneNote* n = &tr->notes[tr->note_count++];
    n->tick = ts->cursor;
    n->length = (uint32_t)ticks;
    // The gate is the sounding part in eighths: 40 ticks at q4 give 20. One tick at q4 would give
    // 0, so the result is raised to 1.
    n->gate = (uint32_t)(ticks * ts->quantize / 8);
    if (n->gate < 1) n->gate = 1;
    n->key = (uint8_t)key;
    n->instrument = (uint8_t)ts->instrument;
    n->volume = (uint8_t)ts->volume;
    n->pan = (int8_t)ts->pan;
    ts->last_is_note = 1;
    ts->last_quantize = ts->quantize;
    return 0;
}

static int advance(ParseState* ps, TrackState* ts, long ticks, int line) {
    // Added in 64 bits, so the sum cannot wrap before it is compared. This bounds cursor and with
    // it every event tick and end_tick.
    if ((int64_t)ts->cursor + ticks > TUNE_MAX_TICKS) return fail(ps, line, "track too long");
    ts->cursor += (uint32_t)ticks;
    return 0;
}

static int find_instrument(const TuneData* t, const char* name) {
    for (int i = 0; i < t->instrument_count; i++)
        if (!strcmp(t->instruments[i].name, name)) return i;
    return -1;
}

/* Reads a track body from ps->pos up to the next "track" line or the end of the text. */
static int parse_track_body(ParseState* ps, TrackState* ts) {
    // Octave numbers change at c, so a and b are the highest notes of their octave: o4 c is (4 +
    // 1) * 12 + 0 = 60 and o4 a is 69, the MIDI numbering.
    static const int note_offsets[7] = {9, 11, 0, 2, 4, 5, 7}; /* a b c d e f g, semitones above C */
    int at_line_start = 1;
    while (ps->pos < ps->length) {
        // Counted per round, so text inside a repeat costs again on each pass. Even brackets
        // without notes, such as nested "[[[]999]999]999", come to an end here.
        if (++ps->work > PARSE_WORK_LIMIT) return fail(ps, ps->line, "repeats expand too far");
        char c = ps->text[ps->pos];
        if (at_line_start) {
            size_t q = ps->pos;
            while (q < ps->length && is_space((unsigned char)ps->text[q])) q++;
            // The length test keeps strncmp inside the text. The character after "track" must not
            // continue a name, so a word like "tracks" does not end the body.
            if (ps->length - q >= 5 && !strncmp(ps->text + q, "track", 5) &&
                (ps->length - q == 5 || !is_name_char((unsigned char)ps->text[q + 5]))) {
                ps->pos = q;
                break;
            }
            at_line_start = 0;
        }
        int line = ps->line;
        if (c == '\n') {
            ps->line++;
            ps->pos++;
            at_line_start = 1;
            continue;
        }
        if (is_space((unsigned char)c) || c == '|') {
            ps->pos++;
            continue;
        }
        if (c == '#') {
            while (ps->pos < ps->length && ps->text[ps->pos] != '\n') {
                ps->pos++;
                ps->work++;
            }
            continue;
        }
        // The command letter is consumed before the branches, so each finds its argument at pos,
        // and for '[' pos is the first character of the body.
        ps->pos++;
        long v = 0;
        if (c >= 'a' && c <= 'g') {
            int key = (ts->octave + 1) * 12 + note_offsets[c - 'a'] + ts->transpose;
            // Each sign shifts by one semitone, so "c++" is two above c. The signs come before the
            // length, as in "c+8". The range is checked in add_note, after octave, transpose and
            // signs have been added up.
            while (ps->pos < ps->length && (ps->text[ps->pos] == '+' || ps->text[ps->pos] == '-')) {
                key += ps->text[ps->pos] == '+' ? 1 : -1;
                ps->pos++;
                ps->work++;
            }
            long ticks = read_length(ps, ts->default_len);
            if (ticks <= 0) return fail(ps, line, "bad note length (1, 2, 3, 4, 6, 8, 12, 16, 24, 32, 48, 64 or 96)");
            if (add_note(ps, ts, key, ticks, line) != 0) return -1;
            if (advance(ps, ts, ticks, line) != 0) return -1;
        } else if (c == 'r') {
            long ticks = read_length(ps, ts->default_len);
            if (ticks <= 0) return fail(ps, line, "bad rest length");
            if (advance(ps, ts, ticks, line) != 0) return -1;
            // A tie after a rest must lengthen the silence, not the note before the rest.
            ts->last_is_note = 0;
        } else if (c == '^') {
            long ticks = read_length(ps, ts->default_len);
            if (ticks <= 0) return fail(ps, line, "bad tie length");
            // Commands such as v or @ do not clear last_is_note, so a tie may follow them and
            // still extend the note. With no note to extend, at the start of a track or after a
            // rest, the tie just moves the cursor like a rest.
            if (ts->last_is_note) {
                TuneNote* n = &ts->track->notes[ts->track->note_count - 1];
                n->length += (uint32_t)ticks;
                // Computed again from the full length, not added up from parts, so rounding
                // happens once: 3 ticks tied to 3 at q4 give 3, where separate halves would give 1
                // + 1.
                n->gate = (uint32_t)((uint64_t)n->length * (uint32_t)ts->last_quantize / 8);
                if (n->gate < 1) n->gate = 1;
            }
            if (advance(ps, ts, ticks, line) != 0) return -1;
        } else if (c == 'o') {
            if (read_uint(ps, &v) != 1 || v > 8) return fail(ps, line, "octave takes 0 to 8");
            ts->octave = (int)v;
        } else if (c == '>') {
            if (ts->octave >= 8) return fail(ps, line, "octave above 8");
            ts->octave++;
        } else if (c == '<') {
            if (ts->octave <= 0) return fail(ps, line, "octave below 0");
            ts->octave--;
        } else if (c == 'l') {
            // Called with default 0, so an "l" without digits yields 0 ticks and is refused below;
            // "l." ends the same way.
            long ticks = read_length(ps, 0);
            if (ticks <= 0) return fail(ps, line, "bad default length");
            ts->default_len = (uint32_t)ticks;
        } else if (c == 'v') {
            if (read_uint(ps, &v) != 1 || v > 15) return fail(ps, line, "volume takes 0 to 15");
            ts->volume = (int)v;
        } else if (c == 'q') {
            if (read_uint(ps, &v) != 1 || v < 1 || v > 8) return fail(ps, line, "gate takes 1 to 8 (eighths)");
            ts->quantize = (int)v;
        } else if (c == 'p') {
            if (read_int(ps, &v) != 1 || v < -100 || v > 100) return fail(ps, line, "pan takes -100 to 100");
            ts->pan = (int)v;
        } else if (c == 'k') {
            if (read_int(ps, &v) != 1 || v < -48 || v > 48) return fail(ps, line, "transpose takes -48 to 48");
            ts->transpose = (int)v;
        } else if (c == '@') {
            char name[TUNE_NAME_CHARS];
            int n = 0;
            while (ps->pos < ps->length && is_name_char((unsigned char)ps->text[ps->pos])) {
                if (n >= TUNE_NAME_CHARS - 1) return fail(ps, line, "instrument name too long");
                name[n++] = ps->text[ps->pos++];
            }
            // A '@' without a name leaves an empty string, which matches no instrument because
            // copy_name refuses empty names.
            name[n] = 0;
            int index = find_instrument(ps->tune, name);
            if (index < 0) return fail(ps, line, "unknown instrument");
            ts->instrument = index;
        } else if (c == 'L') {
            // Within a repeat the point would be met on several passes, each at another tick.
            if (ts->depth > 0) return fail(ps, line, "loop point inside a repeat");
            if (ts->loop_tick >= 0) return fail(ps, line, "second loop point in one track");
            ts->loop_tick = ts->cursor;
            ts->loop_line = line;
        } else if (c == '[') {
            if (ts->depth >= REPEAT_DEPTH) return fail(ps, line, "repeats nested too deep");
            size_t close_at = 0;
            int close_line = 0;
            // The closing bracket is found before the body runs, because both the count and the
            // place to continue stand behind it. An inner bracket is searched again on every pass
            // of the outer one.
            if (find_close(ps, ps->pos, line, &close_at, &close_line) != 0) return fail(ps, line, "'[' without ']'");
            if (ps->work > PARSE_WORK_LIMIT) return fail(ps, line, "repeats expand too far");
            size_t save = ps->pos;
            ps->pos = close_at + 1;
            int r = read_uint(ps, &v);
            // "[...]" without a number plays twice.
            if (r == 0) v = 2;
            if (r < 0 || v < 1 || v > 999) return fail(ps, close_line, "repeat count takes 1 to 999");
            RepeatFrame* f = &ts->repeats[ts->depth++];
            f->body = save;
            f->body_line = line;
            f->after = ps->pos;
            f->after_line = close_line;
            f->count = (int)v;
            f->iteration = 0;
            // Back to the body for the first pass; reading the count had moved pos behind the
            // bracket.
            ps->pos = save;
        } else if (c == ']') {
            if (ts->depth == 0) return fail(ps, line, "']' without '['");
            RepeatFrame* f = &ts->repeats[ts->depth - 1];
            f->iteration++;
            if (f->iteration < f->count) {
                // With count 2, the first ']' raises iteration to 1 and jumps back, the second
                // raises it to 2 and leaves. On leaving, pos goes behind the digits, so the count
                // is not read as a command.
                ps->pos = f->body;
                ps->line = f->body_line;
            } else {
                ps->pos = f->after;
                ps->line = f->after_line;
                ts->depth--;
            }
        } else if (c == ':') {
            if (ts->depth == 0) return fail(ps, line, "':' outside a repeat");
            RepeatFrame* f = &ts->repeats[ts->depth - 1];
            // Leaves the repeat in the middle of the last pass: "[c:d]3" plays c d c d c. With a
            // count of 1, the part after ':' is not played at all.
            if (f->iteration == f->count - 1) {
                ps->pos = f->after;
                ps->line = f->after_line;
                ts->depth--;
            }
        } else {
            char message[64];
            // Bytes outside printable ASCII are shown in hex, so the message stays plain text.
            // This also holds where char is signed and such bytes are negative.
            if (c >= 33 && c < 127)
                snprintf(message, sizeof message, "unexpected '%c' in a track", c);
            else
                snprintf(message, sizeof message, "unexpected byte 0x%02x in a track", (unsigned char)c);
            return fail(ps, line, message);
        }
    }
    if (ts->depth > 0) return fail(ps, ps->line, "'[' without ']'");
    return 0;
}

/* Reads "track NAME" at ps->pos (already known to start with "track") and its body. */
static int parse_track(ParseState* ps, int64_t* loop_tick, int* loop_line) {
    TuneData* t = ps->tune;
    int line = ps->line;
    size_t end = ps->pos;
    while (end < ps->length && ps->text[end] != '\n') end++;
    LineWords w;
    if (split_words(ps->text + ps->pos, ps->text + end, &w) != 0 || w.count < 2 || w.count > 3)
        return fail(ps, line, "track line is: track NAME [@INSTRUMENT]");
    if (t->track_count >= TUNE_MAX_TRACKS) return fail(ps, line, "too many tracks (8 at most)");
    // A track line without '@' starts with instrument 0, so at least one must exist.
    if (t->instrument_count == 0) return fail(ps, line, "define an instrument before the first track");
    TuneTrack* tr = &t->tracks[t->track_count];
    tr->note_count = 0;
    tr->loop_note = 0;
    tr->end_tick = 0;
    if (copy_name(tr->name, w.word[1]) != 0) return fail(ps, line, "bad track name");
    static TrackState ts_zero;
    TrackState ts = ts_zero;
    ts.track = tr;
    ts.octave = 4;
    ts.default_len = TUNE_TICKS_PER_QUARTER;
    ts.volume = 12;
    ts.quantize = 8;
    ts.loop_tick = -1;
    if (w.count == 3) {
        if (w.word[2][0] != '@' || (ts.instrument = find_instrument(t, w.word[2] + 1)) < 0)
            return fail(ps, line, "unknown instrument");
    }
    // pos is left on the newline of the track line, not behind it, so that the body reader counts
    // it.
    ps->pos = end;
    if (parse_track_body(ps, &ts) != 0) return -1;
    tr->end_tick = ts.cursor;
    if (ts.loop_tick >= 0) {
        // Tracks without a loop point are accepted beside ones that have it, but all points given
        // must lie on the same tick, since the tune stores a single one.
        if (*loop_tick >= 0 && *loop_tick != ts.loop_tick)
            return fail(ps, ts.loop_line, "loop point at a different time than in an earlier track");
        *loop_tick = ts.loop_tick;
        *loop_line = ts.loop_line;
    }
    t->track_count++;
    return 0;
}

// Parses a text of known length. Headers come first; the first track line hands over to
// parse_track, which consumes up to the next one. valid is cleared at the start and set as the
// last step, so after a failure the record may be partly filled but is marked invalid. A null text
// counts as empty and fails with "no tracks".
int tunelib_parse(const char* text, size_t length, TuneData* tune, TuneError* error) {
    static ParseState ps_zero;
    ParseState ps = ps_zero;
    if (error) {
        error->line = 0;
        error->message[0] = 0;
    }
    if (!tune) return -1;
    tune->valid = 0;
    tune->title[0] = 0;
    tune->bpm = 120;
    tune->master = 0.25f;
    tune->echo_s = 0;
    tune->echo_feedback = 0;
    tune->instrument_count = 0;
    tune->track_count = 0;
    tune->length_ticks = 0;
    tune->loop_tick = -1;
    ps.text = text;
    ps.length = text ? length : 0;
    ps.line = 1;
    ps.tune = tune;
    ps.error = error;
    if (ps.length > TUNE_MAX_FILE_BYTES) return fail(&ps, 0, "file too large");
    int nul_line = 1;
    for (size_t i = 0; i < ps.length; i++) {
        if (text[i] == '\n') nul_line++;
        // The text is searched in advance so that a NUL cannot cut short the copied words, which
        // are handled as C strings.
        if (text[i] == 0) return fail(&ps, nul_line, "NUL byte in the file");
    }

    int64_t loop_tick = -1;
    int loop_line = 0;
    while (ps.pos < ps.length) {
        size_t end = ps.pos;
        while (end < ps.length && text[end] != '\n') end++;
        if (end - ps.pos > LINE_CHARS) return fail(&ps, ps.line, "line too long");
        LineWords w;
        if (split_words(text + ps.pos, text + end, &w) != 0)
            return fail(&ps, ps.line, "line has too many or too long words");
        if (w.count > 0 && !strcmp(w.word[0], "track")) {
            if (parse_track(&ps, &loop_tick, &loop_line) != 0) return -1;
            continue; /* ps.pos is at the next track line or the end */
        }
        if (w.count > 0) {
            if (tune->track_count > 0) return fail(&ps, ps.line, "directive after the first track");
            if (parse_header_line(&ps, &w, ps.line) != 0) return -1;
            if (!strcmp(w.word[0], "title")) {
                /* the rest of the raw line, blanks kept, comment dropped */
                const char* p = text + ps.pos;
                while (p < text + end && is_space((unsigned char)*p)) p++;
                // Skips the word "title" itself, known to stand here from the comparison above.
                // "title  My Tune  # x" leaves "My Tune"; a title that is too long is cut, and a
                // bare "title" gives an empty one.
                p += 5;
                while (p < text + end && is_space((unsigned char)*p)) p++;
                int n = 0;
                while (p < text + end && *p != '#' && n < (int)sizeof tune->title - 1) tune->title[n++] = *p++;
                while (n > 0 && is_space((unsigned char)tune->title[n - 1])) n--;
                tune->title[n] = 0;
            }
        }
        ps.pos = end < ps.length ? end + 1 : end;
        ps.line++;
    }
    if (tune->track_count == 0) return fail(&ps, ps.line, "no tracks");
    // The longest track sets the length of the tune. Rests count, because end_tick is the cursor
    // and not the end of the last note.
    uint32_t length_ticks = 0;
    for (int i = 0; i < tune->track_count; i++)
        if (tune->tracks[i].end_tick > length_ticks) length_ticks = tune->tracks[i].end_tick;
    if (length_ticks == 0) return fail(&ps, ps.line, "the tune has no length");
    // Equality is refused too: a loop from the last tick to the end would contain nothing.
    if (loop_tick >= 0 && (uint32_t)loop_tick >= length_ticks)
        return fail(&ps, loop_line, "loop point at the end of the tune");
    tune->length_ticks = length_ticks;
    tune->loop_tick = (int32_t)loop_tick;
    for (int i = 0; i < tune->track_count; i++) {
        TuneTrack* tr = &tune->tracks[i];
        int k = 0;
        if (loop_tick >= 0)
            while (k < tr->note_count && tr->notes[k].tick < (uint32_t)loop_tick) k++;
        // Index of the first note at or after the loop point. It equals note_count if the track
        // has none there, so a reader must check it before using it as an index, and it is 0 when
        // the tune has no loop.
        tr->loop_note = k;
    }
    tune->valid = 1;
    return 0;
}

/* A tune is opened without blocking and read only when it is a regular
   file: a FIFO in its place (no writer) would stall the caller for good. */
static FILE* open_regular_file(const char* path) {
    if (!path) return NULL;
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return NULL;
    struct stat st;
    // The check is made on the open descriptor, not on the path, so it concerns the very file that
    // will be read.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return NULL;
    }
    FILE* f = fdopen(fd, "rb");
    // After success the stream owns the descriptor and fclose closes it; after a failure it is
    // still ours to close.
    if (!f) close(fd);
    return f;
}

int tunelib_parse_file(const char* path, TuneData* tune, TuneError* error) {
    /* One static read buffer: tunes are loaded from the main thread only. */
    static char buffer[TUNE_MAX_FILE_BYTES + 1];
    if (error) {
        error->line = 0;
        error->message[0] = 0;
    }
    if (tune) tune->valid = 0;
    FILE* f = open_regular_file(path);
    if (!f) {
        if (error) snprintf(error->message, sizeof error->message, "cannot open the file");
        return -1;
    }
    // The buffer is one byte larger than the limit. A file of exactly TUNE_MAX_FILE_BYTES passes,
    // while a larger one fills the extra byte and is recognised by n.
    size_t n = fread(buffer, 1, sizeof buffer, f);
    int read_error = ferror(f);
    fclose(f);
    if (read_error) {
        if (error) snprintf(error->message, sizeof error->message, "cannot read the file");
        return -1;
    }
    if (n > TUNE_MAX_FILE_BYTES) {
        if (error) snprintf(error->message, sizeof error->message, "file too large");
        return -1;
    }
    return tunelib_parse(buffer, n, tune, error);
}
