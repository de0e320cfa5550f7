// sheet_backs: img_back0 and img_back1, the pictures behind the play.
//
// img_back0 (128 x 128, loaded without colour key, so every pixel is opaque): four 64 x 64 patterns
// that the game repeats in a grid, hence they wrap seamlessly in both directions:
//   (0, 0) title: violet checks with paw prints     (64, 0) ending: cream and gold checks with stars
//   (0, 64) castle wall of dark stone blocks        (64, 64) wallpaper: teal lattice with gold studs
// img_back1 (256 x 224, keyed by its top-left pixel): sky pieces drawn over colour fills, and two
// opaque 64 x 64 patterns:
//   (64, 0) and (64, 32): a big and a small cloud, 64 x 32 each (day sky and pink dusk)
//   (16, 0): 48 x 96 day hills, wrapping every 48 pixels sideways, clear above the skyline
//   (64, 128) and (64, 160): night cloud and night wisps with stars, 64 x 32 each
//   (16, 128): 48 x 96 night hills with a lit cottage, wrapping every 48 pixels
//   (128, 0): 64 x 64 stone column, wrapping vertically (drawn translucent in the final hall)
//   (128, 128): 64 x 64 cave rock;  (192, 64): 64 x 64 final hall, violet with rising glow
#include "sheets.h"

#include <cmath>

static const double PI = 3.14159265358979;

// ---- img_back0 ----------------------------------------------------------------------------------

// A paw print centred at (px, py) of a 64 x 64 tile at (ox, oy), wrapping inside the tile.
static void paw(Canvas& c, int ox, int oy, double px, double py, double scale, Rgb color) {
    struct Pad {
        double x, y, r;
    };
    static const Pad pads[5] = {
        {0, 2.0, 2.8}, {-4.4, -2.2, 1.3}, {-1.6, -4.9, 1.3}, {1.6, -4.9, 1.3}, {4.4, -2.2, 1.3}};
    for (int y = -10; y <= 10; ++y)
        for (int x = -10; x <= 10; ++x)
            for (const Pad& p : pads) {
                double dx = x / scale - p.x, dy = y / scale - p.y;
                double rx = p.r > 2 ? p.r * 1.15 : p.r;
                if ((dx * dx) / (rx * rx) + (dy * dy) / (p.r * p.r) <= 1.0) {
                    int tx = ((int)std::lround(px) + x + 64) % 64, ty = ((int)std::lround(py) + y + 64) % 64;
                    canvas_put(c, ox + tx, oy + ty, color);
                }
            }
}

static void star(Canvas& c, int ox, int oy, int px, int py, int size, Rgb body, Rgb rim) {
    for (int y = -size - 1; y <= size + 1; ++y)
        for (int x = -size - 1; x <= size + 1; ++x) {
            // A four-pointed star: |x|^0.5 + |y|^0.5 <= size^0.5.
            double v = std::sqrt(std::fabs((double)x)) + std::sqrt(std::fabs((double)y));
            double lim = std::sqrt((double)size);
            if (v > lim + 0.45) continue;
            int tx = (px + x + 64) % 64, ty = (py + y + 64) % 64;
            canvas_put(c, ox + tx, oy + ty, v > lim - 0.35 ? rim : body);
        }
}

static void paint_title_pattern(Canvas& c, const NamedColors& pal) {
    Rgb dark = color_of(pal, "purple1"), mid = color_of(pal, "purple2"), print_on_dark = color_of(pal, "ink2");
    Rgb print_on_mid = color_of(pal, "purple1");
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            bool check = ((x / 32) + (y / 32)) % 2 == 0;
            canvas_put(c, x, y, check ? mid : dark);
        }
    // One print in each square, turned so the trail walks diagonally with the drift.
    paw(c, 0, 0, 16, 16, 1.3, print_on_mid);
    paw(c, 0, 0, 48, 48, 1.3, print_on_mid);
    paw(c, 0, 0, 48, 16, 1.1, print_on_dark);
    paw(c, 0, 0, 16, 48, 1.1, print_on_dark);
}

static void paint_ending_pattern(Canvas& c, const NamedColors& pal) {
    Rgb light = color_of(pal, "cream3"), warm = color_of(pal, "gold5");
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // Diagonal checks: squares turned by 45 degrees.
            int u = (x + y) / 32, v = (x - y + 64) / 32;
            canvas_put(c, 64 + x, y, (u + v) % 2 ? light : warm);
        }
    star(c, 64, 0, 16, 16, 6, color_of(pal, "gold4"), color_of(pal, "gold3"));
    star(c, 64, 0, 48, 48, 6, color_of(pal, "gold4"), color_of(pal, "gold3"));
    star(c, 64, 0, 48, 16, 3, color_of(pal, "pink3"), color_of(pal, "pink2"));
    star(c, 64, 0, 16, 48, 3, color_of(pal, "pink3"), color_of(pal, "pink2"));
}

