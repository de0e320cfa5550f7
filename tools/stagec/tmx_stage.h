// tmx_stage: reads a Tiled map (TMX, orthogonal, 16 x 16 tiles, one CSV tile
// layer and one object layer of spawn entries) into the game's StageData, and
// the table of entry names that the maps use for the actor kinds.
#pragma once
#include "data/stage_file.h"

#include <string>

// One named entry type: the name a map's object carries and the StageEntry
// type it compiles to (an EnemyKind, or PLAYER_START).
struct EntryName {
    const char* name;
    int type;
};

extern const EntryName entry_names[];
extern const int entry_name_count;

// The entry type for a name, or -1 for a name the game does not know.
int entry_type_of(const std::string& name);
// The name of an entry type, or nullptr.
const char* entry_name_of(int type);

// Compiles the TMX text `xml` (read from `path`, which only names it in
// messages) into `out`. Returns true on success; otherwise false with `error`
// set to one line "path:line: what is wrong". `out` is zeroed first.
bool compile_tmx(const std::string& xml, const std::string& path, StageData& out, std::string& error);
