// sheets: the painters of the scenery sheets. Each fills a canvas of its sheet's exact size from the
// palette family, deterministically (fixed seeds, no clock), so every build writes the same bytes.
// The region of every picture that the game reads is listed in docs/art.md.
#pragma once

#include "canvas.h"

#include <string>

// img_font0, 128 x 288: the 96 printable ASCII glyphs in 16 x 24 cells, 8 a row, from the space on.
// `ttf` is the Terminus TTF whose 12 x 24 bitmap strike is used. False when the font cannot be read.
bool paint_font(Canvas& c, const NamedColors& pal, const std::string& ttf);

// img_map0, 256 x 256: the outdoor tile set (16 x 16 cells, tile value t at column t % 16, row t / 16).
void paint_map0(Canvas& c, const NamedColors& pal);
// img_map1, 256 x 256: the castle and cave tile set, same layout of value classes.
void paint_map1(Canvas& c, const NamedColors& pal);

// img_back0, 128 x 128, opaque (loaded without colour key): four 64 x 64 wrapping patterns.
void paint_back0(Canvas& c, const NamedColors& pal);
// img_back1, 256 x 224, keyed: sky bands, parallax strips, cave and hall patterns, the column tile.
void paint_back1(Canvas& c, const NamedColors& pal);

// img_title, 320 x 128, keyed: the KESTAVIM logo with the cat.
void paint_title(Canvas& c, const NamedColors& pal);
// img_vestril, 128 x 42, keyed: the studio logo, shown on white.
void paint_vestril(Canvas& c, const NamedColors& pal);
