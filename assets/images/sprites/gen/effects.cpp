// effects: img_effect (shot bodies, particles, dust, pops, the blast flash, the digit rows),
// img_heart (the HUD pieces) and the window icon. Effects are drawn turned and faded by the game,
// so they are compact, bright and outlined in a dark tone of their own colour.
#include "sheets.h"

#include <cmath>

static const double PI = 3.14159265358979;

static void begin(Canvas& c, int w, int h) {
    canvas_init(c, w, h);
    xf = Xform();
    next_layer = 1;
    keep_layer = false;
}

// A star of `points` points, outer radius ro, inner ri, turned by `a`.
static void star(Canvas& c, double cx, double cy, double ro, double ri, int points, double a, ColorId col) {
    keep_layer = true;
    for (int i = 0; i < points; i++) {
        double t = a + i * 2 * PI / points, h = PI / points;
        flat_triangle(c, cx + ro * std::cos(t), cy + ro * std::sin(t), cx + ri * std::cos(t + h),
                      cy + ri * std::sin(t + h), cx + ri * std::cos(t - h), cy + ri * std::sin(t - h), col);
    }
    flat_ellipse(c, cx, cy, ri, ri, 0, col);
    keep_layer = false;
    next_layer++;
}

// A shot body: a glowing orb flying left with a trail to the right; frame k of 8 turns its sparkle.
static void paint_shot(Canvas& c, int w, int h, int k, double r, const char* base) {
    begin(c, w, h);
    std::string b = base;
    ColorId c1 = color((b + "2").c_str()), c3 = color((b + "3").c_str()), c4 = color((b + "4").c_str()),
            c5 = color((b + "5").c_str());
    double cx = w * 0.42, cy = h * 0.5;
    double wob = std::sin(k * PI / 4) * 0.6;
    // Trail: three fading blobs.
    for (int i = 0; i < 3; i++) {
        double tx = cx + r * (0.9 + 0.55 * i), ty = cy + (i % 2 ? wob : -wob);
        flat_ellipse(c, tx, ty, r * (0.55 - 0.13 * i), r * (0.5 - 0.12 * i), 0, i == 0 ? c3 : c1);
    }
    flat_ellipse(c, cx, cy, r, r, 0, c3);
    keep_layer = true;
    flat_ellipse(c, cx - r * 0.1, cy - r * 0.1, r * 0.7, r * 0.7, 0, c4);
    flat_ellipse(c, cx - r * 0.25, cy - r * 0.25, r * 0.38, r * 0.38, 0, c5);
    keep_layer = false;
    next_layer++;
    outline(c, c1);
    // Sparkle turning around the orb.
    double a = k * PI / 4;
    for (int i = 0; i < 2; i++) {
        double t = a + i * PI;
        dot(c, cx + (r + 1.2) * std::cos(t), cy + (r + 1.2) * std::sin(t), color("white"));
    }
    if (r > 7) {
        star(c, cx + (r * 0.55) * std::cos(-a * 0.5), cy + (r * 0.55) * std::sin(-a * 0.5), 2.6, 0.8, 4, a,
             color("white"));
    }
}

