// The simulator's command line, its frame lists (--png-frames, --late) and
// its input script, parsed into plain records. Errors come back as one line
// of text; the caller prints it and exits with status 2.
#pragma once

#include "game/game.h"

#include <string>
#include <vector>

// A set of frame numbers: "all", or numbers and inclusive a:b ranges joined by commas.
struct FrameList {
    bool all = false;
    std::vector<std::pair<long, long>> ranges;  // inclusive
};

bool frame_list_has(const FrameList& list, long frame);

// Parses LIST; false with a message on a malformed list.
bool parse_frame_list(const std::string& text, FrameList& out, std::string& error);

enum UntilKind { UNTIL_NONE, UNTIL_CLEARED, UNTIL_DEAD, UNTIL_MODE };

struct SimOptions {
    long frames = -1;  // required
    unsigned long seed = 1;
    bool seed_given = false;
    int start = START_OPENING;  // StartPoint
    bool start_given = false;  // without --start a demo's header says where to begin
    int difficulty = 0;
    int stage_index = 0;
    int lives = 3;
    std::string input_path;  // empty: nothing held
    std::string trace_path;  // empty: no trace; "-": standard output
    bool trace_detail = false;
    std::string png_dir;  // empty: no pictures
    FrameList png_frames;
    bool png_frames_given = false;
    FrameList late;
    UntilKind until = UNTIL_NONE;
};

// Parses argv[1..]; false with a message on a bad argument.
bool parse_sim_options(int argc, char** argv, SimOptions& out, std::string& error);
