// settings.ini: reading, the values in force, and the atomic write of what
// the player changed in the game. No SDL here: the file is read before SDL
// starts, and `kestavim --settings` never starts it.
#include "platform/settings.h"

#include <ctype.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/escaped_text.h"
#include "platform/file_write.h"
#include "platform/input.h"
#include "platform/options.h"
#include "platform/view_scale.h"

// Keeps the file's own text beside the values parsed from it, so a later write can change single
// lines and leave the others as they stand. Once the path is found, read_settings sets the
// defaults, copies the file into s->text and parses it line by line. Three arrays indexed by
// setting tie the steps together: line (where the file sets it, 0 for nowhere), source (who gave
// the value in force) and changed (what the next write must carry). The writer builds the new text
// from these, swaps it in by a rename, and then updates text and line numbers for the next write.
static_assert((int)SETTINGS_PATH_MAX == (int)FILE_WRITE_PATH_MAX, "a settings path fits the file helpers' buffers");

// Indexed by the SETTING_ constants, so both must keep the same order. The six buttons come last
// and in a row: their place in s->binding is the key minus SETTING_LEFT.
static const char* const setting_names[SETTING_COUNT] = {
    "window", "scale", "music_volume", "effects_volume", "mute", "left", "right", "up", "down", "jump", "shot",
};

// A key out of range gives an empty string rather than null, so the result can go straight into a
// "%s".
const char* setting_name(int key) { return key >= 0 && key < SETTING_COUNT ? setting_names[key] : ""; }

// SDL 1.2's key codes and the names SDL_GetKeyName gives them (the printable
// keys are their own character, a..z and 0..9 added below), then a few names
// spelt out for keys whose own name is awkward in a list. The first name of a
// code is the one written ("comma", never the list's separator).
struct KeyName {
    int code;
    const char* name;
};
// clang-format off
static const KeyName key_names[] = {
    {8, "backspace"},     {9, "tab"},           {12, "clear"},         {13, "return"},         {19, "pause"},
    {27, "escape"},       {32, "space"},        {33, "!"},             {34, "\""},             {35, "#"},
    {36, "$"},            {38, "&"},            {39, "'"},             {40, "("},              {41, ")"},
    {42, "*"},            {43, "+"},            {44, "comma"},             {45, "-"},              {46, "."},
    {47, "/"},            {58, ":"},            {59, ";"},             {60, "<"},              {61, "="},
    {62, ">"},            {63, "?"},            {64, "@"},             {91, "["},              {92, "\\"},
    {93, "]"},            {94, "^"},            {95, "_"},             {96, "`"},              {127, "delete"},
    {256, "[0]"},         {257, "[1]"},         {258, "[2]"},          {259, "[3]"},           {260, "[4]"},
    {261, "[5]"},         {262, "[6]"},         {263, "[7]"},          {264, "[8]"},           {265, "[9]"},
    {266, "[.]"},         {267, "[/]"},         {268, "[*]"},          {269, "[-]"},           {270, "[+]"},
    {271, "enter"},       {272, "equals"},      {273, "up"},           {274, "down"},          {275, "right"},
    {276, "left"},        {277, "insert"},      {278, "home"},         {279, "end"},           {280, "page up"},
    {281, "page down"},   {282, "f1"},          {283, "f2"},           {284, "f3"},            {285, "f4"},
    {286, "f5"},          {287, "f6"},          {288, "f7"},           {289, "f8"},            {290, "f9"},
    {291, "f10"},         {292, "f11"},         {293, "f12"},          {294, "f13"},           {295, "f14"},
    {296, "f15"},         {300, "numlock"},     {301, "caps lock"},    {302, "scroll lock"},   {303, "right shift"},
    {304, "left shift"},  {305, "right ctrl"},  {306, "left ctrl"},    {307, "right alt"},     {308, "left alt"},
    {309, "right meta"},  {310, "left meta"},   {311, "left super"},   {312, "right super"},   {313, "alt gr"},
    {316, "print screen"}, {319, "menu"},
    // Spelt out.
    {44, ","},            {35, "hash"},         {269, "keypad minus"}, {270, "keypad plus"},   {271, "keypad enter"},
    {256, "keypad 0"},    {257, "keypad 1"},    {258, "keypad 2"},     {259, "keypad 3"},      {260, "keypad 4"},
    {261, "keypad 5"},    {262, "keypad 6"},    {263, "keypad 7"},     {264, "keypad 8"},      {265, "keypad 9"},
};
// clang-format on

