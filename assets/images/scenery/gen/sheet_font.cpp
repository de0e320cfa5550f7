// sheet_font: img_font0. Terminus glyphs (10 x 20 strike), emboldened to two-pixel stems, filled white
// to light grey and ringed with the ink outline. The game tints text by multiplying with its colour,
// so the light fill takes the tint (orange score, blue clock, red ending) while the dark ring stays
// dark and keeps the text readable over bright skies and dark caves alike.
#include "sheets.h"

#include "font_ttf.h"

static const int CELL_W = 16, CELL_H = 24;  // pixels; the game advances 16 pixels a character
static const int STRIKE_PPEM = 20;          // the 10 x 20 Terminus strike: caps 13 pixels high
static const int GLYPH_X = 2, GLYPH_Y = 1;  // where the strike's 10 x 20 box sits in the cell

bool paint_font(Canvas& c, const NamedColors& pal, const std::string& ttf) {
    canvas_init(c, CELL_W * 8, CELL_H * 12, CANVAS_CLEAR);
    Rgb ink = color_of(pal, "ink");
    // Top to bottom of the letter body: pure white down to a cool light grey, for a little roundness.
    Ramp fill = ramp_list(pal, {"grey4", "grey5", "white"});
    for (int code = 32; code < 128; ++code) {
        int n = code - 32, cx = (n % 8) * CELL_W, cy = (n / 8) * CELL_H;
        if (code == 127) {
            // DEL has no glyph in any text of the game; a small hollow box marks it in the sheet.
            for (int y = 6; y < 19; ++y)
                for (int x = 4; x < 12; ++x) {
                    bool edge = x == 4 || x == 11 || y == 6 || y == 18;
                    if (edge) canvas_put(c, cx + x, cy + y, color_of(pal, "grey4"));
                }
            continue;
        }
        GlyphBitmap g;
        if (!read_strike_glyph(ttf, STRIKE_PPEM, code, g)) return false;
        // Ink mask in cell coordinates, emboldened by one pixel to the right.
        unsigned char mask[CELL_H][CELL_W] = {};
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x) {
                if (!g.bits[y * g.width + x]) continue;
                int mx = GLYPH_X + g.bearing_x + x, my = GLYPH_Y + y;
                for (int d = 0; d < 2; ++d)
                    if (mx + d >= 0 && mx + d < CELL_W && my >= 0 && my < CELL_H) mask[my][mx + d] = 1;
            }
        for (int y = 0; y < CELL_H; ++y)
            for (int x = 0; x < CELL_W; ++x) {
                if (mask[y][x]) {
                    // Caps run from cell row 4 to 16; the shade darkens over that span.
                    double t = 1.0 - (y - 4) / 14.0;
                    canvas_put(c, cx + x, cy + y, ramp_pick(fill, t));
                    continue;
                }
                // The ring: any of the 8 neighbours inked, plus a one-pixel drop to the lower right.
                bool ring = false;
                for (int dy = -1; dy <= 1 && !ring; ++dy)
                    for (int dx = -1; dx <= 1 && !ring; ++dx) {
                        int nx = x + dx, ny = y + dy;
                        if (nx >= 0 && ny >= 0 && nx < CELL_W && ny < CELL_H && mask[ny][nx]) ring = true;
                    }
                if (!ring && x >= 2 && y >= 2 && mask[y - 2][x - 1]) ring = true;
                if (!ring && x >= 1 && y >= 2 && mask[y - 2][x]) ring = true;
                if (ring) canvas_put(c, cx + x, cy + y, ink);
            }
    }
    return true;
}
