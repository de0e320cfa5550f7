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
#include "platform/escaped_text.h"
#include "platform/input.h"
#include "stage/flow.h"
#include "stage/player.h"


// One line of the text: [start, start + length), without its newline.
struct TextLine {
    // Points into the caller's text, where no zero ends the line, so every use must go by length.
    const char* start;
    size_t length;
    int number;  // from 1
};

// The next line from *pos; 0 at the end of the text.
static int next_line(const char* text, size_t length, size_t* pos, int* number, TextLine* line) {
    // For "a\nb" the position goes 0, 2, 4: a last line without a newline leaves it one past the
    // length, hence >= here. A text that ends in a newline gives no extra empty line.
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

// The carriage return counts as a blank so that lines ending in CR LF split into the same words.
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
        // Trailing blanks bring i and j to n together, and this test keeps them from being stored
        // as an empty word.
        if (j > i) {
            // Returns before storing the extra word, so arrays of max entries are enough, and the
            // first max words are filled even when there are more. demo_end_frame relies on that.
            if (count == max) return max + 1;
            word[count] = s + i;
            word_length[count] = j - i;
            count++;
        }
        i = j;
    }
    return count;
}

// A decimal number of digits only, at most `max` (which bounds the digits
// too: no value wraps).
static int parse_number(const char* s, size_t n, unsigned long long max, unsigned long long* out) {
    if (n == 0 || n > 20) return -1;
    unsigned long long v = 0;
    for (size_t i = 0; i < n; i++) {
        if (s[i] < '0' || s[i] > '9') return -1;
        const unsigned digit = (unsigned)(s[i] - '0');
        // v * 10 + digit > max, asked without forming it (it could wrap).
        if (digit > max || v > (max - digit) / 10) return -1;
        v = v * 10 + digit;
    }
    *out = v;
    return 0;
}

// The words are not zero-terminated: comparing lengths first keeps memcmp inside the word and
// stops "starts" from matching "start".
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
    // The "#" must stand alone: "#seed 5" splits into "#seed" and "5" and is refused. The count
    // returned includes "#" and the keyword, so callers find the values from word[2] on.
    int n = split_words(line->start, line->length, word, word_length, max);
    if (n < 2 || n > max || !word_is(word[0], word_length[0], "#") || !word_is(word[1], word_length[1], keyword))
        return -1;
    return n;
}

// Reading is one line at a time, whether the lines come from a text in memory
// or from a file: the state between lines.
struct LineReader {
    char name[512];     // the file's name as messages show it
    int header;         // 1: the text began with a demo header
    DemoHeader* h;      // where the header goes
    long last_frame;    // of the last step, -1 before the first
    long end_frame;     // of the first "# end F" line, -1 before one
    DemoStep* steps;    // 0: count only
    long step_max;      // with growable: the room in steps, grown by doubling
    int growable;       // 1: steps is malloc'ed and grows
    long step_count;
};

static void reader_begin(LineReader* r, const char* name, DemoHeader* h) {
    memset(r, 0, sizeof *r);
    escape_unprintable(name, strlen(name), r->name, sizeof r->name);
    r->h = h;
    r->last_frame = -1;
    r->end_frame = -1;
}

