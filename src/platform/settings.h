// The player's settings file, settings.ini: plain `key = value` lines, `#`
// or `;` starting a comment line. It holds how the game starts (window or
// full screen or the question, the window's scale), the volume and the
// bindings of the six game buttons. With no file every value is the game's
// own default, so the game behaves as without settings.
//
// Where it lives: the game started in the directory that holds its own
// binary (a build or an unpacked directory) uses ./settings.ini, beside its
// save; any other start uses $XDG_CONFIG_HOME/kestavim/settings.ini, or
// ~/.config/kestavim/settings.ini when XDG_CONFIG_HOME is unset or relative.
//
// The game never rewrites the file unless the player changes a setting in
// the game (the volume keys, the window's size); then only the changed lines
// are replaced (or added), every other line, comments and bad lines included,
// stays as it was, and the new file replaces the old one atomically.
#pragma once
#include <stddef.h>

// The settings, in the file's order. Each has one line in the file.
enum SettingKey {
    SETTING_WINDOW = 0,
    SETTING_SCALE,
    SETTING_MUSIC_VOLUME,
    SETTING_EFFECTS_VOLUME,
    SETTING_MUTE,
    SETTING_LEFT,  // the six buttons' bindings follow in VirtualButton order
    SETTING_RIGHT,
    SETTING_UP,
    SETTING_DOWN,
    SETTING_JUMP,
    SETTING_SHOT,
    SETTING_COUNT,
};

// Where a value in force came from.
enum SettingSource { FROM_DEFAULT = 0, FROM_FILE, FROM_COMMAND_LINE, FROM_GAME };

enum {
    SETTINGS_BUTTONS = 6,       // left, right, up, down, jump, shot
    SETTINGS_BINDINGS = 4,      // per button, keys and pad inputs together
    SETTINGS_PATH_MAX = 4096,   // bytes with the terminating zero
    SETTINGS_TEXT_MAX = 16384,  // a longer file is not read (nor written over)
    SETTINGS_MESSAGE_MAX = 8,   // bad lines kept for reporting; more are counted
    // A message names the file by its whole path, then the line and the reason (which quotes at most a
    // line's value, its control bytes four characters each).
    SETTINGS_MESSAGE_CHARS = SETTINGS_PATH_MAX + 1024,
    VOLUME_MAX = 100,
    VOLUME_STEP = 10,
};

// Settings.window: ASK_FULLSCREEN (platform/options.h) or these.
enum { SETTING_WINDOWED = 0, SETTING_FULLSCREEN = 1 };

// Every value in force and where it came from. Whole program: filled at start
// by read_settings (and the command line), changed by the volume keys and the
// window's size; the file's text is kept so a write can keep its other lines.
struct Settings {
    int window;                                        // ASK_FULLSCREEN (-1), SETTING_WINDOWED or SETTING_FULLSCREEN
    int scale;                                         // window pixels per logical pixel, 1..8
    int music_volume;                                  // 0..100, percent of the tunes' own level
    int effects_volume;                                // 0..100, percent of the samples' own level
    int mute;                                          // 1: silent, the two volumes kept
    int binding[SETTINGS_BUTTONS][SETTINGS_BINDINGS];  // codes as platform/input.h's, -1 none
    int source[SETTING_COUNT];                         // SettingSource
    int line[SETTING_COUNT];                           // the file's line that set it, 0 if none
    int changed[SETTING_COUNT];                        // 1: changed in the game, to be written

    char path[SETTINGS_PATH_MAX];  // the file; "" when there is no place for one
    int file_state;                // SETTINGS_FILE_*
    char text[SETTINGS_TEXT_MAX];  // the file as read (file_state SETTINGS_FILE_READ)
    size_t text_length;

    // Bad lines, in the file's order: "PATH:LINE: reason" ("PATH: reason" for the whole file).
    char message[SETTINGS_MESSAGE_MAX][SETTINGS_MESSAGE_CHARS];
    int message_count;  // all of them, also those beyond the kept ones
};

enum {
    SETTINGS_FILE_NONE = 0,      // no path (no HOME), nothing read, nothing written
    SETTINGS_FILE_ABSENT = 1,    // nothing at the path yet; a change creates the file
    SETTINGS_FILE_READ = 2,      // read; its text is kept
    SETTINGS_FILE_UNUSABLE = 3,  // there but unreadable, too long or not a regular file: never written
};

// The game's defaults: the question at start, scale 2, full volume, not
// muted, input.h's default bindings. Sources FROM_DEFAULT, no path.
void default_settings(Settings* s);

// The path rule above: `cwd_holds_binary` 1 for ./settings.ini, else from
// `xdg_config_home` and `home` (either may be 0). Writes "" and returns -1
// when there is no place (neither an absolute XDG_CONFIG_HOME nor a HOME) or
// the path would be too long; 0 otherwise.
int settings_path_for(int cwd_holds_binary, const char* xdg_config_home, const char* home, char* out, size_t out_size);

// The path for this process: whether the working directory holds the running
// binary (/proc/self/exe), and the environment.
int find_settings_path(char* out, size_t out_size);

// Applies `length` bytes of file text over s (which holds the defaults or
// earlier values). Each good line sets its value (source FROM_FILE, its line
// number); each bad line adds a message "NAME:LINE: reason" and changes
// nothing. `name` is the file's path as reported.
void parse_settings_text(Settings* s, const char* text, size_t length, const char* name);

// default_settings, then the file at `path` (may be "": none). Bad lines are
// kept in s->message; the caller reports them.
void read_settings(Settings* s, const char* path);

// The value of setting `key` as the file writes it ("ask", "3", "z, button 0").
void format_setting(const Settings* s, int key, char* out, size_t out_size);

// The name of setting `key` in the file ("window", "music_volume", "jump").
const char* setting_name(int key);

// The text the file would hold after the changes: the read text with each
// changed key's line replaced (the line that set it), and the changed keys the
// file lacked appended. The length, or -1 if it would not fit in out_size.
long settings_text_with_changes(const Settings* s, char* out, size_t out_size);

// Writes the changes (s->changed) to s->path: a uniquely named temporary file
// beside the file's real target (through symbolic links, the directory
// created when missing), fsynced, renamed over it, the directory fsynced. So
// the file is always the old or the new one, whatever stops the write (a
// temporary file a killed write left, a minute old, goes now). Then
// s->text holds the new text and no key is marked changed. Nothing happens
// without changes, without a path, or with an unusable file. 0 on success or
// nothing to do, -1 on a failure (the file is then as it was).
int write_settings(Settings* s);

// SDL 1.2 key codes by name, as settings.ini spells them (SDL's own key
// names, case ignored, plus a few spelt out: "comma", "keypad minus", ...).
// -1 for a name that is no key.
int key_code_by_name(const char* name);
// The file's name of a key code (SDL's), or 0 for a code without one.
const char* key_name_of(int code);

// Prints what `kestavim --settings` shows: the file's path and state, then
// every value in force as a file line, with where it came from.
void print_settings(const Settings* s, void* stdio_file);
