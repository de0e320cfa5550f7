// tmx_stage: reads a Tiled map (TMX, orthogonal, 16 x 16 tiles, one CSV tile
// layer and one object layer of spawn entries) into the game's StageData. The
// entry names are the kind table's (stage/actors/kinds.h) and player_start.
#pragma once
#include "data/stage_file.h"

#include <cstdio>
#include <string>

// The entry type for a name, or -1 for a name the game does not know.
int entry_type_of(const std::string& name);
// The name of an entry type, or nullptr.
const char* entry_name_of(int type);

// Writes "C NAME" for every entry that text sketches draw with a character C
// (sketch2tmx.py reads this from `stagec --sketch-entries`).
void print_entry_sketches(std::FILE* out);

// Compiles the TMX text `xml` (read from `path`, which only names it in
// messages) into `out`. Returns true on success; otherwise false with `error`
// set to one line "path:line: what is wrong". `out` is zeroed first.
bool compile_tmx(const std::string& xml, const std::string& path, StageData& out, std::string& error);