static void paint_particle(Canvas& c, int kind, int frame) {
    begin(c, 16, 16);
    switch (kind) {
    case 0: {  // debris: a brick chunk, two tumbling views
        double xs[4], ys[4];
        double a = frame ? 0.7 : 0.0;
        for (int i = 0; i < 4; i++) {
            double t = a + i * PI / 2 + 0.3;
            xs[i] = 8 + 4.2 * std::cos(t) * (i % 2 ? 0.8 : 1.1);
            ys[i] = 8 + 4.2 * std::sin(t) * (i % 2 ? 0.8 : 1.1);
        }
        shade_quad(c, xs, ys, ramp("brown"), 0.1);
        outline(c, color("brown1"));
        dot(c, 7, 6, color("brown5"));
        break;
    }
    case 1: {  // ring spark: a cyan star that shrinks over three frames
        double s = 1.0 - 0.25 * frame;
        star(c, 8, 8, 6.5 * s, 2.2 * s, 4, PI / 4 * frame, color("teal4"));
        flat_ellipse(c, 8, 8, 1.6 * s, 1.6 * s, 0, color("white"));
        outline(c, color("teal2"));
        break;
    }
    case 2:  // twinkle: a thin four-pointed glint
        star(c, 8, 8, 7, 1.2, 4, -PI / 2, color("gold5"));
        flat_ellipse(c, 8, 8, 1.5, 1.5, 0, color("white"));
        break;
    case 3:  // block dust: a tan puff
        flat_ellipse(c, 7, 9, 4.5, 4, 0, color("brown4"));
        flat_ellipse(c, 9.5, 7, 3.5, 3.2, 0, color("brown5"));
        flat_ellipse(c, 8.5, 6.5, 1.6, 1.4, 0, color("cream3"));
        outline(c, color("brown3"));
        break;
    case 4:  // hurt spark: red star, two beats
        star(c, 8, 8, frame ? 5.5 : 7, frame ? 2.5 : 2.2, 5, frame ? 0.6 : 0, color(frame ? "red4" : "red3"));
        flat_ellipse(c, 8, 8, 1.8, 1.8, 0, color("pink3"));
        outline(c, color("red1"));
        break;
    case 5:  // defeat spark: a gold star
        star(c, 8, 8, 7, 2.8, 5, -PI / 2, color("gold4"));
        flat_ellipse(c, 8, 8, 1.8, 1.8, 0, color("gold5"));
        outline(c, color("gold2"));
        break;
    case 6:  // big spark: a white burst with a gold rim
        star(c, 8, 8, 7.5, 3.2, 8, 0, color("gold4"));
        star(c, 8, 8, 5.5, 2.4, 8, PI / 8, color("white"));
        break;
    case 7:  // hit spark: a small white flash, two beats
        star(c, 8, 8, frame ? 4 : 6, frame ? 1.2 : 1.6, 4, frame ? PI / 4 : 0, color("white"));
        flat_ellipse(c, 8, 8, frame ? 1.4 : 2.2, frame ? 1.4 : 2.2, 0, color("teal5"));
        outline(c, color("teal3"));
        break;
    case 8:  // smoke: a grey puff, two shapes
        flat_ellipse(c, 7, 9, 5, 4.2, 0, color("grey3"));
        flat_ellipse(c, frame ? 10 : 9, frame ? 7.5 : 6.5, 3.8, 3.4, 0, color("grey4"));
        flat_ellipse(c, frame ? 9 : 8, 6, 1.8, 1.4, 0, color("grey5"));
        outline(c, color("grey2"));
        break;
    }
}

// Digits 0 to 9 as 5 x 7 patterns, drawn doubled with an outline and a shadow.
static const char* const DIGITS[10][7] = {
    {".###.", "##.##", "##.##", "##.##", "##.##", "##.##", ".###."},
    {"..##.", ".###.", "..##.", "..##.", "..##.", "..##.", ".####"},
    {".###.", "##.##", "...##", "..##.", ".##..", "##...", "#####"},
    {"####.", "...##", "...##", ".###.", "...##", "...##", "####."},
    {"...##", "..###", ".#.##", "#..##", "#####", "...##", "...##"},
    {"#####", "##...", "####.", "...##", "...##", "##.##", ".###."},
    {".###.", "##...", "####.", "##.##", "##.##", "##.##", ".###."},
    {"#####", "...##", "..##.", "..##.", ".##..", ".##..", ".##.."},
    {".###.", "##.##", "##.##", ".###.", "##.##", "##.##", ".###."},
    {".###.", "##.##", "##.##", ".####", "...##", "..##.", ".##.."},
};

static void paint_digit(Canvas& c, int d, bool second) {
    begin(c, 16, 24);
    ColorId top = color(second ? "teal5" : "white"), bottom = color(second ? "teal3" : "gold4");
    ColorId ink = color(second ? "blue1" : "red2");
    for (int y = 0; y < 7; y++)
        for (int x = 0; x < 5; x++)
            if (DIGITS[d][y][x] == '#')
                for (int j = 0; j < 2; j++)
                    for (int i = 0; i < 2; i++)
                        set_px(c, 3 + 2 * x + i, 5 + 2 * y + j, 2 * y + j < 7 ? top : bottom, 1);
    outline(c, ink, true);
}

static void paint_flash(Canvas& c) {
    begin(c, 64, 64);
    // Concentric bands, dithered at their edges so the fade reads as light, not as a disc.
    static const char* bands[5] = {"white", "gold5", "gold4", "gold3", "red4"};
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++) {
            double d = std::sqrt((x + 0.5 - 32) * (x + 0.5 - 32) + (y + 0.5 - 32) * (y + 0.5 - 32));
            double a = std::atan2(y + 0.5 - 32, x + 0.5 - 32);
            double ray = 2.5 * std::cos(a * 8);
            double r = d - ray;
            int band = static_cast<int>(r / 6.2);
            bool dither = ((x + y) % 2) == 0;
            if (r < 31 && band < 5) {
                double frac = r / 6.2 - band;
                if (frac > 0.7 && dither && band < 4) band++;
                set_px(c, x, y, color(bands[band]), 1);
            } else if (r < 31.5 && dither) {
                set_px(c, x, y, color("red4"), 1);
            }
        }
}