static char letter_names[36][2];  // "a".."z", "0".."9"

// Null for a code that is no lower-case letter or digit. The slots are static, so a returned
// pointer stays valid, and a repeated call writes the same two bytes again. Letters take slots 0
// to 25 and digits 26 to 35: '7' goes to 26 + 7 = 33.
static const char* letter_name(int code) {
    int i = code >= 'a' && code <= 'z' ? code - 'a' : code >= '0' && code <= '9' ? 26 + code - '0' : -1;
    if (i < 0) return 0;
    letter_names[i][0] = (char)code;
    letter_names[i][1] = 0;
    return letter_names[i];
}

// Case does not matter: "A" and "a" both give 97. Single letters and digits are answered before
// the table, which does not hold them; other single characters such as "-" are found in the table.
// -1 for an unknown name.
int key_code_by_name(const char* name) {
    size_t n = strlen(name);
    if (n == 1) {
        int c = tolower((unsigned char)name[0]);
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return c;
    }
    for (const KeyName& k : key_names)
        if (strcasecmp(k.name, name) == 0) return k.code;
    return -1;
}

// Null when the code has no name, so callers must check before printing it. The table is searched
// from the front: 269 comes out as "[-]", though "keypad minus" is read as well.
const char* key_name_of(int code) {
    const char* letter = letter_name(code);
    if (letter) return letter;
    for (const KeyName& k : key_names)
        if (k.code == code) return k.name;
    return 0;
}

// The memset matters as much as the values after it: it empties path, text and messages, and sets
// every line to 0 (not in the file) and every changed mark to 0 (nothing to write).
void default_settings(Settings* s) {
    memset(s, 0, sizeof *s);
    s->window = ASK_FULLSCREEN;
    s->scale = WINDOW_SCALE_DEFAULT;
    s->music_volume = VOLUME_MAX;
    s->effects_volume = VOLUME_MAX;
    s->mute = 0;
    memcpy(s->binding, default_button_bindings, sizeof s->binding);
    s->file_state = SETTINGS_FILE_NONE;
}

// On failure out is left empty as well as -1 returned; read_settings takes an empty path to mean
// that there is no file. XDG_CONFIG_HOME counts when it is an absolute path; a relative or empty
// one falls through to HOME.
int settings_path_for(int cwd_holds_binary, const char* xdg_config_home, const char* home, char* out, size_t out_size) {
    int n;
    out[0] = 0;
    if (cwd_holds_binary)
        n = snprintf(out, out_size, "settings.ini");
    else if (xdg_config_home && xdg_config_home[0] == '/')
        n = snprintf(out, out_size, "%s/kestavim/settings.ini", xdg_config_home);
    else if (home && home[0] != 0)
        n = snprintf(out, out_size, "%s/.config/kestavim/settings.ini", home);
    else
        return -1;
    // snprintf returns the length it wanted, so a result of out_size or more means the path was
    // cut. A cut path could name some other file, so it is dropped whole.
    if (n < 0 || (size_t)n >= out_size) {
        out[0] = 0;
        return -1;
    }
    return 0;
}

// Prefers settings.ini in the current directory when the running binary lies there too. If the
// link to the binary cannot be read, here stays 0 and the environment decides.
int find_settings_path(char* out, size_t out_size) {
    // The same directory, not the same name: both are compared by device and inode.
    int here = 0;
    char exe[SETTINGS_PATH_MAX];
    // readlink adds no terminator, hence the byte kept back for the zero set below.
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n > 0) {
        exe[n] = 0;
        char* slash = strrchr(exe, '/');
        if (slash) {
            // Cutting at the last slash leaves the binary's directory. For a binary in the root
            // the slash is the whole directory and must stay: "/kestavim" becomes "/", not an
            // empty string.
            if (slash == exe)
                slash[1] = 0;
            else
                *slash = 0;
            struct stat a, b;
            here = stat(exe, &a) == 0 && stat(".", &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
        }
    }
    if (here) {
        // Named in full, so that messages and --settings say where it is.
        char cwd[SETTINGS_PATH_MAX];
        // In the root the directory's own slash is left out, giving "/settings.ini" and not
        // "//settings.ini". If the full name cannot be had or does not fit, the plain relative
        // name from settings_path_for serves instead.
        if (getcwd(cwd, sizeof cwd)) {
            int m = snprintf(out, out_size, "%s/settings.ini", strcmp(cwd, "/") == 0 ? "" : cwd);
            if (m > 0 && (size_t)m < out_size) return 0;
        }
    }
    return settings_path_for(here, getenv("XDG_CONFIG_HOME"), getenv("HOME"), out, out_size);
}