// Header line 1 to 4. Line 1: 0 when it is not a demo header (nothing
// more is asked of the text's first four lines then); 1 when it is one.
// -1 with the reason in error.
static int header_line(LineReader* r, const TextLine& line, char* error, size_t error_size) {
    const char* name = r->name;
    DemoHeader* h = r->h;
    const char* w[10];
    size_t wl[10];
    unsigned long long v = 0;
    int n;
    switch (line.number) {
    case 1:
        n = split_words(line.start, line.length, w, wl, 9);
        if (n < 3 || n > 9 || !word_is(w[0], wl[0], "#") || !word_is(w[1], wl[1], "kestavim") ||
            !word_is(w[2], wl[2], "demo"))
            return 0;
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
        h->start.lives = 3;
        return 1;
    case 2: {
        // # start opening | title | stage difficulty D index S lives N
        if ((n = header_words(&line, "start", w, wl, 9)) < 3) break;
        const int point = n == 3 ? start_point_named(w[2], wl[2]) : -1;
        if (point == START_OPENING || point == START_TITLE) {
            h->start.point = point;
        } else {
            unsigned long long d = 0, s = 0, lives = 0;
            if (n != 9 || start_point_named(w[2], wl[2]) != START_STAGE || !word_is(w[3], wl[3], "difficulty") ||
                parse_number(w[4], wl[4], DIFFICULTY_COUNT - 1, &d) != 0 || !word_is(w[5], wl[5], "index") ||
                parse_number(w[6], wl[6], STAGES_PER_RUN - 1, &s) != 0 || !word_is(w[7], wl[7], "lives") ||
                parse_number(w[8], wl[8], 2147483647ull, &lives) != 0) {
                snprintf(error, error_size,
                         "%s:2: want '# start opening', '# start title' or "
                         "'# start stage difficulty D index S lives N' (D 0 to %d, S 0 to %d)",
                         name, DIFFICULTY_COUNT - 1, STAGES_PER_RUN - 1);
                return -1;
            }
            h->start.point = START_STAGE;
            h->start.difficulty = (int)d;
            h->start.stage_index = (int)s;
            h->start.lives = (int)lives;
        }
        return 1;
    }
    case 3:
        // # seed N
        if (header_words(&line, "seed", w, wl, 3) != 3 || parse_number(w[2], wl[2], 4294967295ull, &v) != 0) {
            snprintf(error, error_size, "%s:3: want '# seed N', N from 0 to 4294967295", name);
            return -1;
        }
        h->seed = (uint32_t)v;
        return 1;
    default: {
        // # save none | 216 hex digits
        const size_t hex_length = 2 * sizeof(SaveData);
        if (header_words(&line, "save", w, wl, 3) != 3 || !(word_is(w[2], wl[2], "none") || wl[2] == hex_length)) {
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
                snprintf(error, error_size, "%s:4: the save record does not start with the save file's magic",
                         name);
                return -1;
            }
            if (h->save.key_swap != 0) h->save.key_swap = 1;
            h->save_given = 1;
        }
        return 1;
    }
    }
    snprintf(error, error_size,
             "%s:2: want '# start opening', '# start title' or "
             "'# start stage difficulty D index S lives N'",
             name);
    return -1;
}

// The header's missing lines, once the text has ended within it.
static int header_ended(const LineReader* r, int lines, char* error, size_t error_size) {
    if (!r->header || lines >= 4) return 0;
    TextLine none = {"", 0, lines + 1};
    LineReader copy = *r;
    return header_line(&copy, none, error, error_size) < 0 ? -1 : 0;
}

// A line after the header: a step, a comment, a blank line or the closing
// "# end F ..." (a comment whose third word is a number). 0, or -1 with
// the reason in error.
static int body_line(LineReader* r, const TextLine& line, char* error, size_t error_size) {
    const char* name = r->name;
    const char* w[3];
    size_t wl[3];
    unsigned long long frame = 0;
    const char* hash = (const char*)memchr(line.start, '#', line.length);
    if (hash) {
        // Three words or more: "# end F" and, from a recording, the state.
        if (split_words(hash, line.length - (size_t)(hash - line.start), w, wl, 3) >= 3 &&
            word_is(w[0], wl[0], "#") && word_is(w[1], wl[1], "end") && w[2][0] >= '0' && w[2][0] <= '9') {
            if (parse_number(w[2], wl[2], DEMO_FRAME_MAX, &frame) != 0) {
                snprintf(error, error_size, "%s:%d: want '# end F', F a frame count from 0 to %d", name, line.number,
                         (int)DEMO_FRAME_MAX);
                return -1;
            }
            if (r->end_frame < 0) r->end_frame = (long)frame;
        }
    }
    const size_t n = hash ? (size_t)(hash - line.start) : line.length;
    const int words = split_words(line.start, n, w, wl, 2);
    if (words == 0) return 0;
    if (words != 2 || w[0][0] < '0' || w[0][0] > '9') {
        snprintf(error, error_size, "%s:%d: want 'FRAME HELD' (HELD: letters of LRUDJS, or -)", name, line.number);
        return -1;
    }
    if (parse_number(w[0], wl[0], DEMO_FRAME_MAX, &frame) != 0) {
        char shown[64];
        escape_unprintable(w[0], wl[0] < 40 ? wl[0] : 40, shown, sizeof shown);
        snprintf(error, error_size, "%s:%d: frame %s%s is not a frame number from 0 to %d", name, line.number, shown,
                 wl[0] < 40 ? "" : "...", (int)DEMO_FRAME_MAX);
        return -1;
    }
    if ((long)frame <= r->last_frame) {
        snprintf(error, error_size, "%s:%d: frame %.*s does not increase", name, line.number, (int)wl[0], w[0]);
        return -1;
    }
    unsigned held = 0;
    if (!word_is(w[1], wl[1], "-")) {
        for (size_t i = 0; i < wl[1]; i++) {
            const char* p = w[1][i] ? (const char*)memchr(BUTTON_LETTERS, w[1][i], GAME_BUTTONS) : 0;
            if (!p) {
                char shown[8];
                escape_unprintable(&w[1][i], 1, shown, sizeof shown);
                snprintf(error, error_size, "%s:%d: unknown button '%s' (want letters of LRUDJS, or -)", name,
                         line.number, shown);
                return -1;
            }
            held |= 1u << (p - BUTTON_LETTERS);
        }
    }
    if (r->growable && r->step_count == r->step_max) {
        const long room = r->step_max > 0 ? 2 * r->step_max : 256;
        DemoStep* grown = (DemoStep*)realloc(r->steps, sizeof(DemoStep) * (size_t)room);
        if (!grown) {
            snprintf(error, error_size, "%s:%d: out of memory", name, line.number);
            return -1;
        }
        r->steps = grown;
        r->step_max = room;
    }
    if (r->steps && r->step_count < r->step_max) {
        r->steps[r->step_count].frame = (long)frame;
        r->steps[r->step_count].held = held;
    }
    r->step_count++;
    r->last_frame = (long)frame;
    return 0;
}