static void paint_castle_wall(Canvas& c, const NamedColors& pal) {
    Ramp stone = ramp_list(pal, {"ink", "ink2", "grey1", "grey2"});
    Rgb mortar = color_of(pal, "night1");
    const int ox = 0, oy = 64;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // Blocks 32 x 16, each course offset by half a block.
            int course = y / 16, yy = y % 16;
            int xs = (x + (course % 2) * 16) % 64, block = xs / 32, xx = xs % 32;
            uint32_t col;
            if (yy == 15 || xx == 31) {
                col = mortar;
            } else {
                double t = 0.55 + 0.25 * (hash01(block, course, 5) - 0.5);
                if (yy == 0 || xx == 0) t += 0.3;
                if (yy == 14 || xx == 30) t -= 0.3;
                t += 0.2 * (fractal_noise(x, y, 16, 3, 64, 6) - 0.5);
                col = ramp_dither(stone, t, x, y);
            }
            canvas_put(c, ox + x, oy + y, col);
        }
}

static void paint_wallpaper(Canvas& c, const NamedColors& pal) {
    Rgb base = color_of(pal, "teal1"), line = color_of(pal, "teal2"), shade = color_of(pal, "blue1");
    Rgb stud = color_of(pal, "gold3"), stud_dark = color_of(pal, "gold1");
    const int ox = 64, oy = 64;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // A lattice of diamonds 32 pixels across; inside each, a smaller dithered diamond.
            int u = (x + y) % 32, v = (x - y + 64) % 32;
            uint32_t col = base;
            if (u == 0 || v == 0)
                col = line;
            else if (u == 1 || v == 1)
                col = shade;
            int dx = std::abs((x % 32) - 16), dy = std::abs((y % 32) - 16);
            if (dx + dy < 6 && bayer4(x, y) < 0.5) col = line;
            canvas_put(c, ox + x, oy + y, col);
        }
    // Gold studs where the lattice lines cross.
    for (int sy = 0; sy < 64; sy += 32)
        for (int sx = 0; sx < 64; sx += 32)
            for (int py : {sy, sy + 16})
                for (int px : {sx + (py == sy ? 0 : 16)}) {
                    for (int y = -1; y <= 1; ++y)
                        for (int x = -1; x <= 1; ++x) {
                            int tx = (px + x + 64) % 64, ty = (py + y + 64) % 64;
                            canvas_put(c, ox + tx, oy + ty, (x == 1 || y == 1) ? stud_dark : stud);
                        }
                }
}

void paint_back0(Canvas& c, const NamedColors& pal) {
    canvas_init(c, 128, 128, color_of(pal, "black"));
    paint_title_pattern(c, pal);
    paint_ending_pattern(c, pal);
    paint_castle_wall(c, pal);
    paint_wallpaper(c, pal);
}

// ---- img_back1 ----------------------------------------------------------------------------------

// A cloud in the 64 x 32 box at (ox, oy): a row of puffs on a flat base, shaded from the top.
static void cloud(Canvas& c, int ox, int oy, const Ramp& ramp, double size, int seed) {
    struct Puff {
        double x, y, r;
    };
    Puff puffs[6];
    int n = 0;
    double span = 52 * size;
    for (int i = 0; i < 5; ++i) {
        double t = i / 4.0;
        double r = (7 + 6 * std::sin(t * PI)) * size + 2 * hash01(i, 0, seed);
        puffs[n++] = {32 - span / 2 + span * t, 24 - r * 0.7, r};
    }
    double base = 24 + 3 * size;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) {
            double d = 1e9;
            for (int i = 0; i < n; ++i)
                d = std::fmin(d, std::hypot(x + 0.5 - puffs[i].x, y + 0.5 - puffs[i].y) - puffs[i].r);
            if (y + 0.5 > base) d = std::fmax(d, y + 0.5 - base);
            if (x < 1 || x > 62 || y < 1 || y > 30) continue;
            if (d > 0) continue;
            // Lit from above: the lower part and the rims take the darker steps.
            double t = 1.0 - (y - 4.0) / (base - 4.0) * 0.8;
            if (d > -1.5) t -= 0.25;
            canvas_put(c, ox + x, oy + y, ramp_dither(ramp, t, x, y));
        }
}

// Skyline height (pixels from the strip top) of a rolling profile that repeats every 48 pixels.
static double hills(double x, double base, double amp, int seed) {
    double a = 2 * PI * x / 48.0;
    return base + amp * (0.6 * std::sin(a + seed) + 0.4 * std::sin(2 * a + seed * 2.3));
}

