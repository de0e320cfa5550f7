// tmx_stage: the TMX reader behind stagec. A map's theme is the map property
// "theme" (background kind = theme % 20, tile set = theme / 20); the tile
// layer's global ids minus the tileset's firstgid are the game's tile values
// (0..255, the 16 x 16 cells of one sheet); each object of the object layer
// is one spawn entry, named by its class (Tiled 1.9+) or type, placed at its
// x, y (a point object) or at the centre of its rectangle.
#include "tmx_stage.h"

#include "stage/actors/kinds.h"

#include <tinyxml2.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// The cat's start is the one entry that is not an actor kind; the kinds'
// names are their rows' in the kind table.
static const char PLAYER_START_NAME[] = "player_start";

// The start is matched before the kind table is searched because it has no row there. A negative
// result is the mark for an unknown name, and compile_tmx refuses any type below 0, so each usable
// entry type has to be 0 or greater.
int entry_type_of(const std::string& name) {
    if (name == PLAYER_START_NAME) return PLAYER_START;
    const KindRow* row = find_kind_named(name.c_str());
    return row ? row->kind : -1;
}

// Reverse of entry_type_of. The result can be null, for a type without a row or a row without a
// name, so callers need a fallback; stageview prints the number instead.
const char* entry_name_of(int type) {
    if (type == PLAYER_START) return PLAYER_START_NAME;
    const KindRow* row = find_kind(type);
    return row ? row->name : nullptr;
}

// Rows lacking a name or a sketch character are skipped. The start takes 'P', so a row that also
// used 'P' would list that character twice.
void print_entry_sketches(std::FILE* out) {
    std::fprintf(out, "P %s\n", PLAYER_START_NAME);
    for (int i = 0; i < kind_count; i++)
        if (kind_table[i].name && kind_table[i].sketch) std::fprintf(out, "%c %s\n", kind_table[i].sketch, kind_table[i].name);
}

// Returns false in every case, so a check in compile_tmx can set the message and leave in one
// return statement.
static bool fail_at(std::string& error, const std::string& path, int line, const std::string& what) {
    error = path + ":" + std::to_string(line) + ": " + what;
    // A quoted value may hold line ends; the message stays one line.
    for (char& c : error)
        if ((unsigned char)c < 0x20) c = ' ';
    return false;
}

// A whole decimal number in `text`, with nothing else but blanks around it.
static bool parse_int(const char* text, long& value) {
    if (!text) return false;
    char* end = nullptr;
    value = std::strtol(text, &end, 10);
    // No digits were read, as with "abc". Text such as "12.5" gets past this and fails on the last
    // line, where the '.' is left over. An overlong number is clamped by strtol rather than
    // refused, so callers check the range themselves.
    if (end == text) return false;
    while (*end == ' ' || *end == '\t' || *end == '\r' || *end == '\n') end++;
    return *end == 0;
}

// A pixel coordinate (Tiled writes decimals for dragged objects), rounded.
static bool parse_coord(const char* text, long& value) {
    if (!text) return false;
    char* end = nullptr;
    const double d = std::strtod(text, &end);
    // strtod accepts "inf" and "nan", which have no whole-number form, hence the isfinite test.
    // Unlike parse_int, trailing blanks are refused.
    if (end == text || *end != 0 || !std::isfinite(d)) return false;
    // Halves round away from zero: 12.5 becomes 13 and -12.5 becomes -13.
    value = std::lround(d);
    return true;
}

enum { TILE_CELLS = 256 };                                // 16 x 16 cells of 16 x 16 pixels in one sheet
static const unsigned long GID_FLIP_BITS = 0xF0000000ul;  // Tiled's flip and rotation flags

