// Command-line parsing for the desktop entry. Options may come in any order,
// each at most once; values follow their option as the next argument.
#include "platform/options.h"

#include <stdio.h>
#include <string.h>

#include "platform/view_scale.h"

// Turns the command line into a GameOptions record and holds the help text. The parser gives every
// field its default, walks the arguments once from left to right, taking a value from the argument
// after its option, and checks combinations only after the walk. The first problem ends the parse
// with -1 and one line in the caller's buffer, leaving the record partly filled. Nothing is
// printed or acted on here.
const char game_usage[] =
    "usage: kestavim [--windowed | --fullscreen] [--scale N] [--record FILE] [--play FILE [--fast]] [--settings] "
    "[--help] [--version]\n"
    "  --windowed      play in a window, without asking at start\n"
    "  --fullscreen    play full screen, without asking at start\n"
    "  --scale N       window size N x 320 by N x 240 pixels, N from 1 to 8 (default 2)\n"
    "  --record FILE   write the buttons of every frame played to FILE, a demo\n"
    "  --play FILE     play the demo FILE back (only Escape is read from the keyboard)\n"
    "  --fast          with --play: as fast as it can be drawn; prints frames and seconds\n"
    "  --settings      print the settings file's path and every setting in force, and exit\n"
    "  --help          print this text and exit\n"
    "  --version       print the version and exit\n"
    "keys: arrows run and choose, Z jump, X shoot (swappable on the title),\n"
    "      P or Return pause and resume a stage, Alt+Return or F11 switch full screen,\n"
    "      M mute, - and = volume down and up, Escape quit\n"
    "settings: settings.ini (kestavim --settings shows where); the options above override it\n";

// N from 1 to 8 written in plain decimal digits.
static int parse_scale(const char* s, int* out) {
    // The length test fails an empty string and longer text such as 10 or 08 before the digit is
    // compared. With limits 1 and 8, '8' passes and gives 8, while '0' and '9' fail. A failure
    // leaves *out as it was.
    if (!s || strlen(s) != 1 || s[0] < '0' + WINDOW_SCALE_MIN || s[0] > '0' + WINDOW_SCALE_MAX) return -1;
    *out = s[0] - '0';
    return 0;
}

int parse_game_options(int argc, char** argv, GameOptions* o, char* error, size_t error_size) {
    o->fullscreen = ASK_FULLSCREEN;
    o->scale = WINDOW_SCALE_DEFAULT;
    o->record_path = 0;
    o->play_path = 0;
    o->scale_given = 0;
    o->settings = 0;
    o->demo_save_path = 0;
    o->fast = 0;
    o->help = 0;
    o->version = 0;
    // Success leaves an empty string, so error_size must be at least 1. Longer messages are cut to
    // fit by snprintf.
    error[0] = 0;
    for (int i = 1; i < argc; i++) {
        const char* a = argv[i];
        // Only a peek: the value is 0 after the last argument, and the branches that use it step i
        // past it themselves.
        const char* value = i + 1 < argc ? argv[i + 1] : 0;
        if (strcmp(a, "--windowed") == 0 || strcmp(a, "--fullscreen") == 0) {
            int want = a[2] == 'f';
            // fullscreen starts at -1, so neither 0 nor 1 matches it the first time. An equal
            // value means a repeat; a different one that is not -1 means the opposite option came
            // earlier.
            if (o->fullscreen == want) {
                snprintf(error, error_size, "option %s given twice", a);
                return -1;
            }
            if (o->fullscreen != ASK_FULLSCREEN) {
                snprintf(error, error_size, "--windowed and --fullscreen exclude each other");
                return -1;
            }
            o->fullscreen = want;
        } else if (strcmp(a, "--scale") == 0) {
            if (o->scale_given) {
                snprintf(error, error_size, "option --scale given twice");
                return -1;
            }
            if (parse_scale(value, &o->scale) != 0) {
                if (value)
                    snprintf(error, error_size, "--scale wants a whole number from %d to %d, not '%s'",
                             WINDOW_SCALE_MIN, WINDOW_SCALE_MAX, value);
                else
                    snprintf(error, error_size, "option --scale needs a value");
                return -1;
            }
            o->scale_given = 1;
            i++;
        } else if (strcmp(a, "--record") == 0 || strcmp(a, "--play") == 0 || strcmp(a, "--demo-save") == 0) {
            // The third character tells the three names apart: r, p or else d. One branch then
            // serves all three paths.
            const char** slot = a[2] == 'r' ? &o->record_path : a[2] == 'p' ? &o->play_path : &o->demo_save_path;
            if (*slot) {
                snprintf(error, error_size, "option %s given twice", a);
                return -1;
            }
            if (!value || value[0] == 0) {
                snprintf(error, error_size, "option %s needs a file name", a);
                return -1;
            }
            *slot = value;
            i++;
        } else if (strcmp(a, "--fast") == 0) {
            o->fast = 1;
        } else if (strcmp(a, "--settings") == 0) {
            o->settings = 1;
        } else if (strcmp(a, "--help") == 0) {
            o->help = 1;
        } else if (strcmp(a, "--version") == 0) {
            o->version = 1;
        } else {
            snprintf(error, error_size, "unknown option '%s' (kestavim --help lists them)", a);
            return -1;
        }
    }
    // Options may come in any order, so these rules wait until all are read: --fast before --play
    // is accepted.
    if (o->record_path && o->play_path) {
        snprintf(error, error_size, "--record and --play exclude each other");
        return -1;
    }
    if (o->fast && !o->play_path) {
        snprintf(error, error_size, "--fast needs --play");
        return -1;
    }
    if (o->demo_save_path && !o->play_path) {
        snprintf(error, error_size, "--demo-save needs --play");
        return -1;
    }
    return 0;
}
