// Reading and writing demos. Every line is checked: a demo is outside input,
// and one bad line refuses the whole file with its name and line number.
#include "game/demo.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "game/game.h"
#include "mode/mode_request.h"
#include "platform/input.h"
#include "platform/main_loop.h"
#include "stage/flow.h"
#include "stage/player.h"

static const char BUTTON_LETTERS[] = "LRUDJS";

// One line of the text: [start, start + length), without its newline.
struct TextLine {
    const char* start;
    size_t length;
    int number;  // from 1
};

// The next line from *pos; 0 at the end of the text.
static int next_line(const char* text, size_t length, size_t* pos, int* number, TextLine* line) {
    if (*pos >= length) return 0;
    const char* p = text + *pos;
    const char* nl = (const char*)memchr(p, '\n', length - *pos);
    size_t n = nl ? (size_t)(nl - p) : length - *pos;
    *pos += n + 1;
    *number += 1;
    line->start = p;
    line->length = n;
    line->number = *number;
    return 1;
}

static int is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Splits at blanks into at most `max` words (start and length each); the count,
// or max + 1 when there are more.
static int split_words(const char* s, size_t n, const char** word, size_t* word_length, int max) {
    int count = 0;
    size_t i = 0;
    while (i < n) {
        while (i < n && is_blank(s[i])) i++;
        size_t j = i;
        while (j < n && !is_blank(s[j])) j++;
        if (j > i) {
            if (count == max) return max + 1;
            word[count] = s + i;
            word_length[count] = j - i;
            count++;
        }
        i = j;
    }
    return count;
}

// A decimal number of digits only, at most `max`.
static int parse_number(const char* s, size_t n, unsigned long long max, unsigned long long* out) {
    if (n == 0 || n > 20) return -1;
    unsigned long long v = 0;
    for (size_t i = 0; i < n; i++) {
        if (s[i] < '0' || s[i] > '9') return -1;
        v = v * 10 + (unsigned)(s[i] - '0');
        if (v > max) return -1;
    }
    *out = v;
    return 0;
}

static int word_is(const char* w, size_t n, const char* text) { return n == strlen(text) && memcmp(w, text, n) == 0; }

static int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The words of a header line after its "#" and the expected keyword; -1 when
// the line is not "# KEYWORD ...".
static int header_words(const TextLine* line, const char* keyword, const char** word, size_t* word_length, int max) {
    int n = split_words(line->start, line->length, word, word_length, max);
    if (n < 2 || n > max || !word_is(word[0], word_length[0], "#") || !word_is(word[1], word_length[1], keyword))
        return -1;
    return n;
}

int demo_parse_header(const char* text, size_t length, const char* name, DemoHeader* h, char* error,
                      size_t error_size) {
    size_t pos = 0;
    int number = 0;
    TextLine line;
    const char* w[10];
    size_t wl[10];
    if (!next_line(text, length, &pos, &number, &line)) return 0;
    int n = split_words(line.start, line.length, w, wl, 9);
    if (n < 3 || n > 9 || !word_is(w[0], wl[0], "#") || !word_is(w[1], wl[1], "kestavim") ||
        !word_is(w[2], wl[2], "demo"))
        return 0;
    unsigned long long v = 0;
    if (n != 4 || parse_number(w[3], wl[3], 1000000000ull, &v) != 0) {
        snprintf(error, error_size, "%s:1: want '# kestavim demo VERSION'", name);
        return -1;
    }
    if (v != DEMO_FORMAT_VERSION) {
        snprintf(error, error_size, "%s:1: demo format version %llu; this kestavim reads version %d", name, v,
                 DEMO_FORMAT_VERSION);
        return -1;
    }
    memset(h, 0, sizeof *h);
    h->version = (int)v;
    h->lives = 3;

    // # start opening | title | stage difficulty D index S lives N
    if (!next_line(text, length, &pos, &number, &line) || (n = header_words(&line, "start", w, wl, 9)) < 0 || n < 3) {
        snprintf(error, error_size,
                 "%s:2: want '# start opening', '# start title' or "
                 "'# start stage difficulty D index S lives N'",
                 name);
        return -1;
    }
    if (n == 3 && word_is(w[2], wl[2], "opening")) {
        h->start = DEMO_START_OPENING;
    } else if (n == 3 && word_is(w[2], wl[2], "title")) {
        h->start = DEMO_START_TITLE;
    } else {
        unsigned long long d = 0, s = 0, lives = 0;
        if (n != 9 || !word_is(w[2], wl[2], "stage") || !word_is(w[3], wl[3], "difficulty") ||
            parse_number(w[4], wl[4], DIFFICULTY_COUNT - 1, &d) != 0 || !word_is(w[5], wl[5], "index") ||
            parse_number(w[6], wl[6], STAGES_PER_RUN - 1, &s) != 0 || !word_is(w[7], wl[7], "lives") ||
            parse_number(w[8], wl[8], 2147483647ull, &lives) != 0) {
            snprintf(error, error_size,
                     "%s:2: want '# start opening', '# start title' or "
                     "'# start stage difficulty D index S lives N' (D 0 to %d, S 0 to %d)",
                     name, DIFFICULTY_COUNT - 1, STAGES_PER_RUN - 1);
            return -1;
        }
        h->start = DEMO_START_STAGE;
        h->difficulty = (int)d;
        h->stage_index = (int)s;
        h->lives = (int)lives;
    }

    // # seed N
    if (!next_line(text, length, &pos, &number, &line) || header_words(&line, "seed", w, wl, 3) != 3 ||
        parse_number(w[2], wl[2], 4294967295ull, &v) != 0) {
        snprintf(error, error_size, "%s:3: want '# seed N', N from 0 to 4294967295", name);
        return -1;
    }
    h->seed = (uint32_t)v;

    // # save none | 216 hex digits
    const size_t hex_length = 2 * sizeof(SaveData);
    if (!next_line(text, length, &pos, &number, &line) || header_words(&line, "save", w, wl, 3) != 3 ||
        !(word_is(w[2], wl[2], "none") || wl[2] == hex_length)) {
        snprintf(error, error_size, "%s:4: want '# save none' or '# save' and the %d-byte record in hex", name,
                 (int)sizeof(SaveData));
        return -1;
    }
    if (wl[2] == hex_length) {
        unsigned char* bytes = (unsigned char*)&h->save;
        for (size_t i = 0; i < sizeof(SaveData); i++) {
            int hi = hex_digit(w[2][2 * i]), lo = hex_digit(w[2][2 * i + 1]);
            if (hi < 0 || lo < 0) {
                snprintf(error, error_size, "%s:4: the save record is not hex", name);
                return -1;
            }
            bytes[i] = (unsigned char)(16 * hi + lo);
        }
        if (memcmp(h->save.magic, SAVE_MAGIC, sizeof h->save.magic) != 0) {
            snprintf(error, error_size, "%s:4: the save record does not start with the save file's magic", name);
            return -1;
        }
        if (h->save.key_swap != 0) h->save.key_swap = 1;
        h->save_given = 1;
    }
    return 1;
}