// Dust, 8 x 8, frame k of 8: a three-lobed puff lit from the upper left that swells, lifts and
// then breaks into wisps drifting apart.
static void paint_dust(Canvas& c, int k) {
    begin(c, 8, 8);
    double grow = k < 4 ? 0.9 + 0.2 * k : 1.5 - 0.2 * (k - 4);  // lobe radius scale
    double spread = k < 4 ? 0.1 * k : 0.3 + 0.25 * (k - 4);     // lobes part, pixels
    double rise = k < 3 ? 0.0 : 0.4 * (k - 3);                  // the puff lifts, pixels
    struct Lobe {
        double x, y, r, dx;
    } lobes[3] = {{4.0, 4.4, 1.55, 0.0}, {2.5, 5.5, 1.1, -1.0}, {5.6, 5.4, 1.2, 1.0}};
    int n = k == 0 ? 1 : 3;
    ColorId shade = color(k < 5 ? "grey4" : "grey3"), body = color(k < 5 ? "grey5" : "grey4");
    ColorId light = color(k < 5 ? "white" : "grey5"), edge = color(k < 6 ? "grey3" : "grey2");
    for (int i = 0; i < n; i++) {
        const Lobe& l = lobes[i];
        double x = l.x + l.dx * spread, y = l.y - rise - (i == 0 ? 0.2 * k : 0), r = l.r * grow;
        flat_ellipse(c, x, y, r, r * 0.9, 0, shade);
    }
    for (int i = 0; i < n; i++) {
        const Lobe& l = lobes[i];
        double x = l.x + l.dx * spread, y = l.y - rise - (i == 0 ? 0.2 * k : 0), r = l.r * grow;
        flat_ellipse(c, x - 0.3, y - 0.35, r * 0.75, r * 0.65, 0, body);
        if (r > 1.3) flat_ellipse(c, x - 0.6, y - 0.7, r * 0.32, r * 0.28, 0, light);
    }
    if (k < 7) outline(c, edge);
}

static void paint_pop(Canvas& c, int k) {
    begin(c, 8, 8);
    ColorId col = color(k < 2 ? "white" : "gold5");
    if (k == 0) {
        flat_ellipse(c, 4, 4, 2.2, 2.2, 0, col);
        outline(c, color("gold3"));
    } else {
        double r = 1.2 + k * 0.9;
        for (int i = 0; i < 4; i++) {
            double t = i * PI / 2 + k * 0.3;
            dot(c, 4 + r * std::cos(t) - 0.5, 4 + r * std::sin(t) - 0.5, col);
        }
        if (k < 3) dot(c, 3.5, 3.5, color("gold4"));
    }
}

void paint_effect_sheet(Canvas& sheet) {
    canvas_init(sheet, 256, 256);
    Canvas c;
    for (int k = 0; k < 8; k++) {
        paint_shot(c, 16, 16, k, 4.2, "teal");
        blit(sheet, c, 16 * k, 0);
        paint_shot(c, 20, 20, k, 5.6, "gold");
        blit(sheet, c, 20 * k, 16);
        paint_shot(c, 24, 32, k, 8.0, "purple");
        blit(sheet, c, 24 * k, 36);
    }
    // Particles along the row at y 80: (x, kind, frames).
    struct Cell {
        int x, kind, frames;
    } cells[] = {{0, 0, 2},   {32, 1, 3},  {80, 2, 1},  {96, 3, 1}, {112, 4, 2},
                 {144, 5, 1}, {160, 6, 1}, {176, 7, 2}, {208, 8, 2}};
    for (const Cell& cell : cells)
        for (int f = 0; f < cell.frames; f++) {
            paint_particle(c, cell.kind, f);
            blit(sheet, c, cell.x + 16 * f, 80);
        }
    for (int d = 0; d < 10; d++)
        for (int s = 0; s < 2; s++) {
            paint_digit(c, d, s == 1);
            blit(sheet, c, 16 * (d % 8), 96 + 24 * (d / 8) + 48 * s);
        }
    paint_flash(c);
    blit(sheet, c, 64, 192);
    for (int k = 0; k < 8; k++) {
        paint_dust(c, k);
        blit(sheet, c, 8 * k, 192);
    }
    for (int k = 0; k < 4; k++) {
        paint_pop(c, k);
        blit(sheet, c, 8 * k, 200);
    }
}

