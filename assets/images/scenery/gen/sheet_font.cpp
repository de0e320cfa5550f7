// sheet_font: img_font0. Terminus glyphs from the 12 x 24 strike, widened and emboldened into a bold
// 12-pixel-wide face with two-pixel strokes, filled white to light grey and ringed with the ink
// outline. The game tints text by multiplying with its colour, so the light fill takes the tint
// (orange score, blue clock, red ending) while the dark ring stays dark and keeps the text readable
// over bright skies and dark caves alike. The game advances 16 pixels a character, so a wide body
// keeps "SCORE 00000000" from reading as loose letters.
#include "sheets.h"

#include "font_ttf.h"

#include <cstdlib>

static const int CELL_W = 16, CELL_H = 24;  // pixels; the game advances 16 pixels a character
static const int STRIKE_PPEM = 24;          // the 12 x 24 Terminus strike: caps 15 pixels high
static const int WIDEN = 2;                 // columns added to every glyph wider than 4 pixels
static const int GLYPH_X = 1;               // where the widened 14-pixel box starts in the cell
static const int GLYPH_Y = -1;              // strike row 0 lands on cell row -1: caps on rows 3 to 18

// Ink pixels of column x that belong to vertical or slanted strokes (no inked left or right
// neighbour): duplicating such a column would thicken a stem, duplicating one made of horizontal
// runs only just lengthens bars.
static int column_cost(const GlyphBitmap& g, int x) {
    int cost = 0;
    for (int y = 0; y < g.height; ++y) {
        if (!g.bits[y * g.width + x]) continue;
        bool left = x > 0 && g.bits[y * g.width + x - 1];
        bool right = x + 1 < g.width && g.bits[y * g.width + x + 1];
        if (!left || !right) cost += 2;
        if (!left && !right) cost += 8;
    }
    return cost;
}

// The cheapest column in [lo, hi], ties going to the one nearest the glyph's centre (twice its x).
static int cheapest_column(const GlyphBitmap& g, int lo, int hi, int centre2) {
    int best = -1, best_cost = 0, best_dist = 0;
    for (int x = lo; x <= hi; ++x) {
        int cost = column_cost(g, x), dist = std::abs(2 * x - centre2);
        if (best < 0 || cost < best_cost || (cost == best_cost && dist < best_dist)) {
            best = x;
            best_cost = cost;
            best_dist = dist;
        }
    }
    return best;
}

// Strike glyph -> mask of the widened glyph (width g.width + WIDEN): one column repeated in each half
// of the inked span, so round and symmetric letters stay symmetric. Narrow glyphs (i, l, !, ...) are
// only centred.
static void widen_glyph(const GlyphBitmap& g, unsigned char out[CELL_H + 2][CELL_W + 4]) {
    int ink_l = g.width, ink_r = -1;
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x)
            if (g.bits[y * g.width + x]) {
                if (x < ink_l) ink_l = x;
                if (x > ink_r) ink_r = x;
            }
    int repeat[2] = {-1, -1};
    int shift = WIDEN / 2;
    if (ink_r - ink_l + 1 > 4) {
        // An odd span keeps its centre column single (the stem of T and I, the crossing of X).
        int centre2 = ink_l + ink_r, odd = centre2 % 2 == 0;
        repeat[0] = cheapest_column(g, ink_l + 1, centre2 / 2 - odd, centre2);
        repeat[1] = cheapest_column(g, (centre2 + 1) / 2 + odd, ink_r - 1, centre2);
        shift = 0;
    }
    for (int y = 0; y < g.height && y < CELL_H + 2; ++y) {
        int ox = shift;
        for (int x = 0; x < g.width; ++x) {
            int copies = 1 + (x == repeat[0]) + (x == repeat[1]);
            for (int k = 0; k < copies; ++k, ++ox)
                if (ox < CELL_W + 4) out[y][ox] = g.bits[y * g.width + x];
        }
    }
}

bool paint_font(Canvas& c, const NamedColors& pal, const std::string& ttf) {
    canvas_init(c, CELL_W * 8, CELL_H * 12, CANVAS_CLEAR);
    Rgb ink = color_of(pal, "ink");
    // Top to bottom of the letter body: pure white down to a cool light grey, for a little roundness.
    Ramp fill = ramp_list(pal, {"grey4", "grey5", "white"});
    for (int code = 32; code < 128; ++code) {
        int n = code - 32, cx = (n % 8) * CELL_W, cy = (n / 8) * CELL_H;
        if (code == 127) {
            // DEL has no glyph in any text of the game; a small hollow box marks it in the sheet.
            for (int y = 5; y < 19; ++y)
                for (int x = 3; x < 13; ++x) {
                    bool edge = x == 3 || x == 12 || y == 5 || y == 18;
                    if (edge) canvas_put(c, cx + x, cy + y, color_of(pal, "grey4"));
                }
            continue;
        }
        GlyphBitmap g;
        if (!read_strike_glyph(ttf, STRIKE_PPEM, code, g)) return false;
        unsigned char wide[CELL_H + 2][CELL_W + 4] = {};
        widen_glyph(g, wide);
        // Ink mask in cell coordinates, emboldened one pixel to the right and one down: two-pixel
        // stems and bars. A stroke does not grow down into a gap of under three rows, so the dots
        // of i, j, ! and ; stay apart from their stems.
        unsigned char mask[CELL_H][CELL_W] = {};
        auto src = [&](int x, int y) { return y >= 0 && y < CELL_H + 2 && wide[y][x]; };
        for (int y = 0; y < CELL_H + 2; ++y)
            for (int x = 0; x < CELL_W + 4; ++x) {
                if (!wide[y][x]) continue;
                bool grow_down = src(x, y + 1) || (!src(x, y + 2) && !src(x, y + 3));
                for (int dy = 0; dy < (grow_down ? 2 : 1); ++dy)
                    for (int dx = 0; dx < 2; ++dx) {
                        int mx = GLYPH_X + g.bearing_x + x + dx, my = GLYPH_Y + y + dy;
                        if (mx >= 0 && mx < CELL_W && my >= 0 && my < CELL_H) mask[my][mx] = 1;
                    }
            }
        for (int y = 0; y < CELL_H; ++y)
            for (int x = 0; x < CELL_W; ++x) {
                if (mask[y][x]) {
                    // Caps run from cell row 3 to 18; the shade darkens over that span.
                    double t = 1.0 - (y - 3) / 17.0;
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