// Messages quote the file, which may hold any bytes: control bytes are
// shown as \xNN, so a message is one line and sets no terminal state.
static void add_message(Settings* s, const char* name, int line, const char* format, ...) {
    // Past the limit the text is dropped but the count still grows, so load_player_settings can
    // say how many more there were. Readers of s->message must therefore stop at
    // SETTINGS_MESSAGE_MAX as well as at the count.
    if (s->message_count < SETTINGS_MESSAGE_MAX) {
        char raw[SETTINGS_MESSAGE_CHARS];
        // Line 0: the whole file.
        int used =
            line > 0 ? snprintf(raw, sizeof raw, "%s:%d: ", name, line) : snprintf(raw, sizeof raw, "%s: ", name);
        if (used < 0) used = 0;
        // A very long name can fill raw by itself; used is then the wanted length, beyond the
        // buffer, and must not serve as an offset.
        if (used < (int)sizeof raw) {
            va_list args;
            va_start(args, format);
            vsnprintf(raw + used, sizeof raw - (size_t)used, format, args);
            va_end(args);
        }
        escape_unprintable(raw, strlen(raw), s->message[s->message_count], SETTINGS_MESSAGE_CHARS);
    }
    s->message_count += 1;
}

// Whole numbers in plain decimal digits, at most three.
static int parse_small_number(const char* v, int low, int high, int* out) {
    size_t n = strlen(v);
    // Three digits keep x at 999 or less, so the sum cannot overflow. Leading zeros count as
    // digits: "007" is 7, but "0100" is refused. Signs and blanks fail the digit test.
    if (n == 0 || n > 3) return -1;
    int x = 0;
    for (size_t i = 0; i < n; i++) {
        if (!isdigit((unsigned char)v[i])) return -1;
        x = 10 * x + (v[i] - '0');
    }
    if (x < low || x > high) return -1;
    *out = x;
    return 0;
}

// Copies [begin, end) without the blanks at either end.
static void trimmed(const char* begin, const char* end, char* out, size_t out_size) {
    while (begin < end && isspace((unsigned char)*begin)) begin++;
    while (end > begin && isspace((unsigned char)end[-1])) end--;
    // Text that does not fit is cut without a sign, so a caller that cares must compare lengths
    // itself, as parse_binding_row does. The result always ends in a zero.
    size_t n = (size_t)(end - begin);
    if (n >= out_size) n = out_size - 1;
    memcpy(out, begin, n);
    out[n] = 0;
}

// One binding: a key name, "button N" (pad 0's button N, 0..11) or
// "axis N-" / "axis N+" (pad 0's axis 0, x, or 1, y, pushed that way).
static int parse_binding(const char* entry, int* code) {
    // Pad inputs are offsets from JOYSTICK_CODE_BASE: 0 to 3 for the axis directions, 8 and up for
    // the buttons. "axis 1+" gives 2 * 1 + 1 = 3 and "button 3" gives 8 + 3 = 11. format_setting
    // undoes this sum, so the two must change together.
    int b = 0;
    if (strncasecmp(entry, "button ", 7) == 0 && parse_small_number(entry + 7, 0, JOYSTICK_BUTTONS - 1, &b) == 0) {
        *code = JOYSTICK_CODE_BASE + 8 + b;
        return 0;
    }
    if (strncasecmp(entry, "axis ", 5) == 0 && strlen(entry) == 7 && (entry[5] == '0' || entry[5] == '1') &&
        (entry[6] == '-' || entry[6] == '+')) {
        *code = JOYSTICK_CODE_BASE + 2 * (entry[5] - '0') + (entry[6] == '+');
        return 0;
    }
    *code = key_code_by_name(entry);
    return *code < 0 ? -1 : 0;
}