long demo_parse_steps(const char* text, size_t length, const char* name, DemoStep* out, long max, char* error,
                      size_t error_size) {
    size_t pos = 0;
    int number = 0;
    TextLine line;
    long count = 0;
    long last_frame = -1;
    while (next_line(text, length, &pos, &number, &line)) {
        const char* hash = (const char*)memchr(line.start, '#', line.length);
        size_t n = hash ? (size_t)(hash - line.start) : line.length;
        const char* w[3];
        size_t wl[3];
        int words = split_words(line.start, n, w, wl, 2);
        if (words == 0) continue;
        unsigned long long frame = 0;
        if (words != 2 || parse_number(w[0], wl[0], 9223372036854775807ull, &frame) != 0) {
            snprintf(error, error_size, "%s:%d: want 'FRAME HELD' (HELD: letters of LRUDJS, or -)", name, line.number);
            return -1;
        }
        if ((long long)frame <= last_frame) {
            snprintf(error, error_size, "%s:%d: frame %.*s does not increase", name, line.number, (int)wl[0], w[0]);
            return -1;
        }
        unsigned held = 0;
        if (!word_is(w[1], wl[1], "-")) {
            for (size_t i = 0; i < wl[1]; i++) {
                const char* p = (const char*)memchr(BUTTON_LETTERS, w[1][i], 6);
                if (!p) {
                    snprintf(error, error_size, "%s:%d: unknown button '%c' (want letters of LRUDJS, or -)", name,
                             line.number, w[1][i]);
                    return -1;
                }
                held |= 1u << (p - BUTTON_LETTERS);
            }
        }
        if (out && count < max) {
            out[count].frame = (long)frame;
            out[count].held = held;
        }
        count++;
        last_frame = (long)frame;
    }
    return count;
}

long demo_end_frame(const char* text, size_t length) {
    size_t pos = 0;
    int number = 0;
    TextLine line;
    while (next_line(text, length, &pos, &number, &line)) {
        const char* w[3];
        size_t wl[3];
        unsigned long long v = 0;
        // Three words or more: "# end F" and, from a recording, the state.
        if (split_words(line.start, line.length, w, wl, 3) >= 3 && word_is(w[0], wl[0], "#") &&
            word_is(w[1], wl[1], "end") && parse_number(w[2], wl[2], 9223372036854775807ull, &v) == 0)
            return (long)v;
    }
    return -1;
}

void demo_header_now(DemoHeader* h, uint32_t seed) {
    memset(h, 0, sizeof *h);
    h->version = DEMO_FORMAT_VERSION;
    h->start = DEMO_START_OPENING;
    h->lives = 3;
    h->seed = seed;
    h->save_given = 1;
    h->save = save_data;
}

