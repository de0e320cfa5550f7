// sheet_logos: img_title (the KESTAVIM logo with the cat sitting on its last letter) and img_vestril
// (the studio logo, shown on the white of the opening). Letters are built from round-capped strokes
// in a unit box and rendered through their distance field, so both logos share one letter design.
#include "sheets.h"

#include <cmath>
#include <vector>

struct Stroke {
    double ax, ay, bx, by;  // unit box coordinates: x 0..1 left to right, y 0..1 top to bottom
};

// A polyline as a list of strokes.
static void polyline(std::vector<Stroke>& out, const std::vector<double>& pts) {
    for (size_t i = 2; i + 1 < pts.size(); i += 2) out.push_back({pts[i - 2], pts[i - 1], pts[i], pts[i + 1]});
}

static std::vector<Stroke> letter_strokes(char ch) {
    std::vector<Stroke> s;
    switch (ch) {
    case 'K': s = {{0.15, 0.05, 0.15, 0.95}, {0.85, 0.05, 0.2, 0.58}, {0.4, 0.42, 0.86, 0.95}}; break;
    case 'E':
        s = {{0.15, 0.05, 0.15, 0.95}, {0.15, 0.05, 0.85, 0.05}, {0.15, 0.5, 0.72, 0.5}, {0.15, 0.95, 0.85, 0.95}};
        break;
    case 'S':
        polyline(s, {0.85, 0.17, 0.68, 0.05, 0.32, 0.05, 0.14, 0.2,  0.2,  0.38, 0.5,
                     0.5,  0.8,  0.62, 0.86, 0.8,  0.7,  0.95, 0.32, 0.95, 0.13, 0.83});
        break;
    case 'T': s = {{0.08, 0.05, 0.92, 0.05}, {0.5, 0.05, 0.5, 0.95}}; break;
    case 'A': s = {{0.5, 0.05, 0.12, 0.95}, {0.5, 0.05, 0.88, 0.95}, {0.28, 0.64, 0.72, 0.64}}; break;
    case 'V': s = {{0.12, 0.05, 0.5, 0.95}, {0.88, 0.05, 0.5, 0.95}}; break;
    case 'I': s = {{0.5, 0.05, 0.5, 0.95}, {0.22, 0.05, 0.78, 0.05}, {0.22, 0.95, 0.78, 0.95}}; break;
    case 'M':
        s = {{0.13, 0.95, 0.13, 0.05}, {0.13, 0.05, 0.5, 0.58}, {0.5, 0.58, 0.87, 0.05}, {0.87, 0.05, 0.87, 0.95}};
        break;
    case 'R':
        s = {{0.15, 0.95, 0.15, 0.05}, {0.5, 0.5, 0.86, 0.95}};
        polyline(s, {0.15, 0.05, 0.62, 0.05, 0.83, 0.16, 0.85, 0.34, 0.65, 0.5, 0.15, 0.5});
        break;
    case 'L': s = {{0.15, 0.05, 0.15, 0.95}, {0.15, 0.95, 0.85, 0.95}}; break;
    }
    return s;
}

// One placed letter: its strokes scaled into a box at (x, y) of w x h pixels.
struct PlacedLetter {
    std::vector<Stroke> strokes;
    double x, y, w, h;
};

// Distance from (px, py) to the nearest stroke centre line of a word.
static double word_distance(const std::vector<PlacedLetter>& word, double px, double py) {
    double d = 1e9;
    for (const PlacedLetter& l : word)
        for (const Stroke& s : l.strokes)
            d = std::fmin(
                d, segment_distance(px, py, l.x + s.ax * l.w, l.y + s.ay * l.h, l.x + s.bx * l.w, l.y + s.by * l.h));
    return d;
}

static std::vector<PlacedLetter> place_word(const char* text, double x0, double y0, double w, double h, double advance,
                                            const double* bounce) {
    std::vector<PlacedLetter> word;
    for (int i = 0; text[i]; ++i)
        word.push_back({letter_strokes(text[i]), x0 + i * advance, y0 + (bounce ? bounce[i] : 0), w, h});
    return word;
}

// ---- the cat of the title ---------------------------------------------------------------------

// A shape of the cat: an ellipse or a capsule, painted with a base colour, front to back order given
// by the list. Shading is worked out per pixel from the shape's centre (lit from the upper left).
enum ShapeKind { SHAPE_ELLIPSE, SHAPE_CAPSULE, SHAPE_TRIANGLE };