// Relies on each keyboard code lying below JOYSTICK_CODE_BASE. BINDING_NONE must be sorted out
// beforehand, as the callers do with their test for a negative code.
static int is_pad_code(int code) { return code >= JOYSTICK_CODE_BASE; }

// Keys of one row followed by the pad inputs of another: the row the title's
// key swap gives. -1 if they are more than four.
static int keys_then_pads(const int* keys_row, const int* pads_row, int* out) {
    // The first pass takes the keys of keys_row, the second the pad inputs of pads_row. Two keys
    // followed by three pad inputs would make five, so the result is -1, with out partly filled.
    int n = 0;
    for (int pass = 0; pass < 2; pass++)
        for (int k = 0; k < SETTINGS_BINDINGS; k++) {
            const int c = pass == 0 ? keys_row[k] : pads_row[k];
            if (c < 0 || is_pad_code(c) != (pass == 1)) continue;
            if (n == SETTINGS_BINDINGS) return -1;
            out[n++] = c;
        }
    while (n < SETTINGS_BINDINGS) out[n++] = BINDING_NONE;
    return 0;
}

// Reads the comma-separated entries of a button's line into `row`. The
// entries are a set: one given twice counts once.
static int parse_binding_row(Settings* s, const char* name, int line, const char* value, int* row) {
    // The row is filled in as entries are read, so after a -1 it may hold some of them; parse_line
    // copies it into the settings after a success.
    for (int k = 0; k < SETTINGS_BINDINGS; k++) row[k] = BINDING_NONE;
    if (value[0] == 0) {
        add_message(s, name, line, "no binding given (a key name, \"button N\" or \"axis N-\"/\"axis N+\")");
        return -1;
    }
    int n = 0;
    const char* p = value;
    for (;;) {
        const char* comma = strchr(p, ',');
        const char* end = comma ? comma : p + strlen(p);
        char entry[32];
        trimmed(p, end, entry, sizeof entry);
        int code = BINDING_NONE;
        // The length is checked before trimming, blanks included, because trimmed would cut a long
        // entry to 31 bytes and the shortened text might pass as a name. An empty entry is refused
        // too, so "a,,b" and a trailing comma make the whole line bad.
        if (entry[0] == 0 || (size_t)(end - p) >= sizeof entry || parse_binding(entry, &code) != 0) {
            char shown[48];
            trimmed(p, end, shown, sizeof shown);
            add_message(s, name, line, "'%s' is no key name, \"button N\" (0..11) or \"axis N-\"/\"axis N+\" (0, 1)",
                        shown);
            return -1;
        }
        // The check for a repeat comes before the check for room, so a full row still accepts an
        // entry it already holds: "a, b, c, d, A" is four bindings, not five.
        int seen = 0;
        for (int k = 0; k < n; k++) seen |= row[k] == code;
        if (!seen) {
            if (n == SETTINGS_BINDINGS) {
                add_message(s, name, line, "more than %d bindings for one button", SETTINGS_BINDINGS);
                return -1;
            }
            row[n++] = code;
        }
        if (!comma) break;
        p = comma + 1;
    }
    return 0;
}