// One line of the text, whichever it is. 0, or -1 with the reason in error.
static int read_line(LineReader* r, const TextLine& line, char* error, size_t error_size) {
    if (line.number == 1) {
        int h = header_line(r, line, error, error_size);
        if (h < 0) return -1;
        r->header = h;
        if (h) return 0;
    } else if (r->header && line.number <= 4) {
        return header_line(r, line, error, error_size) < 0 ? -1 : 0;
    }
    return body_line(r, line, error, error_size);
}

// Every line of a text in memory; the lines read, or -1.
static int read_text(LineReader* r, const char* text, size_t length, char* error, size_t error_size) {
    size_t pos = 0;
    int number = 0;
    TextLine line;
    while (next_line(text, length, &pos, &number, &line))
        if (read_line(r, line, error, error_size) != 0) return -1;
    return number;
}

int demo_parse_header(const char* text, size_t length, const char* name, DemoHeader* h, char* error,
                      size_t error_size) {
    LineReader r;
    reader_begin(&r, name, h);
    size_t pos = 0;
    int number = 0;
    TextLine line;
    while (number < 4 && next_line(text, length, &pos, &number, &line)) {
        if (line.number == 1) {
            r.header = header_line(&r, line, error, error_size);
            if (r.header <= 0) return r.header;
        } else if (header_line(&r, line, error, error_size) < 0) {
            return -1;
        }
    }
    if (number == 0) return 0;
    return header_ended(&r, number, error, error_size) < 0 ? -1 : 1;
}

long demo_parse_steps(const char* text, size_t length, const char* name, DemoStep* out, long max, char* error,
                      size_t error_size) {
    DemoHeader h;
    LineReader r;
    reader_begin(&r, name, &h);
    r.steps = out;
    r.step_max = out ? max : 0;
    if (read_text(&r, text, length, error, error_size) < 0) return -1;
    return r.step_count;
}

void demo_header_now(DemoHeader* h, uint32_t seed, const GameStart* start) {
    memset(h, 0, sizeof *h);
    h->version = DEMO_FORMAT_VERSION;
    h->start.point = START_OPENING;
    h->start.lives = 3;
    if (start) h->start = *start;
    h->seed = seed;
    h->save_given = 1;
    h->save = save_data;
}