void demo_write_header(FILE* f, const DemoHeader* h) {
    fprintf(f, "# kestavim demo %d\n", h->version);
    if (h->start == DEMO_START_STAGE)
        fprintf(f, "# start stage difficulty %d index %d lives %d\n", h->difficulty, h->stage_index, h->lives);
    else
        fprintf(f, "# start %s\n", h->start == DEMO_START_TITLE ? "title" : "opening");
    fprintf(f, "# seed %lu\n", (unsigned long)h->seed);
    if (!h->save_given) {
        fprintf(f, "# save none\n");
        return;
    }
    fprintf(f, "# save ");
    const unsigned char* bytes = (const unsigned char*)&h->save;
    for (size_t i = 0; i < sizeof(SaveData); i++) fprintf(f, "%02x", bytes[i]);
    fprintf(f, "\n");
}

void demo_write_step(FILE* f, long frame, unsigned held) {
    char letters[8];
    int n = 0;
    for (int b = 0; b < 6; b++)
        if (held & (1u << b)) letters[n++] = BUTTON_LETTERS[b];
    if (n == 0) letters[n++] = '-';
    letters[n] = 0;
    fprintf(f, "%ld %s\n", frame, letters);
}

void demo_write_end(FILE* f, long frames) {
    fprintf(f, "# end %ld mode %d difficulty %d stage %d score %d lives %d time %d x %.17g y %.17g\n", frames,
            (int)game_mode, difficulty, stage_index, score, player.lives, time_left, player.x, player.y);
}

void demo_apply_start(const DemoHeader* h) {
    if (h->save_given)
        save_data = h->save;
    else
        reset_save();
    apply_key_swap(save_data.key_swap);
    if (h->start == DEMO_START_TITLE)
        enter_mode(MODE_TITLE);
    else if (h->start == DEMO_START_STAGE)
        begin_run(h->difficulty, h->stage_index, h->lives);
}

enum { DEMO_FILE_MAX = 64 << 20 };  // bytes: far beyond hours of play

int demo_load(const char* path, DemoPlayback* out, char* error, size_t error_size) {
    memset(out, 0, sizeof *out);
    // Without blocking, so that a FIFO cannot stall the start; only a regular
    // file is read.
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > DEMO_FILE_MAX) {
        const char* why = fd < 0 ? strerror(errno) : st.st_size > DEMO_FILE_MAX ? "too large" : "not a regular file";
        snprintf(error, error_size, "cannot read the demo %s: %s", path, why);
        if (fd >= 0) close(fd);
        return -1;
    }
    size_t size = (size_t)st.st_size;
    char* text = (char*)malloc(size + 1);
    size_t got = 0;
    while (text && got < size) {
        ssize_t n = read(fd, text + got, size - got);
        if (n <= 0) break;
        got += (size_t)n;
    }
    close(fd);
    if (!text || got != size) {
        snprintf(error, error_size, "cannot read the demo %s", path);
        free(text);
        return -1;
    }
    int header = demo_parse_header(text, size, path, &out->header, error, error_size);
    if (header == 0)
        snprintf(error, error_size, "%s:1: not a demo (it does not start with '# kestavim demo %d')", path,
                 DEMO_FORMAT_VERSION);
    long count = header == 1 ? demo_parse_steps(text, size, path, 0, 0, error, error_size) : -1;
    if (count >= 0) {
        out->steps = (DemoStep*)malloc(sizeof(DemoStep) * (size_t)(count > 0 ? count : 1));
        if (out->steps)
            demo_parse_steps(text, size, path, out->steps, count, error, error_size);
        else
            snprintf(error, error_size, "cannot read the demo %s: out of memory", path);
    }
    out->end_frame = demo_end_frame(text, size);
    free(text);
    if (count < 0 || !out->steps) return -1;
    out->step_count = count;
    return 0;
}

unsigned demo_held_at(DemoPlayback* play, long frame) {
    while (play->next_step < play->step_count && play->steps[play->next_step].frame <= frame)
        play->held = play->steps[play->next_step++].held;
    return play->held;
}

int demo_record_open(DemoRecorder* rec, const char* path, char* error, size_t error_size) {
    rec->frames = 0;
    rec->held = 0;
    rec->file = fopen(path, "wb");
    if (!rec->file) {
        snprintf(error, error_size, "cannot write the demo %s: %s", path, strerror(errno));
        return -1;
    }
    return 0;
}

void demo_record_begin(DemoRecorder* rec, uint32_t seed) {
    if (!rec->file) return;
    DemoHeader h;
    demo_header_now(&h, seed);
    demo_write_header(rec->file, &h);
}

void demo_record_frame(DemoRecorder* rec, unsigned held) {
    if (!rec->file) return;
    if (rec->frames == 0 || held != rec->held) demo_write_step(rec->file, rec->frames, held);
    rec->held = held;
    rec->frames += 1;
}

int demo_record_end(DemoRecorder* rec, char* error, size_t error_size) {
    if (!rec->file) return 0;
    demo_write_end(rec->file, rec->frames);
    int bad = ferror(rec->file);
    if (fclose(rec->file) != 0) bad = 1;
    rec->file = 0;
    if (bad) {
        snprintf(error, error_size, "the demo could not be written whole");
        return -1;
    }
    return 0;
}
