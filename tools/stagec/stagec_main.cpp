// stagec: compiles one Tiled map (TMX) into the game's binary stage file with
// the game's own save_stage. Usage: stagec MAP.tmx OUT
// `stagec --sketch-entries` lists the entries text sketches can draw, one
// "CHARACTER NAME" a line, for sketch2tmx.py.
// Any fault of the map is one line "MAP.tmx:LINE: what is wrong" on standard
// error and exit status 1; a bad command line exits with status 2.
#include "tmx_stage.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "--sketch-entries") {
        print_entry_sketches(stdout);
        return 0;
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: stagec MAP.tmx OUT\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "%s: cannot be read\n", argv[1]);
        return 1;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    static StageData stage;  // 18 KiB: not on the stack
    std::string error;
    if (!compile_tmx(ss.str(), argv[1], stage, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    if (save_stage(&stage, argv[2], 0) != 0) {
        std::fprintf(stderr, "%s: cannot be written\n", argv[2]);
        return 1;
    }
    return 0;
}
