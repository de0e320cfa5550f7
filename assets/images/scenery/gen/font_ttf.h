// font_ttf: reads the embedded bitmap strikes of a TrueType font (the EBLC/EBDT tables, as shipped in
// Debian's Terminus TTF) so that the font sheet is rasterised from a real pixel font, not traced from
// outlines. Owns the record of one glyph bitmap; only the table layouts that Terminus uses are read
// (index subtable format 2 with bit-aligned image format 5; cmap format 4).
#pragma once

#include <string>
#include <vector>

// One glyph of a bitmap strike. Lives as long as the caller keeps it.
struct GlyphBitmap {
    int width = 0;                    // pixels
    int height = 0;                   // pixels
    int bearing_x = 0;                // pixels from the pen position to the bitmap's left column
    int bearing_y = 0;                // pixels from the baseline up to the bitmap's top row
    int advance = 0;                  // pixels
    std::vector<unsigned char> bits;  // width * height, 1 = ink
};

// Reads the glyph of `code` (a Unicode code point) from the strike of `ppem` pixels per em.
// On failure prints "FILE:0: message" and returns false.
bool read_strike_glyph(const std::string& path, int ppem, int code, GlyphBitmap& out);