// Either takes over the whole line or adds one message and leaves the settings as they were; blank
// lines and comments do neither.
static void parse_line(Settings* s, const char* name, int line, const char* text, size_t length) {
    char whole[512];
    if (length >= sizeof whole) {
        add_message(s, name, line, "line longer than %d bytes", (int)sizeof whole - 1);
        return;
    }
    trimmed(text, text + length, whole, sizeof whole);
    // A comment needs a line of its own. In "scale = 2 # big" the value is "2 # big", which is
    // refused.
    if (whole[0] == 0 || whole[0] == '#' || whole[0] == ';') return;
    // The first equals sign splits the line, so a later one belongs to the value: "jump = =" binds
    // the equals key.
    const char* eq = strchr(whole, '=');
    if (!eq) {
        add_message(s, name, line, "not \"key = value\"");
        return;
    }
    char key[32], value[480];
    trimmed(whole, eq, key, sizeof key);
    trimmed(eq + 1, whole + strlen(whole), value, sizeof value);
    int which = -1;
    for (int i = 0; i < SETTING_COUNT; i++)
        if (strcasecmp(key, setting_names[i]) == 0) which = i;
    // A key longer than 31 bytes was cut, but no setting name is that long, so it still ends up
    // here as unknown.
    if (which < 0) {
        add_message(s, name, line, "unknown key '%.40s'", key);
        return;
    }
    // The first good line for a key wins. A refused line leaves s->line at 0, so a correct one
    // further down still counts.
    if (s->line[which] != 0) {
        add_message(s, name, line, "%s is already set on line %d", setting_names[which], s->line[which]);
        return;
    }
    int x = 0;
    switch (which) {
    case SETTING_WINDOW:
        if (strcasecmp(value, "ask") == 0)
            x = ASK_FULLSCREEN;
        else if (strcasecmp(value, "window") == 0)
            x = SETTING_WINDOWED;
        else if (strcasecmp(value, "fullscreen") == 0)
            x = SETTING_FULLSCREEN;
        else {
            add_message(s, name, line, "window wants ask, window or fullscreen, not '%.40s'", value);
            return;
        }
        s->window = x;
        break;
    case SETTING_SCALE:
        if (parse_small_number(value, WINDOW_SCALE_MIN, WINDOW_SCALE_MAX, &x) != 0) {
            add_message(s, name, line, "scale wants a whole number from %d to %d, not '%.40s'", WINDOW_SCALE_MIN,
                        WINDOW_SCALE_MAX, value);
            return;
        }
        s->scale = x;
        break;
    case SETTING_MUSIC_VOLUME:
    case SETTING_EFFECTS_VOLUME:
        if (parse_small_number(value, 0, VOLUME_MAX, &x) != 0) {
            add_message(s, name, line, "%s wants a whole number from 0 to %d, not '%.40s'", setting_names[which],
                        VOLUME_MAX, value);
            return;
        }
        if (which == SETTING_MUSIC_VOLUME)
            s->music_volume = x;
        else
            s->effects_volume = x;
        break;
    case SETTING_MUTE:
        if (strcasecmp(value, "yes") == 0)
            x = 1;
        else if (strcasecmp(value, "no") == 0)
            x = 0;
        else {
            add_message(s, name, line, "mute wants yes or no, not '%.40s'", value);
            return;
        }
        s->mute = x;
        break;
    default: {
        // Parsed into a local row first, so that a bad entry late in the line leaves the button's
        // earlier bindings whole.
        int row[SETTINGS_BINDINGS];
        if (parse_binding_row(s, name, line, value, row) != 0) return;
        const int button = which - SETTING_LEFT;
        memcpy(s->binding[button], row, sizeof row);
        break;
    }
    }
    // Reached when the value was accepted. The line number does two jobs: it catches a second line
    // for the key and tells the writer which line to replace.
    s->source[which] = FROM_FILE;
    s->line[which] = line;
}

// 1 if both rows the title's key swap gives jump and shot fit in four.
static int swap_fits(const Settings* s) {
    // The swapped rows are built for the count alone and thrown away.
    int swapped[SETTINGS_BINDINGS];
    return keys_then_pads(s->binding[BUTTON_SHOT], s->binding[BUTTON_JUMP], swapped) == 0 &&
           keys_then_pads(s->binding[BUTTON_JUMP], s->binding[BUTTON_SHOT], swapped) == 0;
}

// The title's key swap trades the keys of jump and shot and keeps their pad
// inputs, so both swapped rows must fit in four. When the file's rows do not,
// the later of the two lines is refused (then the other too, if its row does
// not fit beside the default one); the check is made once the whole file is
// read, so the lines' order does not matter to which rows fit.
static void refuse_rows_that_do_not_swap(Settings* s, const char* name) {
    for (int pass = 0; pass < 2 && !swap_fits(s); pass++) {
        const int jump_line = s->line[SETTING_JUMP], shot_line = s->line[SETTING_SHOT];
        const int key = jump_line > shot_line ? SETTING_JUMP : SETTING_SHOT;
        const int button = key - SETTING_LEFT;
        // The message needs the line number, so it must come before the line is set to 0 below.
        add_message(s, name, s->line[key], "with the key swap on, jump or shot would have more than %d bindings",
                    SETTINGS_BINDINGS);
        memcpy(s->binding[button], default_button_bindings[button], sizeof s->binding[button]);
        s->source[key] = FROM_DEFAULT;
        s->line[key] = 0;
    }
}