static void paint_day_strip(Canvas& c, const NamedColors& pal) {
    const int ox = 16, oy = 0;
    Ramp far_hill = ramp_list(pal, {"hill2", "hill3", "hill4"});
    Ramp near_hill = ramp_list(pal, {"green2", "green3", "green4"});
    Rgb rim = color_of(pal, "green5"), dark = color_of(pal, "green1");
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 48; ++x) {
            double far_top = hills(x, 34, 8, 1);
            double near_top = hills(x, 58, 6, 4);
            // Round tree crowns sitting on the far ridge, two per 48 pixels.
            for (int k = 0; k < 2; ++k) {
                double tx = 12 + 24 * k, dx = std::fabs(x + 0.5 - tx), r = 5.0 + k;
                if (dx < r) far_top = std::fmin(far_top, hills(tx, 34, 8, 1) - 2 - std::sqrt(r * r - dx * dx));
            }
            uint32_t col = CANVAS_CLEAR;
            if (y >= near_top) {
                double t = 1.0 - (y - near_top) / 30.0;
                col = y < near_top + 1 ? rim : ramp_dither(near_hill, t, x, y);
                if (y > 88) col = ramp_dither(near_hill, 0.1, x, y);
            } else if (y >= far_top) {
                double t = 0.9 - (y - far_top) / 40.0;
                col = y < far_top + 1 ? color_of(pal, "hill4") : ramp_dither(far_hill, t, x, y);
                if (near_top - y < 1.5) col = dark;
            }
            canvas_put(c, ox + x, oy + y, col);
        }
}

static void paint_night_strip(Canvas& c, const NamedColors& pal) {
    const int ox = 16, oy = 128;
    Ramp hill = ramp_list(pal, {"night1", "night2", "night3"});
    Rgb moon_rim = color_of(pal, "sky2");
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 48; ++x) {
            double far_top = hills(x, 36, 7, 2);
            double near_top = hills(x, 60, 5, 5);
            // Pines on the far ridge.
            for (int k = 0; k < 3; ++k) {
                double tx = 8 + 16 * k + 3 * k, dx = std::fabs(x - tx);
                double h = 10 + 3 * k % 7;
                if (dx < 4) far_top = std::fmin(far_top, hills(tx, 36, 7, 2) - h * (1 - dx / 4));
            }
            uint32_t col = CANVAS_CLEAR;
            if (y >= near_top)
                col = y < near_top + 1 ? color_of(pal, "night3") : hill.steps[0];
            else if (y >= far_top)
                col = y < far_top + 1 ? moon_rim : ramp_dither(hill, 0.7 - (y - far_top) / 30.0, x, y);
            canvas_put(c, ox + x, oy + y, col);
        }
    // A cottage on the near hill with two lit windows, once per 48 pixels.
    Rgb roof = color_of(pal, "night3"), wall = color_of(pal, "night2"), lit = color_of(pal, "gold4");
    int hx = 26, base = (int)hills(30, 60, 5, 5) + 1;
    for (int y = 0; y < 12; ++y)
        for (int x = -7; x <= 7; ++x) {
            int py = base - 12 + y;
            if (y < 5) {
                if (std::abs(x) <= y + 2) canvas_put(c, ox + hx + x, oy + py, roof);
            } else if (std::abs(x) <= 5) {
                bool window = (y == 7 || y == 8) && (x == -3 || x == -2 || x == 2 || x == 3);
                canvas_put(c, ox + hx + x, oy + py, window ? lit : wall);
            }
        }
    // The chimney.
    canvas_fill(c, ox + hx + 3, oy + base - 16, 2, 4, roof);
}

static void paint_night_bands(Canvas& c, const NamedColors& pal) {
    Ramp cloud_ramp = ramp_list(pal, {"night2", "night3", "sky1", "sky2"});
    cloud(c, 64, 128, cloud_ramp, 1.0, 9);
    // Wisps and stars for the farther band.
    Rgb wisp = color_of(pal, "sky1"), star_col = color_of(pal, "white"), star_dim = color_of(pal, "sky4");
    for (int y = 0; y < 32; ++y)
        for (int x = 2; x < 62; ++x) {
            double w1 = std::fabs(y - (20 + 3 * std::sin(x * 0.11)));
            double fade = std::sin((x - 2) / 60.0 * PI);
            if (w1 < 1.6 * fade && bayer4(x, y) < 0.75) canvas_put(c, 64 + x, 160 + y, wisp);
        }
    static const int stars[6][3] = {{8, 5, 1}, {23, 11, 0}, {37, 3, 0}, {50, 9, 1}, {58, 26, 0}, {14, 27, 0}};
    for (const auto& s : stars) {
        int x = 64 + s[0], y = 160 + s[1];
        canvas_put(c, x, y, star_col);
        if (s[2]) {
            canvas_put(c, x - 1, y, star_dim);
            canvas_put(c, x + 1, y, star_dim);
            canvas_put(c, x, y - 1, star_dim);
            canvas_put(c, x, y + 1, star_dim);
        }
    }
}