// Checks run from the map's header down to its objects, and the first fault ends the work. Tiles
// and entries are written as they are read but the header fields only at the end, so after a false
// return `out` may be partly filled and must not be used.
bool compile_tmx(const std::string& xml, const std::string& path, StageData& out, std::string& error) {
    // Tile and entry slots beyond the ones the map fills stay zero, even when the caller reuses
    // the struct.
    std::memset(&out, 0, sizeof out);
    tinyxml2::XMLDocument doc;
    if (doc.Parse(xml.c_str(), xml.size()) != tinyxml2::XML_SUCCESS)
        return fail_at(error, path, doc.ErrorLineNum(), std::string("not well-formed XML: ") + doc.ErrorName());
    const tinyxml2::XMLElement* map = doc.FirstChildElement("map");
    if (!map) return fail_at(error, path, 1, "no <map> element");
    const int map_line = map->GetLineNum();

    const char* orientation = map->Attribute("orientation");
    if (orientation && std::strcmp(orientation, "orthogonal") != 0)
        return fail_at(error, path, map_line,
                       std::string("orientation '") + orientation + "', only orthogonal maps are stages");
    // A missing attribute or infinite="0" passes. The tile size below has no such default:
    // IntAttribute gives 0 for a missing one, which is refused.
    if (map->Attribute("infinite") && map->IntAttribute("infinite") != 0)
        return fail_at(error, path, map_line, "infinite map; stages have a fixed size");
    if (map->IntAttribute("tilewidth") != 16 || map->IntAttribute("tileheight") != 16)
        return fail_at(error, path, map_line, "tiles must be 16 x 16 pixels");
    long width = 0, height = 0;
    if (!parse_int(map->Attribute("width"), width) || !parse_int(map->Attribute("height"), height) || width <= 0 ||
        height <= 0)
        return fail_at(error, path, map_line, "map width and height must be positive whole numbers");
    // Sizes up to the range of long are read, so the product may overflow.
    long tiles = 0;
    // Once this check has passed, width * height can be recomputed below without overflow. As both
    // are at least 1, neither alone exceeds MAX_STAGE_TILES. A wrapped product means nothing, so
    // the message leaves it out.
    const bool overflow = __builtin_mul_overflow(width, height, &tiles);
    if (overflow || tiles > MAX_STAGE_TILES)
        return fail_at(error, path, map_line,
                       "map of " + std::to_string(width) + " x " + std::to_string(height) +
                           (overflow ? std::string() : " = " + std::to_string(tiles)) +
                           " tiles exceeds the capacity of " + std::to_string((int)MAX_STAGE_TILES));

    // Theme.
    long theme = -1;
    int theme_line = map_line;
    if (const tinyxml2::XMLElement* props = map->FirstChildElement("properties")) {
        // The loop does not stop at a match, so if "theme" occurs more than once the last one
        // counts.
        for (const tinyxml2::XMLElement* p = props->FirstChildElement("property"); p;
             p = p->NextSiblingElement("property")) {
            const char* name = p->Attribute("name");
            if (name && std::strcmp(name, "theme") == 0) {
                theme_line = p->GetLineNum();
                if (!parse_int(p->Attribute("value"), theme))
                    return fail_at(error, path, theme_line, "theme must be a whole number");
            }
        }
    }
    // The starting value -1 stands for an absent property; a negative value in the map is refused
    // here too.
    if (theme < 0) return fail_at(error, path, map_line, "no map property 'theme'");
    // Theme 27, for example, is tile set 27 / 20 = 1 with background 27 % 20 = 7.
    if (theme >= 40)
        return fail_at(
            error, path, theme_line,
            "theme " + std::to_string(theme) + " outside 0..39 (tile set theme / 20, background theme % 20)");

    // Tileset: exactly one; its firstgid maps global ids to tile values.
    const tinyxml2::XMLElement* tileset = map->FirstChildElement("tileset");
    if (!tileset) return fail_at(error, path, map_line, "no <tileset>");
    if (tileset->NextSiblingElement("tileset"))
        return fail_at(error, path, tileset->NextSiblingElement("tileset")->GetLineNum(),
                       "a second <tileset>; a stage draws from one tile sheet");
    long firstgid = 0;
    // Global ids are 28 bits wide below Tiled's four flag bits.
    if (!parse_int(tileset->Attribute("firstgid"), firstgid) || firstgid < 1 || firstgid > 0x0FFFFFFF)
        return fail_at(error, path, tileset->GetLineNum(),
                       "tileset firstgid must be a whole number from 1 to 268435455");

    // Tile layer: exactly one, CSV.
    const tinyxml2::XMLElement* layer = map->FirstChildElement("layer");
    if (!layer) return fail_at(error, path, map_line, "no tile <layer>");
    if (layer->NextSiblingElement("layer"))
        return fail_at(error, path, layer->NextSiblingElement("layer")->GetLineNum(),
                       "a second tile <layer>; a stage has one");
    // A missing size reads as 0 and fails here, since the map's own sizes are positive.
    if (layer->IntAttribute("width") != width || layer->IntAttribute("height") != height)
        return fail_at(error, path, layer->GetLineNum(), "tile layer size differs from the map size");
    const tinyxml2::XMLElement* data = layer->FirstChildElement("data");
    if (!data) return fail_at(error, path, layer->GetLineNum(), "tile layer without <data>");
    const char* encoding = data->Attribute("encoding");
    if (!encoding || std::strcmp(encoding, "csv") != 0 || data->Attribute("compression"))
        return fail_at(error, path, data->GetLineNum(), "tile data must be CSV (encoding=\"csv\", no compression)");
    // GetText returns null when the element has no text, and the loop below dereferences the
    // pointer.
    const char* csv = data->GetText();
    if (!csv) csv = "";
    int line = data->GetLineNum();
    long count = 0;
    const char* c = csv;
    // Each pass reads one id and the comma after it, if there is one. Blanks also separate ids, so
    // "1 2" is two of them, while a doubled comma stops at the digit check. Line ends are consumed
    // only at the top of the pass, which keeps `line` right for messages.
    while (true) {
        while (*c == ' ' || *c == '\t' || *c == '\r' || *c == '\n') {
            if (*c == '\n') line++;
            c++;
        }
        if (*c == 0) break;
        char* end = nullptr;
        // Checked before strtoul, which would accept a sign and turn "-1" into a huge id.
        if (*c < '0' || *c > '9')
            return fail_at(error, path, line, std::string("tile data holds '") + *c + "', not a tile id");
        const unsigned long gid = std::strtoul(c, &end, 10);
        c = end;
        // Tested before the store below, so no write goes past the tile capacity checked above.
        if (count >= width * height) return fail_at(error, path, line, "more tile ids than width x height");
        if (gid & GID_FLIP_BITS)
            return fail_at(error, path, line,
                           "tile at column " + std::to_string(count % width) + ", row " +
                               std::to_string(count / width) +
                               " is flipped or rotated; the game draws tiles as they are");
        long value = 0;
        // Id 0 is Tiled's empty cell and is stored as 0, the same value as the sheet's first cell.
        // With firstgid 1, id 18 becomes 17 (column 1, row 1 of the sheet), id 256 becomes 255,
        // the last cell, and id 257 is refused.
        if (gid != 0) {
            value = gid > 0x0FFFFFFFul ? -1 : (long)gid - firstgid;  // ids beyond 32 bits are outside too
            if (value < 0 || value >= TILE_CELLS)
                return fail_at(error, path, line,
                               "tile id " + std::to_string(gid) + " at column " + std::to_string(count % width) +
                                   ", row " + std::to_string(count / width) + " is outside the tile set (ids " +
                                   std::to_string(firstgid) + ".." + std::to_string(firstgid + TILE_CELLS - 1) + ")");
        }
        out.tiles[count++] = (uint16_t)value;
        while (*c == ' ' || *c == '\t' || *c == '\r') c++;
        if (*c == ',') c++;
    }
    // Only too few ids can get here; a surplus has already returned from inside the loop.
    if (count != width * height)
        return fail_at(
            error, path, data->GetLineNum(),
            "tile data has " + std::to_string(count) + " ids, the map needs " + std::to_string(width * height));

    // Entries from every object layer, in file order.
    int entries = 0, starts = 0;
    // The entry and start counters run across all the object layers, so both limits apply to the
    // map as a whole.
    for (const tinyxml2::XMLElement* group = map->FirstChildElement("objectgroup"); group;
         group = group->NextSiblingElement("objectgroup")) {
        for (const tinyxml2::XMLElement* o = group->FirstChildElement("object"); o;
             o = o->NextSiblingElement("object")) {
            const int oline = o->GetLineNum();
            const char* kind = o->Attribute("class");
            if (!kind || !*kind) kind = o->Attribute("type");
            // The object's name is the last resort when class and type are both missing or empty.
            if (!kind || !*kind) kind = o->Attribute("name");
            if (!kind || !*kind) return fail_at(error, path, oline, "object without a class or type naming its entry");
            const int type = entry_type_of(kind);
            if (type < 0) return fail_at(error, path, oline, std::string("unknown entry type '") + kind + "'");
            // Tiled anchors tile objects at their bottom left in orthogonal maps, so the centring
            // below would put them in the wrong place.
            if (o->Attribute("gid"))
                return fail_at(error, path, oline, "tile objects are not entries; use a point object");
            long x = 0, y = 0, w = 0, h = 0;
            if (!parse_coord(o->Attribute("x"), x) || !parse_coord(o->Attribute("y"), y))
                return fail_at(error, path, oline, "object without a numeric x and y");
            // A size that cannot be read counts as 0, which leaves the entry at x, y on that axis.
            if (o->Attribute("width") && !parse_coord(o->Attribute("width"), w)) w = 0;
            if (o->Attribute("height") && !parse_coord(o->Attribute("height"), h)) h = 0;
            // Halves are whole-number divisions: x 32 with width 17 gives 32 + 8 = 40.
            if (!o->FirstChildElement("point")) {
                x += w / 2;
                y += h / 2;
            }
            // Checked after centring, which can push a position out of range; the casts to int16_t
            // below depend on it. Positions outside the map's own area are accepted.
            if (x < -32768 || x > 32767 || y < -32768 || y > 32767)
                return fail_at(error, path, oline, "entry position outside the 16-bit range");
            if (entries >= MAX_STAGE_ENTRIES)
                return fail_at(error, path, oline, "more than " + std::to_string((int)MAX_STAGE_ENTRIES) + " entries");
            if (type == PLAYER_START) {
                if (starts > 0) return fail_at(error, path, oline, "a second player_start");
                starts++;
            }
            StageEntry& e = out.entries[entries++];
            e.reserved = 0;
            e.type = (int16_t)type;
            e.x = (int16_t)x;
            e.y = (int16_t)y;
        }
    }
    // With the duplicate check in the loop, this leaves exactly one start in a compiled stage.
    if (starts == 0) return fail_at(error, path, map_line, "no player_start entry");

    // The checks above keep these values small enough for the casts to lose nothing.
    out.theme = (int32_t)theme;
    out.width = (int32_t)width;
    out.height = (int32_t)height;
    out.entry_count = entries;
    return true;
}