// Adds to what s already holds, so default_settings must have run before. A last line without a
// newline is read like the others.
void parse_settings_text(Settings* s, const char* text, size_t length, const char* name) {
    int line = 1;
    size_t start = 0;
    while (start < length) {
        size_t end = start;
        while (end < length && text[end] != '\n') end++;
        // The parsing below works on C strings, which would end at a zero byte and let the rest of
        // the line vanish unnoticed.
        if (memchr(text + start, 0, end - start))
            add_message(s, name, line, "a zero byte in the line");
        else
            parse_line(s, name, line, text + start, end - start);
        start = end + 1;
        line += 1;
    }
    refuse_rows_that_do_not_swap(s, name);
}

// Reads up to size bytes; the count read.
static size_t read_fully(int fd, char* buffer, size_t size) {
    // read may return less than was asked for, so it is repeated until the buffer is full or
    // nothing more comes; a call interrupted by a signal is tried again.
    size_t got = 0;
    while (got < size) {
        ssize_t n = read(fd, buffer + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += (size_t)n;
    }
    return got;
}

// Gives usable values whatever the file is like, with the outcome in file_state. ABSENT lets a
// later write create the file, while UNUSABLE keeps write_settings from replacing something that
// could not be read.
void read_settings(Settings* s, const char* path) {
    default_settings(s);
    if (!path || path[0] == 0) return;
    snprintf(s->path, sizeof s->path, "%s", path);
    // Without blocking, so a FIFO cannot stall the start; only a regular file is read.
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) {
            s->file_state = SETTINGS_FILE_ABSENT;
        } else {
            s->file_state = SETTINGS_FILE_UNUSABLE;
            add_message(s, path, 0, "cannot be read (%s); the defaults apply", strerror(errno));
        }
        return;
    }
    struct stat st;
    // Asked of the open descriptor, not of the path, so the answer is about the very file that is
    // read next.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        s->file_state = SETTINGS_FILE_UNUSABLE;
        add_message(s, path, 0, "not a regular file; the defaults apply");
        return;
    }
    // One byte more than the limit tells a file that is too long.
    static char buffer[SETTINGS_TEXT_MAX + 1];
    size_t got = read_fully(fd, buffer, sizeof buffer);
    close(fd);
    // The longest text accepted is SETTINGS_TEXT_MAX - 1 bytes, which leaves room for the closing
    // zero.
    if (got > SETTINGS_TEXT_MAX - 1) {
        s->file_state = SETTINGS_FILE_UNUSABLE;
        add_message(s, path, 0, "longer than %d bytes; the defaults apply", SETTINGS_TEXT_MAX - 1);
        return;
    }
    memcpy(s->text, buffer, got);
    s->text[got] = 0;
    s->text_length = got;
    s->file_state = SETTINGS_FILE_READ;
    parse_settings_text(s, s->text, got, path);
}

