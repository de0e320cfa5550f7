// The game's command line:
//   kestavim [--windowed | --fullscreen] [--scale N] [--record FILE]
//            [--play FILE [--fast]] [--settings] [--help] [--version]
// parsed into a plain record. A bad option comes back as one line of text;
// the entry prints it and exits with status 2.
#pragma once
#include <stddef.h>

enum {
    ASK_FULLSCREEN = -1,  // GameOptions.fullscreen: no option, ask at start
};

// Filled once by parse_game_options; the paths point into argv.
struct GameOptions {
    int fullscreen;           // ASK_FULLSCREEN, 0 (--windowed) or 1 (--fullscreen)
    int scale;                // window pixels per logical pixel, 1..8 (default 2)
    int scale_given;          // 1: --scale was given
    const char* record_path;  // --record FILE, or 0
    const char* play_path;    // --play FILE, or 0
    int settings;             // 1: print the settings in force and exit 0
    // --demo-save FILE, or 0: a test aid, not in the usage. With --play, the
    // demo's save record (kept in memory) is written to FILE as the game ends.
    const char* demo_save_path;
    int fast;                 // 1: --fast, with --play: no pacing, and the frames and seconds printed
    int help;                 // 1: print the usage and exit 0
    int version;              // 1: print the version and exit 0
};

// Parses argv[1..argc-1]. 0 on success; -1 with the reason in `error`
// (`error_size` bytes, always terminated) on an unknown option, a missing or
// bad value, --windowed with --fullscreen, or --record with --play.
int parse_game_options(int argc, char** argv, GameOptions* out, char* error, size_t error_size);

// The text of --help: the usage line, each option and the keys.
extern const char game_usage[];