// The header after its first line, which a recording writes when it opens.
static void write_header_rest(FILE* f, const DemoHeader* h) {
    if (h->start.point == START_STAGE)
        fprintf(f, "# start %s difficulty %d index %d lives %d\n", start_point_names[START_STAGE],
                h->start.difficulty, h->start.stage_index, h->start.lives);
    else
        fprintf(f, "# start %s\n", start_point_names[h->start.point]);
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

void demo_write_header(FILE* f, const DemoHeader* h) {
    fprintf(f, "# kestavim demo %d\n", h->version);
    write_header_rest(f, h);
}

void demo_write_step(FILE* f, long frame, unsigned held) {
    char letters[8];
    int n = 0;
    for (int b = 0; b < GAME_BUTTONS; b++)
        if (held & (1u << b)) letters[n++] = BUTTON_LETTERS[b];
    if (n == 0) letters[n++] = '-';
    letters[n] = 0;
    fprintf(f, "%ld %s\n", frame, letters);
}

void demo_format_end(char* out, size_t out_size, long frames) {
    snprintf(out, out_size, "# end %ld mode %d difficulty %d stage %d score %d lives %d time %d x %.17g y %.17g",
             frames, (int)game_mode, difficulty, stage_index, score, player.lives, time_left, player.x, player.y);
}

void demo_write_end(FILE* f, long frames) {
    char line[DEMO_END_LINE_MAX];
    demo_format_end(line, sizeof line, frames);
    fprintf(f, "%s\n", line);
}

void demo_apply_start(const DemoHeader* h) {
    if (h->save_given)
        save_data = h->save;
    else
        reset_save();
    apply_key_swap(save_data.key_swap);
    enter_start(&h->start);
}

// Lines longer than this are cut here; only a comment can be that long.
enum { LINE_ROOM = 4096 };

int demo_read(const char* path, int flags, DemoPlayback* out, char* error, size_t error_size) {
    memset(out, 0, sizeof *out);
    out->end_frame = -1;
    LineReader r;
    reader_begin(&r, path, &out->header);
    // --play opens without blocking, so that a FIFO cannot stall the start;
    // only a regular file is read then. A regular file's size is known: one
    // over the limit is refused before any of it is read.
    int fd = open(path, O_RDONLY | O_CLOEXEC | ((flags & DEMO_REGULAR_ONLY) ? O_NONBLOCK : 0));
    struct stat st;
    const char* why = 0;
    if (fd < 0 || fstat(fd, &st) != 0)
        why = strerror(errno);
    else if (S_ISDIR(st.st_mode))
        why = strerror(EISDIR);
    else if ((flags & DEMO_REGULAR_ONLY) && !S_ISREG(st.st_mode))
        why = "not a regular file";
    else if (S_ISREG(st.st_mode) && st.st_size > DEMO_FILE_MAX)
        why = "too large (a demo is at most 64 MiB)";
    FILE* f = why ? 0 : fdopen(fd, "rb");
    if (!f) {
        snprintf(error, error_size, "cannot read the demo %s: %s", r.name, why ? why : strerror(errno));
        if (fd >= 0) close(fd);
        return -1;
    }
    if (flags & DEMO_REGULAR_ONLY) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    r.growable = 1;

    static char text[LINE_ROOM];
    size_t length = 0;  // bytes of the line kept in text
    long long total = 0;
    int number = 0;
    int bad = 0;
    int c;
    for (;;) {
        c = getc_unlocked(f);
        if (c != EOF && c != '\n') {
            if (++total > DEMO_FILE_MAX) {
                snprintf(error, error_size, "cannot read the demo %s: too large (a demo is at most 64 MiB)",
                         r.name);
                bad = 1;
                break;
            }
            if (length < sizeof text) text[length] = (char)c;
            length++;
            continue;
        }
        if (c == EOF && length == 0) break;
        total++;
        TextLine line = {text, length < sizeof text ? length : sizeof text, ++number};
        if (length > sizeof text && !memchr(text, '#', sizeof text)) {
            snprintf(error, error_size, "%s:%d: the line is longer than %d bytes", r.name, number, (int)LINE_ROOM);
            bad = 1;
            break;
        }
        if (read_line(&r, line, error, error_size) != 0) {
            bad = 1;
            break;
        }
        length = 0;
        if (c == EOF) break;
    }
    if (!bad && ferror(f)) {
        snprintf(error, error_size, "cannot read the demo %s: %s", r.name, strerror(errno));
        bad = 1;
    }
    fclose(f);
    if (!bad && header_ended(&r, number, error, error_size) < 0) bad = 1;
    if (!bad && !r.header && (flags & DEMO_NEED_HEADER)) {
        snprintf(error, error_size, "%s:1: not a demo (it does not start with '# kestavim demo %d')", r.name,
                 DEMO_FORMAT_VERSION);
        bad = 1;
    }
    if (bad) {
        free(r.steps);
        return -1;
    }
    out->has_header = r.header;
    out->steps = r.steps;
    out->step_count = r.step_count;
    out->end_frame = r.end_frame;
    return 0;
}

int demo_load(const char* path, DemoPlayback* out, char* error, size_t error_size) {
    return demo_read(path, DEMO_NEED_HEADER | DEMO_REGULAR_ONLY, out, error, error_size);
}

unsigned demo_held_at(DemoPlayback* play, long frame) {
    // Takes in every step that is due, even if frames were skipped. With "R" at 0 and "RJ" at 30,
    // frames 0 to 29 give R and frame 30 gives RJ. The cursor does not go back, so asking for an
    // earlier frame returns the later buttons.
    while (play->next_step < play->step_count && play->steps[play->next_step].frame <= frame)
        play->held = play->steps[play->next_step++].held;
    return play->held;
}

// Why `st` is no file to write a demo to, or 0. The save is compared by
// device and inode, so a link to it (symbolic or hard) is refused as well.
static const char* not_for_a_demo(const struct stat* st) {
    if (S_ISDIR(st->st_mode)) return strerror(EISDIR);
    if (!S_ISREG(st->st_mode)) return "not a regular file";
    struct stat save;
    if (stat("save", &save) == 0 && save.st_dev == st->st_dev && save.st_ino == st->st_ino)
        return "that is the save file";
    return 0;
}

const char* demo_output_refusal(const char* path) {
    struct stat st;
    return stat(path, &st) == 0 ? not_for_a_demo(&st) : 0;
}

int demo_record_open(DemoRecorder* rec, const char* path, char* error, size_t error_size) {
    memset(rec, 0, sizeof *rec);
    escape_unprintable(path, strlen(path), rec->name, sizeof rec->name);
    // Checked before it is opened, so that a FIFO or a device is never
    // opened at all, and again once open (the name could have changed in
    // between); only then is an old file emptied. Opening without blocking
    // keeps a FIFO with no reader from stalling the start. A name with
    // nothing there is created exclusively, so that a refusal knows the file
    // is its own to remove (a file another program made in between, or the
    // end of a dangling link, is opened as it is).
    struct stat st;
    const int flags = O_WRONLY | O_CREAT | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
    const char* why = stat(path, &st) == 0 ? not_for_a_demo(&st) : 0;
    int created = 0;
    int fd = -1;
    if (!why) {
        fd = open(path, flags | O_EXCL, 0666);
        if (fd >= 0)
            created = 1;
        else if (errno == EEXIST)
            fd = open(path, flags, 0666);
        if (fd < 0) why = strerror(errno);
    }
    if (!why && fstat(fd, &st) != 0) why = strerror(errno);
    if (!why) why = not_for_a_demo(&st);
    if (!why && ftruncate(fd, 0) != 0) why = strerror(errno);
    if (!why) {
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        rec->file = fdopen(fd, "wb");
        if (!rec->file) why = strerror(errno);
    }
    if (!why) {
        // Room for far more than the lines of a second of play, so that the
        // file only ever holds whole lines between flushes.
        static char buffer[1 << 16];
        setvbuf(rec->file, buffer, _IOFBF, sizeof buffer);
        // The first line at once: a file that takes no bytes (a full disk,
        // a file size limit) ends the game before it starts.
        fprintf(rec->file, "# kestavim demo %d\n", DEMO_FORMAT_VERSION);
        if (fflush(rec->file) != 0 || ferror(rec->file)) why = strerror(errno);
    }
    if (why) {
        snprintf(error, error_size, "cannot write the demo %s: %s", rec->name, why);
        // A file this open created is removed again: `--record save` before
        // there is a save, or a file that took no bytes, leaves nothing.
        if (created) unlink(path);
        if (rec->file)
            fclose(rec->file);
        else if (fd >= 0)
            close(fd);
        rec->file = 0;
        return -1;
    }
    return 0;
}

// Flushes the file; 0, or -1 with the reason in error.
static int record_flush(DemoRecorder* rec, char* error, size_t error_size) {
    if (fflush(rec->file) == 0 && !ferror(rec->file)) return 0;
    snprintf(error, error_size, "cannot write the demo %s: %s", rec->name, strerror(errno));
    return -1;
}

int demo_record_begin(DemoRecorder* rec, uint32_t seed, const GameStart* start, char* error, size_t error_size) {
    if (!rec->file) return 0;
    DemoHeader h;
    demo_header_now(&h, seed, start);
    write_header_rest(rec->file, &h);
    return record_flush(rec, error, error_size);
}

int demo_record_frame(DemoRecorder* rec, unsigned held, char* error, size_t error_size) {
    if (!rec->file) return 0;
    if (rec->frames == 0 || held != rec->held) demo_write_step(rec->file, rec->frames, held);
    rec->held = held;
    rec->frames += 1;
    return rec->frames % DEMO_FLUSH_FRAMES == 0 ? record_flush(rec, error, error_size) : 0;
}

int demo_record_end(DemoRecorder* rec, char* error, size_t error_size) {
    if (!rec->file) return 0;
    demo_write_end(rec->file, rec->frames);
    int bad = ferror(rec->file);
    if (fclose(rec->file) != 0) bad = 1;
    rec->file = 0;
    if (bad) {
        snprintf(error, error_size, "cannot write the demo %s: it could not be written whole", rec->name);
        return -1;
    }
    return 0;
}