struct CatShape {
    ShapeKind kind;
    double a, b, c, d, e, f;  // ellipse: cx, cy, rx, ry; capsule: ax, ay, bx, by, r; triangle: 3 points
    int fur;                  // 0 ginger, 1 cream, 2 pink
};

static double shape_distance(const CatShape& s, double x, double y) {
    switch (s.kind) {
    case SHAPE_ELLIPSE: {
        double dx = (x - s.a) / s.c, dy = (y - s.b) / s.d;
        return (std::sqrt(dx * dx + dy * dy) - 1.0) * std::fmin(s.c, s.d);
    }
    case SHAPE_CAPSULE: return segment_distance(x, y, s.a, s.b, s.c, s.d) - s.e;
    case SHAPE_TRIANGLE: {
        double px[3] = {s.a, s.c, s.e}, py[3] = {s.b, s.d, s.f};
        double dmin = 1e9;
        bool inside = true;
        for (int i = 0; i < 3; ++i) {
            int j = (i + 1) % 3;
            dmin = std::fmin(dmin, segment_distance(x, y, px[i], py[i], px[j], py[j]));
            double cross = (px[j] - px[i]) * (y - py[i]) - (py[j] - py[i]) * (x - px[i]);
            if (cross < 0) inside = false;
        }
        return inside ? -dmin : dmin;
    }
    }
    return 1e9;
}