// Writes a value in the spelling parse_line reads, so that a written file gives the same settings
// back. An unknown key leaves out empty.
void format_setting(const Settings* s, int key, char* out, size_t out_size) {
    out[0] = 0;
    switch (key) {
    case SETTING_WINDOW:
        snprintf(out, out_size, "%s",
                 s->window == SETTING_WINDOWED     ? "window"
                 : s->window == SETTING_FULLSCREEN ? "fullscreen"
                                                   : "ask");
        return;
    case SETTING_SCALE: snprintf(out, out_size, "%d", s->scale); return;
    case SETTING_MUSIC_VOLUME: snprintf(out, out_size, "%d", s->music_volume); return;
    case SETTING_EFFECTS_VOLUME: snprintf(out, out_size, "%d", s->effects_volume); return;
    case SETTING_MUTE: snprintf(out, out_size, "%s", s->mute ? "yes" : "no"); return;
    default: break;
    }
    if (key < SETTING_LEFT || key >= SETTING_COUNT) return;
    size_t used = 0;
    const int* row = s->binding[key - SETTING_LEFT];
    for (int k = 0; k < SETTINGS_BINDINGS; k++) {
        const int c = row[k];
        if (c < 0) continue;
        char entry[32];
        if (is_pad_code(c)) {
            // The reverse of parse_binding: offset 3 is 3 / 2 = 1 and odd, so "axis 1+"; offset 11
            // is "button 3".
            const int e = (c - JOYSTICK_CODE_BASE) % 64;
            if (e < 4)
                snprintf(entry, sizeof entry, "axis %d%c", e / 2, e % 2 ? '+' : '-');
            else
                snprintf(entry, sizeof entry, "button %d", e - 8);
        } else {
            const char* name = key_name_of(c);
            // A code without a name has no spelling the parser could read back, so it is left out
            // of the list.
            if (name)
                snprintf(entry, sizeof entry, "%s", name);
            else
                continue;
        }
        int n = snprintf(out + used, out_size - used, "%s%s", used ? ", " : "", entry);
        if (n < 0 || used + (size_t)n >= out_size) return;
        used += (size_t)n;
    }
}

long settings_text_with_changes(const Settings* s, char* out, size_t out_size) {
    size_t used = 0;
    auto put = [&](const char* p, size_t n) {
        // Stopping at equality keeps one byte free for the zero set at the end.
        if (used + n >= out_size) return false;
        memcpy(out + used, p, n);
        used += n;
        return true;
    };
    auto put_setting = [&](int key) {
        char value[160], line[200];
        format_setting(s, key, value, sizeof value);
        int n = snprintf(line, sizeof line, "%s = %s\n", setting_names[key], value);
        return n > 0 && (size_t)n < sizeof line && put(line, (size_t)n);
    };
    const char* text = s->file_state == SETTINGS_FILE_READ ? s->text : "";
    const size_t length = s->file_state == SETTINGS_FILE_READ ? s->text_length : 0;
    int line = 1;
    size_t start = 0;
    while (start < length) {
        size_t end = start;
        while (end < length && text[end] != '\n') end++;
        int replaced = -1;
        // The changed mark decides, not the source, so a value given on the command line does not
        // reach the file by itself. Lines are counted as in parse_settings_text, or the numbers
        // would not match.
        for (int k = 0; k < SETTING_COUNT; k++)
            if (s->changed[k] && s->line[k] == line) replaced = k;
        if (replaced >= 0) {
            if (!put_setting(replaced)) return -1;
        } else {
            // The newline is added by hand, so a last line that lacked one gains it and an
            // appended setting starts on its own line.
            if (!put(text + start, end - start) || !put("\n", 1)) return -1;
        }
        start = end + 1;
        line += 1;
    }
    // Settings the file does not set go at the end in key order; write_settings numbers them in
    // that same order.
    for (int k = 0; k < SETTING_COUNT; k++)
        if (s->changed[k] && s->line[k] == 0 && !put_setting(k)) return -1;
    out[used] = 0;
    return (long)used;
}

// The directory of path ("." without one), made with its missing parents.
static void make_directory_of(const char* path, char* dir) {
    directory_of(path, dir);
    if (!strchr(path, '/')) return;
    const size_t n = strlen(dir);
    // Cuts dir at each slash in turn and at its end: "/a/b" makes "/a" at i = 2 and "/a/b" at i =
    // 4. Starting at 1 skips the root's slash.
    for (size_t i = 1; i <= n; i++) {
        if (dir[i] != '/' && dir[i] != 0) continue;
        char keep = dir[i];
        dir[i] = 0;
        mkdir(dir, 0777);  // an existing one is fine; a failure shows when the file is made
        dir[i] = keep;
    }
}

