// Demos: recorded play that replays exactly, in the game and in the
// simulator. A demo is the simulator's input script (lines "FRAME HELD",
// '#' comments; docs/demos.md) headed by four comment lines that hold what
// else the play depends on:
//
//   # kestavim demo 1
//   # start opening            (or: title; or: stage difficulty D index S lives N)
//   # seed 1766099325          (the random generator's state at start)
//   # save 4b455354...         (the 108-byte save record the play began with,
//                               in hex; or none: the defaults of a missing file)
//
// A recording closes with a comment "# end F mode M difficulty D stage S
// score X lives L time T x PX y PY": F frames were played, and the rest is
// the state the game was in after the last of them (the stage clock in
// frames, the cat's position in world pixels). Frames of a demo are frames of play only: a
// paused game runs none. The hold counters follow the one counting rule, so a
// line per change of the held buttons is the whole input.
#pragma once
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include "data/save_file.h"
#include "game/game.h"
#include "platform/input.h"

// The letters of the buttons in a step line, one per game button in bit order
// (HELD_LEFT is 'L', ...).
inline constexpr char BUTTON_LETTERS[GAME_BUTTONS + 1] = "LRUDJS";

enum { DEMO_FORMAT_VERSION = 1 };

// What a demo's header says; filled by demo_parse_header or demo_header_now.
struct DemoHeader {
    int version;      // DEMO_FORMAT_VERSION
    GameStart start;  // where the play began (difficulty and stage index 0..2, lives 0 or more)
    uint32_t seed;
    int save_given;  // 0: "none", the defaults
    SaveData save;   // with save_given: the record, its key_swap read as read_save reads it
};

// One input line: from `frame` on, `held` (bit b is button b: L R U D J S).
struct DemoStep {
    long frame;
    unsigned held;
};

// The last frame a demo can name: frames are counted in a long, which is 32
// bits in the browser, so every build plays the same demos. A larger frame
// number, in a step or in the closing line, refuses the demo.
enum { DEMO_FRAME_MAX = 2147483647 };

// The largest demo or input script read, in bytes: far beyond hours of play.
// A larger file is refused before any of it is read.
enum { DEMO_FILE_MAX = 64 << 20 };

// Looks at the first line of `text`. 0: no demo header (a plain input
// script); 1: a header, parsed into *out; -1: a header that is bad (another
// format version, a missing or malformed line, a value out of range), with
// "NAME:LINE: why" in `error`.
int demo_parse_header(const char* text, size_t length, const char* name, DemoHeader* out, char* error,
                      size_t error_size);

// Checks every line of `text` after the header: each "FRAME HELD" (FRAME
// values increasing, at most DEMO_FRAME_MAX, HELD letters of LRUDJS or '-')
// and a closing "# end F ..." line. Stores up to `max` steps in `out` (which
// may be 0 to count only). The number of steps, or -1 with "NAME:LINE: why"
// in `error` at the first bad line.
long demo_parse_steps(const char* text, size_t length, const char* name, DemoStep* out, long max, char* error,
                      size_t error_size);


// The header of a recording begun now: the seed the game started with, the
// save record it read, and where it starts (`start`, or 0: the opening).
void demo_header_now(DemoHeader* out, uint32_t seed, const GameStart* start);

// Writes the header's four lines; one step line; the closing line with the
// game's state now. Results of the writes are left to ferror.
void demo_write_header(FILE* f, const DemoHeader* h);
void demo_write_step(FILE* f, long frame, unsigned held);
void demo_write_end(FILE* f, long frames);

// The closing line for `frames` frames played, without its newline: what a
// recording ending now would write (a replay that ends in it was exact).
enum { DEMO_END_LINE_MAX = 256 };
void demo_format_end(char* out, size_t out_size, long frames);

// After game_startup (seeded with the header's seed): puts the header's save
// record in save_data with its key swap, then enters its start (a stage as
// the title's run start does, without saving).
void demo_apply_start(const DemoHeader* h);

// A demo being played back, or the simulator's input script: read at
// start-up, a line at a time. Written by demo_read, then advanced by
// demo_held_at.
struct DemoPlayback {
    int has_header;   // 1: the file began with a demo header; 0: a plain input script
    DemoHeader header;
    DemoStep* steps;  // malloc'ed by demo_read, never freed (the process ends with it)
    long step_count;
    long end_frame;  // frames the recording played ("# end F"), or -1 if it does not say
    long next_step;  // first step not yet in force
    unsigned held;   // buttons held from the last step in force
};

// How demo_read takes its file.
enum {
    DEMO_NEED_HEADER = 1,    // refuse a plain input script
    DEMO_REGULAR_ONLY = 2,   // refuse anything but a regular file, opened without blocking (--play)
};

// Reads and checks `path`, a demo or (without DEMO_NEED_HEADER) a plain
// input script, a line at a time: a file over DEMO_FILE_MAX bytes is refused
// at once, or, when it is a stream, as soon as that much has been read. 0 on
// success; -1 with one line ("PATH:LINE: why", or why it cannot be read) in
// `error`.
int demo_read(const char* path, int flags, DemoPlayback* out, char* error, size_t error_size);

// demo_read of a demo for --play: a regular file with a demo header.
int demo_load(const char* path, DemoPlayback* out, char* error, size_t error_size);

// The buttons held in `frame`; frames are asked for in increasing order.
unsigned demo_held_at(DemoPlayback* play, long frame);

// A recording being written: the file opened at start, the frames so far.
struct DemoRecorder {
    FILE* file;      // 0: not recording
    long frames;     // frames of play recorded
    unsigned held;   // the buttons of the last line written
    char name[512];  // the file's name as messages show it
};

// A recording is flushed every this many frames of play (a second), so that
// a game killed outright leaves a demo of its play up to the last flush.
enum { DEMO_FLUSH_FRAMES = 60 };

// Opens `path` for writing and writes the header's first line. Refused,
// before anything is emptied or written, when `path` is the save file (also
// through a link), a directory, a FIFO, a device or anything else but a
// regular file; refused as well when the first line cannot be written (a
// full disk, a file size limit). 0 on success; -1 with one line in `error`.
int demo_record_open(DemoRecorder* rec, const char* path, char* error, size_t error_size);

// Why `path` may not be written with what a play leaves (--demo-save), or 0:
// the save file (also through a link), or something there that is not a
// regular file. A path with nothing there yet is fine.
const char* demo_output_refusal(const char* path);

// After start-up: the rest of the header, for a play begun at `start` (0:
// the opening) with `seed`, flushed.
// One frame of play, with the buttons it holds (held_button_mask): a line
// when they changed (and for frame 0); a flush every DEMO_FLUSH_FRAMES.
// The closing line and the file's close.
// Each: 0 if everything was written; -1 with one line in `error` if not.
int demo_record_begin(DemoRecorder* rec, uint32_t seed, const GameStart* start, char* error, size_t error_size);
int demo_record_frame(DemoRecorder* rec, unsigned held, char* error, size_t error_size);
int demo_record_end(DemoRecorder* rec, char* error, size_t error_size);