static void paint_title_cat(Canvas& c, const NamedColors& pal, double ox, double oy) {
    // Front to back. Coordinates relative to (ox, oy), the point where the cat sits.
    // clang-format off
    std::vector<CatShape> shapes = {
        {SHAPE_TRIANGLE, -16, -40, -12, -54, -5, -43, 2},      // left ear, inner
        {SHAPE_TRIANGLE, 0, -43, 7, -54, 9, -40, 2},           // right ear, inner
        {SHAPE_ELLIPSE, -8, -30, 3.2, 3.2, 0, 0, 1},           // muzzle left
        {SHAPE_ELLIPSE, -2, -30, 3.2, 3.2, 0, 0, 1},           // muzzle right
        {SHAPE_ELLIPSE, -4, -36, 13, 11, 0, 0, 0},             // head
        {SHAPE_TRIANGLE, -17, -38, -14, -57, -2, -44, 0},      // left ear
        {SHAPE_TRIANGLE, -2, -44, 9, -57, 11, -38, 0},         // right ear
        {SHAPE_ELLIPSE, -3, -19, 6.5, 8, 0, 0, 1},             // chest
        {SHAPE_ELLIPSE, -8, -3, 4.2, 2.8, 0, 0, 1},            // near front paw
        {SHAPE_ELLIPSE, 1, -3, 4.2, 2.8, 0, 0, 1},             // far front paw
        {SHAPE_CAPSULE, -8, -18, -8, -5, 3.4, 0, 0},           // front leg, near
        {SHAPE_CAPSULE, 1, -17, 1, -5, 3.4, 0, 0},             // front leg, far
        {SHAPE_ELLIPSE, 12, -4, 6, 4, 0, 0, 1},                // hind paw
        {SHAPE_ELLIPSE, 8, -12, 9, 9, 0, 0, 0},                // haunch
        {SHAPE_ELLIPSE, 6, -16, 12, 13, 0, 0, 0},              // body
        {SHAPE_CAPSULE, 17, -6, 26, -14, 3.6, 0, 0},           // tail, base
        {SHAPE_CAPSULE, 26, -14, 27, -28, 3.6, 0, 0},          // tail, rising
        {SHAPE_CAPSULE, 27, -28, 23, -35, 3.6, 0, 1},          // tail, white tip
    };
    // clang-format on
    // The whole cat is drawn 1.17 times the size the shapes are written in.
    const double SCALE = 1.17;
    for (CatShape& s : shapes) {
        s.a *= SCALE;
        s.b *= SCALE;
        s.c *= SCALE;
        s.d *= SCALE;
        s.e *= SCALE;
        s.f *= SCALE;
    }
    Ramp ginger = ramp_list(pal, {"fur1", "fur2", "fur3", "fur4", "fur5"});
    Ramp cream = ramp_list(pal, {"cream1", "cream2", "cream3", "white"});
    Ramp pink = ramp_list(pal, {"pink1", "pink2", "pink3"});
    Rgb ink = color_of(pal, "ink");
    for (int y = (int)oy - 80; y < (int)oy + 4; ++y)
        for (int x = (int)ox - 32; x < (int)ox + 44; ++x) {
            double px = x + 0.5 - ox, py = y + 0.5 - oy;
            double uni = 1e9;
            int top = -1;
            double top_d = 0;
            for (size_t i = 0; i < shapes.size(); ++i) {
                double d = shape_distance(shapes[i], px, py);
                uni = std::fmin(uni, d);
                if (top < 0 && d < 0) {
                    top = (int)i;
                    top_d = d;
                }
            }
            if (uni >= 1.6) continue;
            if (top < 0) {
                canvas_put(c, x, y, ink);
                continue;
            }
            const CatShape& s = shapes[top];
            // An inner line where a front shape overlaps one behind it (head over body, legs over chest).
            bool behind = false;
            for (size_t i = top + 1; i < shapes.size(); ++i)
                if (shape_distance(shapes[i], px, py) < 0 && shapes[i].fur != s.fur) behind = true;
            if (behind && top_d > -1.0 && s.fur != 2 && top != 2 && top != 3) {
                canvas_put(c, x, y, ink);
                continue;
            }
            double sx = s.kind == SHAPE_ELLIPSE ? s.a : (s.a + s.c) / 2,
                   sy = s.kind == SHAPE_ELLIPSE ? s.b : (s.b + s.d) / 2;
            double t = 0.7 - 0.05 * (px - sx) - 0.05 * (py - sy);
            if (top_d > -1.5) t -= 0.2;
            const Ramp& r = s.fur == 0 ? ginger : s.fur == 1 ? cream : pink;
            uint32_t col = ramp_dither(r, t, x, y);
            // Tabby stripes across the back and the top of the head.
            if (s.fur == 0 && top == 14 && px > 6 && std::fmod(px * 0.9 - py * 0.5 + 40, 7.0) < 1.6)
                col = ginger.steps[1];
            if (s.fur == 0 && top == 4 && py < -49 && std::fmod(px + 40, 5.0) < 1.3) col = ginger.steps[1];
            canvas_put(c, x, y, col);
        }
    // The face: green eyes with dark pupils and a light catch, a pink nose, pink cheeks.
    Rgb eye = color_of(pal, "eye2"), eye_dark = color_of(pal, "eye1"), white = color_of(pal, "white");
    int ex[2] = {(int)ox - 15, (int)ox - 3}, ey = (int)oy - 49;
    for (int e = 0; e < 2; ++e) {
        canvas_fill(c, ex[e], ey, 4, 6, eye);
        canvas_fill(c, ex[e], ey + 4, 4, 2, eye_dark);
        canvas_fill(c, ex[e] + 1, ey + 1, 2, 4, ink);
        canvas_put(c, ex[e], ey, white);
        canvas_put(c, ex[e] + 1, ey + 1, white);
        canvas_fill(c, ex[e] - 1, ey - 1, 6, 1, ink);
    }
    canvas_fill(c, (int)ox - 8, (int)oy - 42, 3, 2, color_of(pal, "pink1"));
    canvas_fill(c, (int)ox - 7, (int)oy - 40, 1, 2, ink);
    canvas_fill(c, (int)ox - 10, (int)oy - 38, 3, 1, ink);
    canvas_fill(c, (int)ox - 6, (int)oy - 38, 3, 1, ink);
    canvas_fill(c, (int)ox - 19, (int)oy - 41, 3, 2, color_of(pal, "pink2"));
    canvas_fill(c, (int)ox + 2, (int)oy - 41, 3, 2, color_of(pal, "pink2"));
}

// ---- img_title -------------------------------------------------------------------------------------

