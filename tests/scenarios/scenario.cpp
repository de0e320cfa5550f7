// The scenario harness: JSON reading, stage writing, temporary directories
// and running the simulator.
#include "scenario.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "data/run_shape.h"

namespace scenario {

// One shared NUL value that lives to the end of the program. Failed lookups return a reference to
// it, so a chain such as f["p"]["x"].d() runs on with each step adding a failure instead of
// crashing the test.
static const Json& null_json() {
    static const Json n;
    return n;
}

const Json& Json::operator[](const char* key) const {
    if (type != OBJ || !obj.count(key)) {
        ADD_FAILURE() << "trace: missing key '" << key << "'";
        return null_json();
    }
    return obj.at(key);
}

const Json& Json::operator[](int index) const {
    // The sign is tested before the cast, since -1 as size_t would be a huge index.
    if (type != ARR || index < 0 || (size_t)index >= arr.size()) {
        ADD_FAILURE() << "trace: no element " << index;
        return null_json();
    }
    return arr[index];
}

double Json::d() const {
    if (type != NUM) ADD_FAILURE() << "trace: not a number";
    return num;
}

// The value must have no fraction: 3.0 gives 3, while 3.5 records a failure and still returns 3.
long Json::i() const {
    if (type != NUM || num != std::floor(num)) ADD_FAILURE() << "trace: not an integer: " << num;
    return (long)num;
}

// The library's value as the tests' Json.
static void from_library(const nlohmann::json& j, Json& out) {
    // Clears what out held before, so a reused Json keeps no old members.
    out = Json();
    switch (j.type()) {
    case nlohmann::json::value_t::object:
        out.type = Json::OBJ;
        // The map creates the child in place and the recursion fills it there, to whatever depth
        // the text nests.
        for (const auto& item : j.items()) from_library(item.value(), out.obj[item.key()]);
        break;
    case nlohmann::json::value_t::array:
        out.type = Json::ARR;
        out.arr.resize(j.size());
        for (size_t k = 0; k < j.size(); k++) from_library(j[k], out.arr[k]);
        break;
    case nlohmann::json::value_t::string:
        out.type = Json::STR;
        out.str = j.get<std::string>();
        break;
    case nlohmann::json::value_t::boolean:
        out.type = Json::BOOL;
        out.num = j.get<bool>() ? 1 : 0;
        break;
    case nlohmann::json::value_t::number_integer:
    // All three number forms end up as double, which holds integers exactly up to 2^53.
    case nlohmann::json::value_t::number_unsigned:
    case nlohmann::json::value_t::number_float:
        out.type = Json::NUM;
        out.num = j.get<double>();
        break;
    default:
        break;  // null
    }
}

bool parse_json(const std::string& text, Json& out) {
    // The false turns exceptions off: malformed text yields a discarded value, and out is then
    // left untouched.
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) return false;
    from_library(j, out);
    return true;
}

bool has_sound(const Json& frame, int id) {
    // Without a "sounds" member the lookup fails the test and the loop runs over an empty array.
    for (const Json& s : frame["sounds"].arr)
        if ((int)s.num == id) return true;
    return false;
}

Stage::Stage(int width, int height, int theme) {
    // Zeroes the tiles and entry_count too, so the first entry goes into slot 0.
    std::memset(&data, 0, sizeof data);
    data.theme = theme;
    data.width = width;
    data.height = height;
}

void Stage::tile(int col, int row, int value) {
    if (col < 0 || row < 0 || col >= data.width || row >= data.height) {
        ADD_FAILURE() << "tile outside the stage: " << col << "," << row;
        return;
    }
    // Tiles lie row by row: in a stage 40 wide, column 13 of row 9 is index 9 * 40 + 13 = 373.
    data.tiles[row * data.width + col] = (uint16_t)value;
}

void Stage::fill(int col0, int row0, int col1, int row1, int value) {
    // Each cell passes through tile(), so every one outside the stage adds its own failure;
    // reversed bounds write nothing.
    for (int r = row0; r <= row1; r++)
        for (int c = col0; c <= col1; c++) tile(c, r, value);
}

void Stage::entry(int type, int x, int y) {
    if (data.entry_count >= MAX_STAGE_ENTRIES) {
        ADD_FAILURE() << "too many entries";
        return;
    }
    StageEntry& e = data.entries[data.entry_count++];
    e.reserved = 0;
    e.type = (int16_t)type;
    e.x = (int16_t)x;
    e.y = (int16_t)y;
}

WorkDir::WorkDir() {
    // A writable array, because mkdtemp replaces the X's in place.
    char tmpl[] = "/tmp/kv-scenario-XXXXXX";
    const char* d = mkdtemp(tmpl);
    if (!d) {
        ADD_FAILURE() << "mkdtemp failed";
        return;
    }
    path = d;
    mkdir((path + "/data").c_str(), 0755);
}

WorkDir::~WorkDir() {
    // An empty path means the constructor made no directory. KV_KEEP_SCENARIOS, set to anything,
    // keeps the files for inspection.
    if (path.empty() || std::getenv("KV_KEEP_SCENARIOS")) return;
    std::error_code ec;
    // The error_code form reports failure without throwing, which in a destructor would end the
    // program.
    std::filesystem::remove_all(path, ec);
}

void WorkDir::write_stage(const Stage& stage, int difficulty, int index) const {
    char name[64];
    stage_file_name(name, (int)sizeof name, difficulty, index);
    // ASSERT returns from this function only; the calling test runs on unless it checks for the
    // failure.
    ASSERT_EQ(save_stage(&stage.data, (path + "/" + name).c_str(), 0), 0);
}

void WorkDir::write_file(const std::string& relative, const std::string& content) const {
    std::ofstream out(path + "/" + relative, std::ios::binary);
    out << content;
    ASSERT_TRUE(out.good()) << relative;
}

// A file that cannot be opened reads as an empty string.
static std::string read_all(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

SimRun run_sim(const WorkDir& dir, const std::string& args, const std::string& script) {
    SimRun run;
    // After the cd, the trace, script and stderr names are relative to the work directory. args
    // stays unquoted so that the shell splits it into options.
    std::string cmd = "cd '" + dir.path + "' && '" KV_SIM_PATH "' " + args + " --trace trace.jsonl";
    if (!script.empty()) {
        dir.write_file("input.txt", script);
        cmd += " --input input.txt";
    }
    cmd += " 2> stderr.txt";
    const int status = std::system(cmd.c_str());
    // system() returns a wait status, not the exit code; -1 stands for a shell that did not exit
    // normally.
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.err = read_all(dir.path + "/stderr.txt");
    std::istringstream lines(read_all(dir.path + "/trace.jsonl"));
    std::string line;
    while (std::getline(lines, line)) {
        // Added before parsing so the line is parsed in place; a malformed line therefore leaves a
        // last frame of type NUL.
        run.frames.emplace_back();
        if (!parse_json(line, run.frames.back())) {
            ADD_FAILURE() << "trace line does not parse: " << line;
            break;
        }
    }
    return run;
}

}  // namespace scenario
