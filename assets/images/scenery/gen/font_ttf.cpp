// font_ttf: embedded bitmap glyphs from a TrueType file (see font_ttf.h). Big-endian throughout.
#include "font_ttf.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>

// Finds the bitmap of one character by following the font's tables: cmap turns the code point into
// a glyph number, EBLC leads from pixel size and glyph to a subtable, and EBDT holds the ink bits.
// read_strike_glyph runs these steps and keeps each file's bytes here, so later calls for the same
// path skip the disk. Every read passes through u8, which gives 0 past the end, so a cut-off file
// leads to a failed lookup or empty pixels.
static std::map<std::string, std::vector<unsigned char>> file_cache;  // whole files, read once

static unsigned u8(const std::vector<unsigned char>& d, size_t o) { return o < d.size() ? d[o] : 0; }
static unsigned u16(const std::vector<unsigned char>& d, size_t o) { return u8(d, o) << 8 | u8(d, o + 1); }
static unsigned u32(const std::vector<unsigned char>& d, size_t o) { return u16(d, o) << 16 | u16(d, o + 2); }
// Bearings can be negative: byte 0xFE becomes -2.
static int s8(const std::vector<unsigned char>& d, size_t o) { return (signed char)u8(d, o); }

static bool fail(const std::string& path, const char* what) {
    std::fprintf(stderr, "%s:0: %s\n", path.c_str(), what);
    return false;
}

static size_t find_table(const std::vector<unsigned char>& d, const char* tag) {
    unsigned n = u16(d, 4);
    for (unsigned i = 0; i < n; ++i) {
        // Table records are 16 bytes each and follow a 12 byte header.
        size_t rec = 12 + 16 * i;
        if (u8(d, rec) == (unsigned char)tag[0] && u8(d, rec + 1) == (unsigned char)tag[1] &&
            u8(d, rec + 2) == (unsigned char)tag[2] && u8(d, rec + 3) == (unsigned char)tag[3])
            return u32(d, rec + 8);
    }
    // 0 can mean "not found" because the file's own header lies at that offset.
    return 0;
}

// Glyph index of a code point through the Windows Unicode cmap (format 4); 0 when unmapped.
static unsigned glyph_index(const std::vector<unsigned char>& d, size_t cmap, unsigned code) {
    unsigned n = u16(d, cmap + 2);
    for (unsigned i = 0; i < n; ++i) {
        size_t rec = cmap + 4 + 8 * i;
        unsigned platform = u16(d, rec), encoding = u16(d, rec + 2);
        size_t sub = cmap + u32(d, rec + 4);
        // Any other subtable is passed over, and the search goes on with the next one.
        if (!((platform == 3 && encoding == 1) || platform == 0) || u16(d, sub) != 4) continue;
        unsigned segs = u16(d, sub + 6) / 2;
        // Four parallel arrays of 2 byte entries; the extra 2 skips a padding word after the end
        // codes.
        size_t ends = sub + 14, starts = ends + 2 * segs + 2, deltas = starts + 2 * segs, ranges = deltas + 2 * segs;
        for (unsigned s = 0; s < segs; ++s) {
            unsigned end = u16(d, ends + 2 * s), start = u16(d, starts + 2 * s);
            if (code < start || code > end) continue;
            unsigned delta = u16(d, deltas + 2 * s), range = u16(d, ranges + 2 * s);
            // The sum wraps at 16 bits, so a delta can act as negative: 65 + 65507 = 65572, which
            // leaves 36.
            if (range == 0) return (code + delta) & 0xffff;
            // The range value is a byte distance counted from its own place in the array, not from
            // the start of the table.
            unsigned g = u16(d, ranges + 2 * s + range + 2 * (code - start));
            return g ? (g + delta) & 0xffff : 0;
        }
    }
    return 0;
}

bool read_strike_glyph(const std::string& path, int ppem, int code, GlyphBitmap& out) {
    auto cached = file_cache.find(path);
    if (cached == file_cache.end()) {
        std::ifstream in(path, std::ios::binary);
        if (!in) return fail(path, "cannot open font");
        std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Map entries do not move when others are added, so references to the bytes stay valid.
        cached = file_cache.emplace(path, std::move(bytes)).first;
    }
    const std::vector<unsigned char>& d = cached->second;
    size_t eblc = find_table(d, "EBLC"), ebdt = find_table(d, "EBDT"), cmap = find_table(d, "cmap");
    if (!eblc || !ebdt || !cmap) return fail(path, "no embedded bitmaps (EBLC/EBDT) or no cmap");
    unsigned glyph = glyph_index(d, cmap, (unsigned)code);
    if (glyph == 0 && code != 0) return fail(path, "character missing from the font");
    unsigned sizes = u32(d, eblc + 4);
    for (unsigned i = 0; i < sizes; ++i) {
        size_t bs = eblc + 8 + 48 * i;
        // Byte 45 is the vertical pixel size and byte 46 the bit depth; only strikes with one bit
        // per pixel are used.
        if ((int)u8(d, bs + 45) != ppem || u8(d, bs + 46) != 1) continue;
        size_t array = eblc + u32(d, bs);
        unsigned subtables = u32(d, bs + 8);
        for (unsigned j = 0; j < subtables; ++j) {
            size_t entry = array + 8 * j;
            unsigned first = u16(d, entry), last = u16(d, entry + 2);
            if (glyph < first || glyph > last) continue;
            // Counted from the subtable array, unlike the array itself, which is counted from the
            // start of EBLC.
            size_t sub = array + u32(d, entry + 4);
            unsigned index_format = u16(d, sub), image_format = u16(d, sub + 2);
            size_t image_base = ebdt + u32(d, sub + 4);
            // In this pair all glyphs share one size and one set of metrics, so a glyph's data is
            // found by multiplication. Failing here leaves out untouched.
            if (index_format != 2 || image_format != 5)
                return fail(path, "unsupported bitmap subtable (want index format 2, image format 5)");
            unsigned image_size = u32(d, sub + 8);
            out.height = (int)u8(d, sub + 12);
            out.width = (int)u8(d, sub + 13);
            out.bearing_x = s8(d, sub + 14);
            out.bearing_y = s8(d, sub + 15);
            out.advance = (int)u8(d, sub + 16);
            size_t bits = image_base + (size_t)(glyph - first) * image_size;
            out.bits.assign((size_t)out.width * out.height, 0);
            // Rows follow each other without padding. At width 12 the second row starts at p = 12:
            // byte 1, shifted right by 3.
            for (int p = 0; p < out.width * out.height; ++p) out.bits[p] = (u8(d, bits + p / 8) >> (7 - p % 8)) & 1;
            return true;
        }
    }
    return fail(path, "no strike of that size holds the character");
}