void paint_title(Canvas& c, const NamedColors& pal) {
    canvas_init(c, 320, 128, CANVAS_CLEAR);
    // Letter boxes 30 x 42 pixels every 35 pixels; strokes 10 pixels thick. A gentle bounce per letter.
    static const double bounce[8] = {2, -1, 1, -2, 2, -1, 1, 0};
    const double W = 30, H = 42, R = 5.0, OUTLINE = 2.5;
    std::vector<PlacedLetter> word = place_word("KESTAVIM", 22, 70, W, H, 35, bounce);
    Ramp fill = ramp_list(pal, {"fur3", "fur4", "gold4", "gold5"});
    Ramp side = ramp_list(pal, {"red1", "fur1", "fur2"});
    Rgb ink = color_of(pal, "ink"), gloss = color_of(pal, "white");
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 320; ++x) {
            double px = x + 0.5, py = y + 0.5;
            double d = word_distance(word, px, py) - R;
            if (d < 0) {
                // Bevel: the edge facing the upper left catches the light, the lower right falls dark.
                double up = word_distance(word, px - 1.2, py - 1.2) - R;
                double dn = word_distance(word, px + 1.2, py + 1.2) - R;
                double t = 1.0 - (py - 64) / 52.0;
                uint32_t col = ramp_dither(fill, t, x, y);
                if (up >= 0)
                    col = gloss;
                else if (dn >= 0)
                    col = color_of(pal, "fur2");
                canvas_put(c, x, y, col);
                continue;
            }
            if (d < OUTLINE) {
                canvas_put(c, x, y, ink);
                continue;
            }
            // Extrusion down and to the right, 5 pixels deep, ringed by ink.
            double e = 1e9;
            for (int k = 1; k <= 5; ++k) e = std::fmin(e, word_distance(word, px - 0.6 * k, py - 1.0 * k) - R);
            if (e < OUTLINE - 0.5)
                canvas_put(c, x, y, ramp_dither(side, 0.5 + 0.1 * std::sin(x * 0.3), x, y));
            else if (e < OUTLINE + 1.5)
                canvas_put(c, x, y, ink);
        }
    // The cat sits on top of the M, looking back along the word.
    paint_title_cat(c, pal, 22 + 7 * 35 + 12, 69);
    // Sparkles at the ends of the word.
    Rgb s1 = color_of(pal, "gold5"), s2 = color_of(pal, "gold3");
    int sparks[3][3] = {{12, 64, 3}, {18, 112, 2}, {308, 108, 2}};
    for (auto& s : sparks)
        for (int k = -s[2]; k <= s[2]; ++k) {
            canvas_put(c, s[0] + k, s[1], k == 0 ? gloss : s1);
            canvas_put(c, s[0], s[1] + k, k == 0 ? gloss : (std::abs(k) == s[2] ? s2 : s1));
        }
}

// ---- img_vestril -----------------------------------------------------------------------------------

void paint_vestril(Canvas& c, const NamedColors& pal) {
    canvas_init(c, 128, 42, CANVAS_CLEAR);
    // The opening always shows this logo on white, so soft edges are blended towards white.
    Ramp ink_to_white = ramp_list(pal, {"blue1", "blue2", "blue3", "blue4", "blue5", "white"});
    Ramp accent = ramp_list(pal, {"teal2", "teal3", "teal4", "teal5", "white"});
    const double W = 14, H = 25, R = 2.5;
    std::vector<PlacedLetter> word = place_word("VESTRIL", 7.5, 5, W, H, 16.5, nullptr);
    for (int y = 1; y < 41; ++y)
        for (int x = 1; x < 127; ++x) {
            // Coverage of the pixel from 4 x 4 samples.
            int inside = 0;
            double deepest = 1e9;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) {
                    double d = word_distance(word, x + (sx + 0.5) / 4, y + (sy + 0.5) / 4) - R;
                    if (d < 0) ++inside;
                    deepest = std::fmin(deepest, d);
                }
            if (inside == 0) continue;
            double cover = inside / 16.0;
            // Letters dark navy at the top, brighter blue at the foot.
            double body = 0.05 + 0.35 * (y - 5) / 25.0;
            double t = body + (1.0 - body) * (1.0 - cover);
            canvas_put(c, x, y, ramp_pick(ink_to_white, t));
        }
    // A swoosh under the word: a thin teal crescent, thickest in the middle.
    for (int x = 8; x < 120; ++x) {
        double u = (x - 8) / 112.0;
        double mid = 37.5 - 1.5 * std::sin(u * 3.14159);
        double thick = 0.3 + 1.3 * std::sin(u * 3.14159);
        for (int y = 32; y < 42; ++y) {
            double d = std::fabs(y + 0.5 - mid) - thick;
            if (d < 0)
                canvas_put(c, x, y, ramp_pick(accent, 0.25 + 0.4 * (1 - std::sin(u * 3.14159))));
            else if (d < 0.8)
                canvas_put(c, x, y, ramp_pick(accent, 0.75));
        }
    }
    // A four-pointed spark after the L, the studio's mark.
    int sx = 124, sy = 5;
    Rgb gold = color_of(pal, "gold3"), gold_light = color_of(pal, "gold4");
    for (int k = -3; k <= 3; ++k) {
        canvas_put(c, sx + k, sy, std::abs(k) < 2 ? gold : gold_light);
        canvas_put(c, sx, sy + k, std::abs(k) < 2 ? gold : gold_light);
    }
    canvas_put(c, 0, 0, CANVAS_CLEAR);
}
