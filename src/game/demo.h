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

enum { DEMO_FORMAT_VERSION = 1 };

enum DemoStart { DEMO_START_OPENING = 0, DEMO_START_TITLE = 1, DEMO_START_STAGE = 2 };

// What a demo's header says; filled by demo_parse_header or demo_header_now.
struct DemoHeader {
    int version;      // DEMO_FORMAT_VERSION
    int start;        // DemoStart
    int difficulty;   // with DEMO_START_STAGE: 0..2
    int stage_index;  // with DEMO_START_STAGE: 0..2
    int lives;        // with DEMO_START_STAGE: spare lives, 0 or more
    uint32_t seed;
    int save_given;  // 0: "none", the defaults
    SaveData save;   // with save_given: the record, its key_swap read as read_save reads it
};

// One input line: from `frame` on, `held` (bit b is button b: L R U D J S).
struct DemoStep {
    long frame;
    unsigned held;
};

// Looks at the first line of `text`. 0: no demo header (a plain input
// script); 1: a header, parsed into *out; -1: a header that is bad (another
// format version, a missing or malformed line, a value out of range), with
// "NAME:LINE: why" in `error`.
int demo_parse_header(const char* text, size_t length, const char* name, DemoHeader* out, char* error,
                      size_t error_size);

// Checks every "FRAME HELD" line of `text` (FRAME values increasing, HELD
// letters of LRUDJS or '-') and stores up to `max` of them in `out` (which may
// be 0 to count only). The number of lines, or -1 with "NAME:LINE: why" in
// `error` at the first bad one.
long demo_parse_steps(const char* text, size_t length, const char* name, DemoStep* out, long max, char* error,
                      size_t error_size);

// The frame count of the closing "# end F ..." comment, or -1 without one.
long demo_end_frame(const char* text, size_t length);

// The header of a recording begun now, at the opening's first frame: the
// seed the game started with and the save record it read.
void demo_header_now(DemoHeader* out, uint32_t seed);

// Writes the header's four lines; one step line; the closing line with the
// game's state now. Results of the writes are left to ferror.
void demo_write_header(FILE* f, const DemoHeader* h);
void demo_write_step(FILE* f, long frame, unsigned held);
void demo_write_end(FILE* f, long frames);

// After game_startup (seeded with the header's seed): puts the header's save
// record in save_data with its key swap, then enters its start (a stage as
// the title's run start does, without saving).
void demo_apply_start(const DemoHeader* h);

// A demo being played back: read whole at start-up. Written by demo_load,
// then advanced by demo_held_at.
struct DemoPlayback {
    DemoHeader header;
    DemoStep* steps;  // malloc'ed once by demo_load, never freed (the process ends with it)
    long step_count;
    long end_frame;  // frames the recording played ("# end F"), or -1 if it does not say
    long next_step;  // first step not yet in force
    unsigned held;   // buttons held from the last step in force
};

// Reads and checks the demo file `path` (a regular file with a demo header).
// 0 on success; -1 with one line ("PATH:LINE: why", or why it cannot be read)
// in `error`.
int demo_load(const char* path, DemoPlayback* out, char* error, size_t error_size);

// The buttons held in `frame`; frames are asked for in increasing order.
unsigned demo_held_at(DemoPlayback* play, long frame);

// A recording being written: the file opened at start, the frames so far.
struct DemoRecorder {
    FILE* file;     // 0: not recording
    long frames;    // frames of play recorded
    unsigned held;  // the buttons of the last line written
};

// Opens `path` for writing (created or emptied). 0 on success; -1 with one
// line in `error`.
int demo_record_open(DemoRecorder* rec, const char* path, char* error, size_t error_size);

// After start-up: the header, for a play begun at the opening with `seed`.
void demo_record_begin(DemoRecorder* rec, uint32_t seed);

// One frame of play, with the buttons it holds (held_button_mask): a line
// when they changed (and for frame 0).
void demo_record_frame(DemoRecorder* rec, unsigned held);

// The closing line and the file's close. 0 if everything was written; -1
// with one line in `error` if not.
int demo_record_end(DemoRecorder* rec, char* error, size_t error_size);
