// Scenario harness: small stages written into a temporary working directory,
// the simulator run there with a script, and its JSON trace read back.
// Used by every scenario file in this directory.
#pragma once

#include "data/stage_file.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace scenario {

// A parsed JSON value (the trace uses objects, arrays, numbers, strings, null).
struct Json {
    enum Type { NUL, NUM, STR, ARR, OBJ, BOOL } type = NUL;
    double num = 0;
    std::string str;
    std::vector<Json> arr;
    std::map<std::string, Json> obj;

    // Member access; a missing key or wrong type fails the calling test.
    const Json& operator[](const char* key) const;
    const Json& operator[](int index) const;
    bool has(const char* key) const { return type == OBJ && obj.count(key) != 0; }
    double d() const;  // number
    long i() const;    // number that must be integral
    bool is_null() const { return type == NUL; }
    size_t size() const { return type == ARR ? arr.size() : obj.size(); }
};

// Parses one JSON text; false on malformed input.
bool parse_json(const std::string& text, Json& out);

// True when the array `sounds` of a trace line holds id.
bool has_sound(const Json& frame, int id);

// A stage under construction: 16 x 16 tiles, spawn entries.
struct Stage {
    StageData data;
    Stage(int width, int height, int theme = 1);
    void tile(int col, int row, int value);
    void fill(int col0, int row0, int col1, int row1, int value);  // inclusive
    void entry(int type, int x, int y);
    void start(int x, int y) { entry(PLAYER_START, x, y); }
};

// A temporary working directory with a data/ subdirectory; removed at the end.
struct WorkDir {
    std::string path;
    WorkDir();
    ~WorkDir();
    WorkDir(const WorkDir&) = delete;
    WorkDir& operator=(const WorkDir&) = delete;
    // Writes data/stg_<difficulty><index> in the binary form with save_stage.
    void write_stage(const Stage& stage, int difficulty = 0, int index = 0) const;
    void write_file(const std::string& relative, const std::string& content) const;
};

struct SimRun {
    int exit_code = -1;
    std::string err;           // standard error
    std::vector<Json> frames;  // one per trace line
};

// Runs kestavim-sim in dir with `args` (the trace is added) and an input
// script (empty: none). Lines that do not parse fail the calling test.
SimRun run_sim(const WorkDir& dir, const std::string& args, const std::string& script = "");

// The first frame index >= from whose line satisfies pred, or -1.
template <class Pred>
long find_frame(const SimRun& run, Pred pred, long from = 0) {
    for (size_t f = (size_t)from; f < run.frames.size(); f++)
        if (pred(run.frames[f])) return (long)f;
    return -1;
}

}  // namespace scenario