void paint_heart_sheet(Canvas& sheet) {
    canvas_init(sheet, 96, 80);
    Canvas c;
    begin(c, 16, 16);
    keep_layer = true;
    shade_ellipse(c, 5.3, 6, 3.9, 3.9, 0, ramp("red"), 0.1);
    shade_ellipse(c, 10.7, 6, 3.9, 3.9, 0, ramp("red"), 0.1);
    shade_triangle(c, 1.6, 7.2, 14.4, 7.2, 8, 14.2, ramp("red"), -0.1);
    keep_layer = false;
    outline(c, color("ink"));
    dot(c, 4, 4, color("white"));
    dot(c, 4, 5, color("red5"));
    blit(sheet, c, 0, 0);

    // Gauge frame: a dark rim around a transparent window (x 3..92, y 4..11) with tick marks.
    begin(c, 96, 16);
    for (int y = 1; y < 15; y++)
        for (int x = 0; x < 96; x++) {
            bool window = x >= 3 && x <= 92 && y >= 4 && y <= 11;
            bool rim = !window && x >= 1 && x <= 94;
            if (rim) set_px(c, x, y, color(y <= 2 ? "grey4" : (y >= 13 ? "grey1" : "grey2")), 1);
        }
    for (int x = 1; x <= 94; x++) {
        set_px(c, x, 3, color("ink"), 2);
        set_px(c, x, 12, color("ink"), 2);
    }
    for (int y = 3; y <= 12; y++) {
        set_px(c, 2, y, color("ink"), 2);
        set_px(c, 93, y, color("ink"), 2);
    }
    for (int t = 1; t < 4; t++)
        for (int y = 4; y <= 5; y++) set_px(c, 2 + 23 * t, y, color("ink"), 2);
    outline(c, color("ink"));
    blit(sheet, c, 0, 16);

    // Fill strips for power levels 0, 1, 2: dark at the left end, bright at the right, which is
    // the end shown first as the gauge fills.
    const char* strips[3][4] = {
        {"teal2", "teal3", "teal4", "teal5"}, {"gold2", "gold3", "gold4", "gold5"}, {"red2", "red3", "pink2", "pink3"}};
    for (int s = 0; s < 3; s++) {
        begin(c, 96, 16);
        for (int y = 4; y <= 11; y++)
            for (int x = 3; x <= 92; x++) {
                int band = (x - 3) * 4 / 90;
                if (band > 3) band = 3;
                // Dither the band borders, keep a highlight line at the top and a shade at the bottom.
                if (band < 3 && ((x - 3) * 4) % 90 > 78 && (x + y) % 2) band++;
                int level = band;
                if (y == 5) level = std::min(3, band + 1);
                if (y >= 10) level = std::max(0, band - 1);
                ColorId col = color(strips[s][level]);
                if (y == 5 && s == 2 && x % 6 < 2) col = color("white");
                set_px(c, x, y, col, 1);
            }
        blit(sheet, c, 0, 32 + 16 * s);
    }
}

void paint_icon(Canvas& icon) {
    begin(icon, 32, 32);
    // Opaque badge: a rounded teal square; the icon has no mask.
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++) {
            double dx = std::max(0.0, std::fabs(x + 0.5 - 16) - 11), dy = std::max(0.0, std::fabs(y + 0.5 - 16) - 11);
            bool inside = dx * dx + dy * dy < 25;
            set_px(icon, x, y, inside ? color(y < 16 ? "teal3" : "teal2") : color("ink"), 1);
        }
    Canvas head;
    begin(head, 32, 32);
    Ramp fur = ramp("fur");
    keep_layer = true;
    shade_triangle(head, 4, 14, 7, 2.5, 14, 9, fur, 0.0);
    shade_triangle(head, 18, 9, 25, 2.5, 28, 14, fur, -0.2);
    keep_layer = false;
    next_layer++;
    keep_layer = true;
    flat_triangle(head, 6.5, 11.5, 7.8, 5.5, 11.5, 9, color("pink2"));
    flat_triangle(head, 20.5, 9, 24.2, 5.5, 25.5, 11.5, color("pink1"));
    keep_layer = false;
    next_layer++;
    keep_layer = true;
    shade_ellipse(head, 16, 18, 12.5, 10, 0, fur, 0.05);
    shade_ellipse(head, 16, 23, 6.5, 4.2, 0, ramp5("cream1", "cream1", "cream2", "cream3", "cream3"), 0.1);
    keep_layer = false;
    next_layer++;
    inner_contour(head, color("fur1"), 1);
    outline(head, color("ink"));
    for (int i = 0; i < 3; i++) line(head, 13 + 3 * i, 9.5, 13.2 + 3 * i, 12, color("fur2"));
    for (int side = 0; side < 2; side++) {
        int ex = side ? 19 : 9;
        fill_box(head, ex, 15, 4, 5, color("ink"));
        fill_box(head, ex + 1, 16, 2, 3, color("eye2"));
        set_px(head, ex + 1, 16, color("white"), 99);
        set_px(head, ex + 2, 18, color("eye1"), 99);
    }
    fill_box(head, 15, 21, 2, 1, color("pink1"));
    set_px(head, 14, 23, color("fur1"), 99);
    set_px(head, 15, 24, color("fur1"), 99);
    set_px(head, 16, 24, color("fur1"), 99);
    set_px(head, 17, 23, color("fur1"), 99);
    fill_box(head, 6, 21, 2, 1, color("pink2"));
    fill_box(head, 24, 21, 2, 1, color("pink2"));
    blit(icon, head, 0, 0);
}