// 0 when written or when there is nothing to write, -1 on failure. The changed marks are cleared
// at the very end, so after a failure they still stand and the next call tries again.
int write_settings(Settings* s) {
    int any = 0;
    for (int k = 0; k < SETTING_COUNT; k++) any |= s->changed[k];
    if (!any || s->path[0] == 0 || s->file_state == SETTINGS_FILE_NONE || s->file_state == SETTINGS_FILE_UNUSABLE)
        return 0;
    static char text[SETTINGS_TEXT_MAX];
    long length = settings_text_with_changes(s, text, sizeof text);
    if (length < 0) return -1;
    char target[SETTINGS_PATH_MAX], dir[SETTINGS_PATH_MAX], temp[SETTINGS_PATH_MAX];
    if (write_target(s->path, target) != 0) return -1;
    make_directory_of(target, dir);
    remove_stale_temporaries(dir, target);
    // An existing file keeps its mode; a new one gets a plain file's.
    struct stat st;
    mode_t mode;
    if (stat(target, &st) == 0) {
        if (!S_ISREG(st.st_mode)) return -1;
        mode = st.st_mode & 07777;
    } else {
        // The mask can be read only by setting it, so it is put back at once. A mask of 022 gives
        // mode 0644.
        mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    // The temporary's name extends the target's, which puts both in one directory and so on one
    // file system, as rename needs.
    int n = snprintf(temp, sizeof temp, "%s.tmp-XXXXXX", target);
    if (n < 0 || n >= (int)sizeof temp) return -1;
    int fd = mkstemp(temp);
    if (fd < 0) return -1;
    // mkstemp makes the file readable by its owner alone, hence the fchmod. The data is synced
    // before the rename, so that after a crash the name does not lead to a file whose contents had
    // not reached the disk.
    int ok = write_fully(fd, text, (size_t)length) == 0 && fchmod(fd, mode) == 0;
    ok = ok && fsync(fd) == 0;
    // close stands first in the test so that the descriptor is released even when an earlier step
    // failed.
    ok = close(fd) == 0 && ok;
    if (!ok || rename(temp, target) != 0) {
        unlink(temp);
        return -1;
    }
    // Syncing the directory makes the rename itself last. A failure here is not reported, as the
    // new file is already in place.
    int dir_fd = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd >= 0) {
        fsync(dir_fd);
        close(dir_fd);
    }
    // The new text is the file now: later changes edit its lines, and the
    // keys appended at its end have lines of their own.
    int line = 0;
    // Counts the lines of the old text, so it must run before s->text is overwritten below. A last
    // line without a newline counts too.
    for (size_t i = 0; i < s->text_length; i++)
        if (s->text[i] == '\n' || i + 1 == s->text_length) line += 1;
    for (int k = 0; k < SETTING_COUNT; k++)
        if (s->changed[k] && s->line[k] == 0) s->line[k] = ++line;
    // The extra byte is the closing zero, which settings_text_with_changes does not count in its
    // length.
    memcpy(s->text, text, (size_t)length + 1);
    s->text_length = (size_t)length;
    s->file_state = SETTINGS_FILE_READ;
    for (int k = 0; k < SETTING_COUNT; k++) s->changed[k] = 0;
    return 0;
}

// stdio_file must be a FILE*. The notes after the values are for reading: parse_line would take
// them as part of the value and refuse the line.
void print_settings(const Settings* s, void* stdio_file) {
    FILE* f = (FILE*)stdio_file;
    const char* state = s->file_state == SETTINGS_FILE_READ       ? "read"
                        : s->file_state == SETTINGS_FILE_ABSENT   ? "not there yet: every value is the default"
                        : s->file_state == SETTINGS_FILE_UNUSABLE ? "not usable: every value is the default"
                                                                  : "none";
    if (s->path[0])
        fprintf(f, "# settings file: %s (%s)\n", s->path, state);
    else
        fprintf(f, "# settings file: none (neither XDG_CONFIG_HOME nor HOME is set)\n");
    for (int k = 0; k < SETTING_COUNT; k++) {
        char value[160], line[200];
        format_setting(s, k, value, sizeof value);
        snprintf(line, sizeof line, "%s = %s", setting_names[k], value);
        switch (s->source[k]) {
        case FROM_FILE: fprintf(f, "%-40s # settings file, line %d\n", line, s->line[k]); break;
        case FROM_COMMAND_LINE: fprintf(f, "%-40s # command line\n", line); break;
        case FROM_GAME: fprintf(f, "%-40s # changed in the game\n", line); break;
        default: fprintf(f, "%-40s # default\n", line); break;
        }
    }
}