static void paint_column(Canvas& c, const NamedColors& pal) {
    const int ox = 128, oy = 0;
    // Cool grey stone, drawn at half alpha over the hall: it frames the arena without taking the
    // violet of the boss.
    Ramp stone = ramp_list(pal, {"ink2", "grey1", "grey2", "grey3", "grey4"});
    Rgb ink = color_of(pal, "ink");
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            double dx = x + 0.5 - 32;
            bool ring = y < 6;  // a carved band once per 64 pixels of height
            double half = ring ? 22 : 18;
            if (std::fabs(dx) > half) continue;
            // A round shaft: lit from the left, fluted every 6 pixels.
            double t = 0.75 - dx / half * 0.55;
            if (!ring && (x % 6 == 0)) t -= 0.3;
            if (ring && (y == 0 || y == 5)) t = 0.1;
            uint32_t col = std::fabs(dx) > half - 1 ? ink : ramp_dither(stone, t, x, y);
            canvas_put(c, ox + x, oy + y, col);
        }
}

static void paint_cave(Canvas& c, const NamedColors& pal) {
    const int ox = 128, oy = 128;
    Ramp rock = ramp_list(pal, {"rock1", "rock2", "rock3", "rock4"});
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            double n = fractal_noise(x, y, 32, 4, 64, 301);
            double cracks = std::fabs(fractal_noise(x, y, 16, 2, 64, 307) - 0.5);
            double t = 0.15 + 0.6 * n;
            if (cracks < 0.03)
                t = 0.0;
            else if (cracks < 0.06)
                t += 0.15;
            canvas_put(c, ox + x, oy + y, ramp_dither(rock, t, x, y));
        }
    // A few crystal glints.
    static const int glints[4][2] = {{12, 20}, {41, 9}, {50, 45}, {22, 53}};
    for (const auto& g : glints) {
        canvas_put(c, ox + g[0], oy + g[1], color_of(pal, "teal4"));
        canvas_put(c, ox + g[0] + 1, oy + g[1], color_of(pal, "teal2"));
        canvas_put(c, ox + g[0], oy + g[1] + 1, color_of(pal, "teal2"));
    }
}

static void paint_hall(Canvas& c, const NamedColors& pal) {
    const int ox = 192, oy = 64;
    // Deep and calm: the violet boss, its violet bullets and the cat all play in front of this, so
    // the lattice glows only faintly and the brightest pixels are a few small motes.
    Rgb base = color_of(pal, "ink"), deep = color_of(pal, "purple1"), line = color_of(pal, "glow1");
    Rgb bright = color_of(pal, "glow2"), spark = color_of(pal, "glow3");
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // Tall diamonds (16 wide, 32 high) with dim edges; the game drifts them upwards fast.
            int u = (2 * x + y) % 32, v = (2 * x - y + 128) % 32;
            uint32_t col = base;
            if (u == 0 || v == 0)
                col = line;
            else if (u == 1 || v == 1 || u == 31 || v == 31)
                col = deep;
            else if (bayer4(x, y) < 0.25 * (1.0 + std::sin(y / 64.0 * 2 * PI)))
                col = deep;
            // The crossings of the lattice glow a little brighter.
            if (u == 0 && v == 0) col = bright;
            canvas_put(c, ox + x, oy + y, col);
        }
    // Rising motes: short vertical streaks, brightest at their heads.
    static const int motes[6][2] = {{8, 10}, {24, 40}, {37, 22}, {52, 55}, {60, 4}, {16, 58}};
    for (const auto& m : motes)
        for (int k = 0; k < 3; ++k) {
            int y = (m[1] + k) % 64;
            canvas_put(c, ox + m[0], oy + y, k == 0 ? spark : k == 1 ? bright : line);
        }
}

void paint_back1(Canvas& c, const NamedColors& pal) {
    canvas_init(c, 256, 224, CANVAS_CLEAR);
    Ramp day = ramp_list(pal, {"sky4", "sky5", "grey5", "white"});
    cloud(c, 64, 0, day, 1.0, 3);
    cloud(c, 64, 32, day, 0.7, 4);
    paint_day_strip(c, pal);
    paint_night_bands(c, pal);
    paint_night_strip(c, pal);
    paint_column(c, pal);
    paint_cave(c, pal);
    paint_hall(c, pal);
}
