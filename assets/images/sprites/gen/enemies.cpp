// enemies: img_enemy, every actor kind painted at the cell its row of the kind table
// (src/stage/actors/kinds.cpp) names, with as many frames as the row's look has, facing left. Each drawing is made in a cell canvas of the kind's sprite size, outlined, then placed.
#include "sheets.h"

#include <cmath>

#include "stage/actors/kinds.h"

static const double PI = 3.14159265358979;

static void begin(Canvas& c, int w, int h) {
    canvas_init(c, w, h);
    xf = Xform();
    next_layer = 1;
    keep_layer = false;
}

static void finish(Canvas& c, const char* contour) {
    inner_contour(c, color(contour), 1);
    outline(c, color("ink"));
}

static void group_begin() { keep_layer = true; }

static void group_end() {
    keep_layer = false;
    next_layer++;
}

// A cute round eye looking left: white with a dark pupil and a glint.
static void eye(Canvas& c, double x, double y, double r, ColorId pupil) {
    group_begin();
    flat_ellipse(c, x, y, r, r * 1.1, 0, color("white"));
    flat_ellipse(c, x - r * 0.35, y + r * 0.1, r * 0.6, r * 0.75, 0, pupil);
    group_end();
    dot(c, x - r * 0.55, y - r * 0.35, color("white"));
}

// The tall walker: a long-legged bird with a round body, 24 x 48, four steps.
static void paint_walker(Canvas& c, int k) {
    begin(c, 24, 48);
    double a = k * PI / 2;
    double bob = -0.8 * std::fabs(std::sin(a));
    Ramp legs = ramp("gold");
    Ramp body = ramp("blue");
    for (int side = 0; side < 2; side++) {
        double ph = a + side * PI;
        double hipx = 12.5 + side * 1.5, hipy = 27 + bob;
        double fx = hipx - 4.0 * std::sin(ph), fy = 46.0 - std::max(0.0, 2.5 * std::cos(ph));
        double kx = (hipx + fx) / 2 - 2.0, ky = (hipy + fy) / 2 - 0.5;
        double bias = side == 0 ? -0.4 : 0.0;
        group_begin();
        shade_capsule(c, hipx, hipy, 1.2, kx, ky, 1.0, legs, bias);
        shade_capsule(c, kx, ky, 1.0, fx, fy, 0.9, legs, bias);
        shade_capsule(c, fx + 1.0, fy, 0.8, fx - 2.6, fy + 0.3, 0.8, legs, bias);
        group_end();
    }
    // Tail feathers, body, wing, head.
    shade_triangle(c, 16, 18 + bob, 22.5, 12 + bob, 21, 24 + bob, ramp("blue"), -0.2);
    shade_ellipse(c, 13, 21 + bob, 7.5, 7.5, 0, body);
    group_begin();
    shade_ellipse(c, 14.5, 21 + bob, 4.5, 3.2, 0.35, ramp("teal"), -0.1);
    group_end();
    shade_ellipse(c, 9.5, 10 + bob, 5.2, 5.0, 0, body, 0.1);
    group_begin();
    shade_triangle(c, 5.0, 9 + bob, 0.8, 12.2 + bob, 5.2, 13.2 + bob, ramp("gold"), 0.1);
    group_end();
    // Crest.
    shade_triangle(c, 9, 5.6 + bob, 13.5, 0.8 + bob, 12.5, 6.4 + bob, ramp("red"));
    finish(c, "blue1");
    eye(c, 8.0, 9.2 + bob, 2.0, color("ink"));
    dot(c, 11.2, 7.2 + bob, color("blue1"));
}

// Beetle legs: three pairs that alternate between the two steps.
static void beetle_legs(Canvas& c, int k, double y) {
    for (int i = 0; i < 3; i++) {
        double hx = 12 + i * 6.5, off = ((i + k) % 2) ? 1.8 : -1.2;
        group_begin();
        shade_capsule(c, hx, y, 1.3, hx + off, 33.4, 1.2, ramp("grey"), -0.3);
        group_end();
    }
}

// Beetle head at the front (left), with antennae and a big eye.
static void beetle_head(Canvas& c, double x, double y, bool angry) {
    line(c, x - 1, y - 5, x - 4, y - 10, color("ink"));
    line(c, x + 1, y - 5, x + 1, y - 11, color("ink"));
    dot(c, x - 4, y - 11, color("gold4"));
    dot(c, x + 1, y - 12, color("gold4"));
    shade_ellipse(c, x, y, 6, 5.5, 0, ramp("purple"), 0.1);
    (void)angry;
}

static void beetle_face(Canvas& c, double x, double y, bool angry) {
    eye(c, x - 2.0, y - 0.8, 2.1, color("ink"));
    if (angry) line(c, x - 4.5, y - 3.6, x - 0.5, y - 2.6, color("ink"));
    dot(c, x - 4.5, y + 3, color("purple1"));
    dot(c, x - 3.5, y + 3.3, color("purple1"));
}

static void paint_dome(Canvas& c, double cx, double cy, double bob) {
    group_begin();
    shade_ellipse(c, cx, cy + bob, 12.5, 10.5, 0, ramp("red"));
    flat_ellipse(c, cx - 4, cy - 5 + bob, 2.2, 2.0, 0, color("red1"));
    flat_ellipse(c, cx + 4, cy - 6 + bob, 2.0, 1.8, 0, color("red1"));
    flat_ellipse(c, cx + 1, cy + 2 + bob, 2.4, 2.1, 0, color("red1"));
    flat_ellipse(c, cx + 8, cy + 0 + bob, 1.6, 1.8, 0, color("red1"));
    flat_ellipse(c, cx - 7, cy + 2 + bob, 1.6, 1.6, 0, color("red1"));
    group_end();
    group_begin();
    shade_capsule(c, cx - 12, cy + 6 + bob, 1.6, cx + 12, cy + 6 + bob, 1.6, ramp("gold"), -0.2);
    group_end();
    flat_ellipse(c, cx - 5, cy - 7 + bob, 2.6, 1.4, -0.4, color("red5"));
}

// The shelled walker: a beetle under a red spotted dome, 36 x 36, two steps.
static void paint_shelled(Canvas& c, int k) {
    begin(c, 36, 36);
    double bob = k ? -0.6 : 0.0;
    beetle_legs(c, k, 28);
    beetle_head(c, 8, 24 + bob, false);
    paint_dome(c, 21, 21, bob);
    finish(c, "purple1");
    beetle_face(c, 8, 24 + bob, false);
}

// The shed shell on its own (it only ever tumbles away).
static void paint_shell(Canvas& c) {
    begin(c, 36, 36);
    paint_dome(c, 18, 19, 0);
    finish(c, "red1");
}

// The bare walker (also the fever flyer): the beetle without its dome, wings buzzing, 36 x 36.
static void paint_bare(Canvas& c, int k) {
    begin(c, 36, 36);
    double bob = k ? -1.0 : 0.0;
    beetle_legs(c, k, 28);
    double tilt = k ? -1.0 : -0.45;
    group_begin();
    flat_ellipse(c, 25, 13 + bob - (k ? 2 : 0), 8, 4.4, tilt, color("teal4"));
    flat_ellipse(c, 25, 13 + bob - (k ? 2 : 0), 6, 2.8, tilt, color("teal5"));
    group_end();
    group_begin();
    shade_ellipse(c, 21, 24 + bob, 10.5, 7.5, 0, ramp("green"));
    for (int i = 0; i < 3; i++) line(c, 16 + i * 5, 18.5 + bob, 15 + i * 5, 30 + bob, color("green2"));
    group_end();
    group_begin();
    flat_ellipse(c, 18, 13 + bob - (k ? 2 : 0), 7.5, 4.2, tilt - 0.2, color("white"));
    flat_ellipse(c, 18, 13 + bob - (k ? 2 : 0), 5.5, 2.6, tilt - 0.2, color("teal5"));
    group_end();
    beetle_head(c, 8, 24 + bob, true);
    finish(c, "green1");
    beetle_face(c, 8, 24 + bob, true);
}

// Bobber: a round puffer balloon with fins, 32 x 32.
static void paint_bobber(Canvas& c) {
    begin(c, 32, 32);
    shade_triangle(c, 24, 16, 30.5, 9, 30.5, 23, ramp("teal"), -0.2);
    shade_ellipse(c, 15, 16, 11.5, 11, 0, ramp("teal"));
    group_begin();
    shade_ellipse(c, 13, 21, 7, 4.5, 0, ramp5("teal3", "teal4", "teal5", "teal5", "white"));
    group_end();
    shade_triangle(c, 14, 3.5, 19, 0.8, 21, 6.5, ramp("teal"), 0.2);
    finish(c, "teal1");
    eye(c, 9.5, 13, 3.0, color("ink"));
    line(c, 4.5, 19, 7, 20, color("teal1"));
    for (int i = 0; i < 5; i++) dot(c, 12 + i * 3, 8 + (i % 2) * 2, color("teal5"));
}

// Wide bobber: a lilac bat with broad wings, 32 x 32.
static void paint_wide_bobber(Canvas& c) {
    begin(c, 32, 32);
    Ramp wing = ramp("purple");
    double wx[4] = {15, 1, 3, 13}, wy[4] = {12, 6, 20, 20};
    shade_quad(c, wx, wy, wing, -0.2);
    double vx[4] = {17, 31, 29, 19}, vy[4] = {12, 6, 20, 20};
    shade_quad(c, vx, vy, wing, -0.35);
    shade_ellipse(c, 16, 16, 7.5, 8, 0, ramp("purple"), 0.15);
    shade_triangle(c, 10, 10, 11, 3, 14.5, 9, wing, 0.2);
    shade_triangle(c, 17.5, 9, 21, 3, 22, 10, wing, 0.1);
    finish(c, "purple1");
    eye(c, 13, 14, 2.0, color("red2"));
    eye(c, 18.5, 14, 2.0, color("red2"));
    dot(c, 14, 19, color("white"));
    dot(c, 17, 19, color("white"));
    line(c, 14, 18, 17, 18, color("purple1"));
}

// Treasures, 16 x 16 each: a ruby, a golden bell, a crown and the star medal.
static void paint_treasure(Canvas& c, int t) {
    begin(c, 16, 16);
    if (t == 0) {
        double xs[4] = {3, 8, 13, 8}, ys[4] = {6, 2, 6, 14};
        shade_quad(c, xs, ys, ramp("red"), 0.1);
        finish(c, "red1");
        line(c, 5, 6, 11, 6, color("red5"));
        dot(c, 6, 5, color("white"));
        dot(c, 8, 10, color("red2"));
    } else if (t == 1) {
        shade_ellipse(c, 8, 8.5, 5.5, 5.5, 0, ramp("gold"), 0.1);
        shade_capsule(c, 2.8, 11.5, 1.3, 13.2, 11.5, 1.3, ramp("gold"), -0.1);
        finish(c, "gold1");
        flat_capsule(c, 5.5, 3.5, 0.6, 10.5, 3.5, 0.6, color("red3"));
        dot(c, 8, 13, color("gold1"));
        dot(c, 7, 14, color("gold2"));
        dot(c, 5, 6, color("gold5"));
    } else if (t == 2) {
        double xs[4] = {2, 14, 14, 2}, ys[4] = {7, 7, 13, 13};
        shade_quad(c, xs, ys, ramp("gold"), 0.2);
        shade_triangle(c, 2, 8, 2, 2.5, 6, 8, ramp("gold"));
        shade_triangle(c, 5.5, 8, 8, 1.5, 10.5, 8, ramp("gold"));
        shade_triangle(c, 10, 8, 14, 2.5, 14, 8, ramp("gold"));
        finish(c, "gold2");
        dot(c, 8, 10, color("blue4"));
        dot(c, 4, 10, color("red4"));
        dot(c, 12, 10, color("red4"));
        line(c, 2, 12, 13, 12, color("gold2"));
    } else {
        double pi5 = PI / 5;
        for (int i = 0; i < 5; i++) {
            double a = -PI / 2 + i * 2 * pi5;
            double x1 = 8 + 7 * std::cos(a), y1 = 8.3 + 7 * std::sin(a);
            double xl = 8 + 3 * std::cos(a - pi5), yl = 8.3 + 3 * std::sin(a - pi5);
            double xr = 8 + 3 * std::cos(a + pi5), yr = 8.3 + 3 * std::sin(a + pi5);
            keep_layer = true;
            shade_triangle(c, x1, y1, xr, yr, xl, yl, ramp("gold"), 0.15);
        }
        flat_ellipse(c, 8, 8.3, 3.2, 3.2, 0, color("gold4"));
        keep_layer = false;
        next_layer++;
        finish(c, "gold2");
        dot(c, 7, 7, color("white"));
        dot(c, 8, 9, color("gold2"));
    }
}

// Spring, 32 x 24: a pad on a coil over a base plate; frame 0 at rest, 1 squashed, 2 to 5 the rebound.
static void paint_spring(Canvas& c, int frame, bool high) {
    begin(c, 32, 24);
    static const double pad_y[6] = {6, 10, 2, 4, 7, 6};
    Ramp pad = high ? ramp("green") : ramp("red");
    double top = pad_y[frame];
    double base = 19;
    shade_capsule(c, 3, base + 2, 1.8, 28, base + 2, 1.8, ramp("grey"), 0);
    int coils = high ? 4 : 3;
    for (int i = 0; i < coils; i++) {
        double y = top + 3 + (base - top - 3) * (i + 0.5) / coils;
        group_begin();
        shade_capsule(c, 8, y, 1.3, 23.5, y, 1.3, ramp5("grey1", "grey2", "grey4", "grey5", "white"), 0.1);
        group_end();
    }
    group_begin();
    shade_capsule(c, 2.5, top + 1.5, 2.2, 28.5, top + 1.5, 2.2, pad, 0.1);
    group_end();
    finish(c, "grey1");
    line(c, 4, top + 0.5, 12, top + 0.5, high ? color("green5") : color("red5"));
}

// Lift, 64 x 16: a riveted wooden platform with gold ends.
static void paint_lift(Canvas& c) {
    begin(c, 64, 16);
    group_begin();
    double xs[4] = {1.5, 62.5, 62.5, 1.5}, ys[4] = {2, 2, 11, 11};
    shade_quad(c, xs, ys, ramp("brown"), 0.15);
    group_end();
    shade_capsule(c, 4, 12, 2.2, 60, 12, 2.2, ramp("gold"), -0.2);
    finish(c, "brown1");
    for (int x = 9; x < 60; x += 12) {
        line(c, x + 5, 3, x + 5, 10, color("brown2"));
        dot(c, x, 5, color("gold4"));
    }
    line(c, 2, 2.5, 61, 2.5, color("brown5"));
}

// Goal item, 16 x 16: a golden fish; the second frame catches the light.
static void paint_goal(Canvas& c, int frame) {
    begin(c, 16, 16);
    Ramp body = frame ? ramp5("gold2", "gold3", "gold4", "gold5", "white") : ramp("gold");
    shade_triangle(c, 10.5, 8, 15, 3.5, 15, 12.5, body, -0.1);
    shade_ellipse(c, 7, 8, 6, 4.2, 0, body, 0.05);
    finish(c, "gold1");
    dot(c, 3.5, 7, color("ink"));
    line(c, 6.5, 5.5, 6.5, 10.5, color("gold2"));
    if (frame) {
        dot(c, 8, 2, color("white"));
        dot(c, 2, 12, color("white"));
    }
    dot(c, 5, 5.5, color("white"));
}

// Exit ride, 48 x 48: a striped balloon; the cat sits at the basket's right (drawn by the game).
static void paint_exit_ride(Canvas& c) {
    begin(c, 48, 48);
    for (int i = -1; i <= 1; i += 2) {
        line(c, 24 + i * 12, 25, 24 + i * 9, 35, color("brown2"));
    }
    group_begin();
    shade_ellipse(c, 24, 16, 16, 15, 0, ramp("red"));
    group_end();
    group_begin();
    shade_ellipse(c, 24, 16, 6.5, 15, 0, ramp("gold"));
    group_end();
    group_begin();
    shade_ellipse(c, 24, 16, 2.2, 15, 0, ramp("red"), 0.1);
    group_end();
    double bx[4] = {13, 35, 33, 15}, by[4] = {35, 35, 46, 46};
    shade_quad(c, bx, by, ramp("brown"), 0.2);
    finish(c, "red1");
    for (int x = 16; x < 34; x += 4) line(c, x, 37, x, 45, color("brown3"));
    line(c, 13, 35, 34, 35, color("brown5"));
    dot(c, 15, 8, color("white"));
    dot(c, 16, 7, color("red5"));
}

// Hard blocks, 48 x 48: a dark slate block bound by two iron bands, a riveted steel crate, and
// the gold bonus block. All three carry a star; the two plain ones a violet star, the colour of
// the large shot that alone breaks them, so they never read as a wall or a breakable block.
static void paint_star(Canvas& c, double cx, double cy, double reach, double half, const Ramp& r) {
    const double d[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    keep_layer = true;
    for (auto& v : d)
        shade_triangle(c, cx + v[0] * reach, cy + v[1] * reach, cx - v[1] * half, cy + v[0] * half, cx + v[1] * half,
                       cy - v[0] * half, r);
    keep_layer = false;
}

static void paint_block(Canvas& c, int which) {
    begin(c, 48, 48);
    Ramp r =
        which == 0 ? ramp5("night1", "night2", "night3", "grey2", "grey3") : (which == 1 ? ramp("blue") : ramp("gold"));
    double xs[4] = {1, 47, 47, 1}, ys[4] = {1, 1, 47, 47};
    shade_quad(c, xs, ys, r, 0.0);
    finish(c, which == 2 ? "gold1" : (which == 1 ? "blue1" : "night1"));
    ColorId hi = r.shade[4], lo = r.shade[0];
    line(c, 1, 1, 46, 1, hi);
    line(c, 1, 1, 1, 46, hi);
    line(c, 1, 46, 46, 46, lo);
    line(c, 46, 1, 46, 46, lo);
    const Ramp star = ramp5("purple2", "purple3", "purple4", "purple5", "white");
    if (which == 0) {
        keep_layer = false;
        for (double y0 : {6.0, 35.0}) {
            double bx[4] = {2, 46, 46, 2}, by[4] = {y0, y0, y0 + 6, y0 + 6};
            flat_quad(c, bx, by, color("grey2"));
            line(c, 2, y0, 45, y0, color("grey4"));
            line(c, 2, y0 + 6, 45, y0 + 6, color("grey1"));
            for (double x : {6.0, 17.0, 30.0, 41.0}) {
                dot(c, x, y0 + 2, color("grey5"));
                dot(c, x + 1, y0 + 3, color("grey1"));
            }
        }
        next_layer++;
        paint_star(c, 24, 24, 9.5, 3.2, star);
        flat_ellipse(c, 24, 24, 2.2, 2.2, 0, color("white"));
        next_layer++;
    } else if (which == 1) {
        double ix[4] = {7, 41, 41, 7}, iy[4] = {7, 7, 41, 41};
        keep_layer = false;
        flat_quad(c, ix, iy, r.shade[1]);
        double jx[4] = {9, 39, 39, 9}, jy[4] = {9, 9, 39, 39};
        shade_quad(c, jx, jy, r, 0.1);
        line(c, 10, 10, 38, 38, r.shade[1]);
        line(c, 10, 38, 38, 10, r.shade[1]);
        int corners[4][2] = {{4, 4}, {43, 4}, {4, 43}, {43, 43}};
        for (auto& p : corners) {
            dot(c, p[0], p[1], color("grey5"));
            dot(c, p[0] + 1, p[1] + 1, color("grey2"));
        }
        next_layer++;
        paint_star(c, 24, 24, 7.5, 2.6, star);
        flat_ellipse(c, 24, 24, 1.8, 1.8, 0, color("white"));
        next_layer++;
    } else {
        double ix[4] = {5, 43, 43, 5}, iy[4] = {5, 5, 43, 43};
        shade_quad(c, ix, iy, r, -0.1);
        double pi5 = PI / 5;
        for (int i = 0; i < 5; i++) {
            double a = -PI / 2 + i * 2 * pi5;
            keep_layer = true;
            shade_triangle(c, 24 + 15 * std::cos(a), 25 + 15 * std::sin(a), 24 + 6 * std::cos(a + pi5),
                           25 + 6 * std::sin(a + pi5), 24 + 6 * std::cos(a - pi5), 25 + 6 * std::sin(a - pi5),
                           ramp5("gold3", "gold4", "gold5", "white", "white"));
        }
        flat_ellipse(c, 24, 25, 6.5, 6.5, 0, color("gold5"));
        keep_layer = false;
        next_layer++;
        int corners[4][2] = {{3, 3}, {44, 3}, {3, 44}, {44, 44}};
        for (auto& p : corners) dot(c, p[0], p[1], color("gold1"));
    }
}

// Hopper, 32 x 32: a frog; frame 0 rising (legs stretched), frame 1 coming down (tucked).
static void paint_hopper(Canvas& c, int frame) {
    begin(c, 32, 32);
    Ramp skin = ramp("green");
    double by = frame ? 19 : 15;
    if (frame == 0) {
        shade_capsule(c, 22, 19, 2.6, 27, 27, 1.8, skin, -0.3);
        shade_capsule(c, 27, 27, 1.8, 30, 30.4, 1.4, skin, -0.3);
        shade_capsule(c, 8, 21, 1.8, 6, 28, 1.4, skin, -0.1);
    } else {
        shade_ellipse(c, 23, 25, 6, 4.2, 0, skin, -0.2);
        shade_capsule(c, 20, 28.5, 1.5, 29, 29.2, 1.5, skin, -0.3);
        shade_capsule(c, 9, 24, 1.7, 7, 29, 1.5, skin, -0.1);
    }
    shade_ellipse(c, 16, by + 2, 11, 8, frame ? 0 : -0.25, skin);
    group_begin();
    shade_ellipse(c, 12, by + 6, 7, 3.5, 0, ramp5("green4", "green4", "green5", "green5", "white"));
    group_end();
    shade_ellipse(c, 8.5, by - 5, 4.2, 4.2, 0, skin, 0.2);
    shade_ellipse(c, 16, by - 5.6, 4.0, 4.0, 0, skin, 0.1);
    finish(c, "green1");
    eye(c, 8.0, by - 5.2, 2.4, color("ink"));
    eye(c, 15.4, by - 5.6, 2.2, color("ink"));
    line(c, 3.5, by + 1.5, 10, by + 3, color("green1"));
    dot(c, 20, by - 1, color("green2"));
    dot(c, 23, by + 1, color("green2"));
}

// Chaser, 32 x 32: a ghost with a waving tail; two frames of the wave.
static void paint_chaser(Canvas& c, int frame) {
    begin(c, 32, 32);
    Ramp body = ramp5("purple3", "purple4", "purple5", "white", "white");
    double w = frame ? 1.0 : -1.0;
    shade_capsule(c, 17, 18, 7.5, 27, 26 + w * 2, 2.0, body, -0.1);
    shade_capsule(c, 27, 26 + w * 2, 2.0, 30, 22 - w * 2, 1.3, body, -0.1);
    shade_ellipse(c, 14, 14, 10.5, 10, 0, body, 0.05);
    shade_capsule(c, 5, 18 + w, 1.8, 2.4, 21 - w, 1.4, body, 0.1);
    finish(c, "purple2");
    eye(c, 8.5, 12.5, 2.4, color("purple1"));
    eye(c, 15, 12.5, 2.4, color("purple1"));
    line(c, 6, 9.2, 10.5, 10.4, color("ink"));
    line(c, 13.5, 10.4, 17.5, 9.2, color("ink"));
    flat_ellipse(c, 11.5, 19, 2.4, 1.8 + (frame ? 0.6 : 0), 0, color("ink"));
    dot(c, 11, 19, color("red3"));
}

// Hazard, 16 x 16: a steel ball bristling with spikes.
static void paint_hazard(Canvas& c) {
    begin(c, 16, 16);
    for (int i = 0; i < 8; i++) {
        double a = i * PI / 4 + PI / 8;
        keep_layer = true;
        shade_triangle(c, 8 + 7.6 * std::cos(a), 8 + 7.6 * std::sin(a), 8 + 3.6 * std::cos(a + 0.6),
                       8 + 3.6 * std::sin(a + 0.6), 8 + 3.6 * std::cos(a - 0.6), 8 + 3.6 * std::sin(a - 0.6),
                       ramp5("grey2", "grey3", "grey4", "grey5", "white"), 0.2);
    }
    keep_layer = false;
    next_layer++;
    shade_ellipse(c, 8, 8, 4.2, 4.2, 0, ramp("red"));
    finish(c, "red1");
    dot(c, 6, 6, color("white"));
}

// Boss bullet, 16 x 16: a glowing violet orb with a hot core.
static void paint_bullet(Canvas& c) {
    begin(c, 16, 16);
    flat_ellipse(c, 8, 8, 6.5, 6.5, 0, color("purple3"));
    group_begin();
    flat_ellipse(c, 8, 8, 5, 5, 0, color("purple4"));
    flat_ellipse(c, 7.5, 7.5, 3.3, 3.3, 0, color("purple5"));
    flat_ellipse(c, 7, 7, 1.8, 1.8, 0, color("white"));
    group_end();
    outline(c, color("purple1"));
}

// One wing of the boss from its shoulder (sx, sy): an arm to the wrist, a covert triangle and five
// primary feathers fanned towards the tail. Frame 0 raises it above the back, 1 sweeps it down past
// the belly, 2 holds it out behind, so the three beats read apart at a glance.
static void paint_crow_wing(Canvas& c, int frame, double sx, double sy, const Ramp& feathers, double bias) {
    static const double lead[3] = {-1.25, 1.15, -0.2};  // radians from pointing right, y down
    static const double sweep[3] = {1, -1, 1};          // the way the feathers fan towards the tail
    static const double arm[3] = {15, 13, 13};          // shoulder to wrist, pixels
    static const double reach[3] = {17, 16, 15};        // longest primary, pixels
    double a = lead[frame], sw = sweep[frame];
    double wx = sx + arm[frame] * std::cos(a), wy = sy + arm[frame] * std::sin(a);
    double pa = a + sw * 1.05;
    double px = sx + 12 * std::cos(pa), py = sy + 12 * std::sin(pa);
    keep_layer = true;
    shade_triangle(c, sx, sy, wx, wy, px, py, feathers, bias);
    for (int i = 4; i >= 0; i--) {
        double t = i / 4.5;
        double bx = wx + (px - wx) * t, by = wy + (py - wy) * t;
        double d = a + sw * (0.12 + 0.24 * i), len = reach[frame] - 1.6 * i;
        shade_capsule(c, bx, by, 2.9, bx + len * std::cos(d), by + len * std::sin(d), 1.1, feathers, bias - 0.1);
    }
    shade_capsule(c, sx, sy, 5.0, wx, wy, 3.2, feathers, bias + 0.15);
    keep_layer = false;
    next_layer++;
}

// The boss, 80 x 80: a great crow; frame 0 wings up, 1 wings down, 2 between. The summoner is the
// same bird in red and gold with a crown.
static void paint_boss(Canvas& c, int frame, bool summoner) {
    begin(c, 80, 80);
    Ramp feathers = summoner ? ramp5("red1", "red2", "red3", "red4", "red5")
                             : ramp5("ink2", "grey1", "purple2", "purple3", "purple4");
    Ramp trim = summoner ? ramp("gold") : ramp("purple");
    double bob = frame == 1 ? -2 : (frame == 0 ? 2 : 0);
    // Far wing, darker, a little behind and above the near one.
    paint_crow_wing(c, frame, 44, 31 + bob, feathers, -0.4);
    // Tail fan.
    for (int i = 0; i < 3; i++) {
        keep_layer = true;
        shade_triangle(c, 54, 50 + bob, 76, 50 + i * 7 + bob, 70, 60 + i * 6 + bob, feathers, -0.2);
    }
    keep_layer = false;
    next_layer++;
    shade_ellipse(c, 42, 44 + bob, 22, 21, 0, feathers);
    group_begin();
    shade_ellipse(c, 36, 52 + bob, 12, 10, 0, trim, -0.1);
    group_end();
    // Talons.
    for (int i = 0; i < 2; i++) {
        group_begin();
        shade_capsule(c, 34 + i * 12, 62 + bob, 2.2, 33 + i * 12, 72, 1.8, ramp("gold"), 0);
        shade_capsule(c, 33 + i * 12, 72, 1.5, 28 + i * 12, 75, 1.3, ramp("gold"), 0);
        group_end();
    }
    // Head and beak.
    shade_ellipse(c, 24, 26 + bob, 14, 13, 0, feathers, 0.1);
    group_begin();
    shade_triangle(c, 14, 24 + bob, 1.5, 32 + bob, 15, 35 + bob, ramp("gold"), 0.15);
    group_end();
    // Near wing, in front of the body.
    paint_crow_wing(c, frame, 49, 37 + bob, feathers, 0.05);
    if (summoner) {
        shade_triangle(c, 14, 14 + bob, 16, 2 + bob, 21, 13 + bob, ramp("gold"), 0.2);
        shade_triangle(c, 19, 13 + bob, 24, 0.5 + bob, 28, 13 + bob, ramp("gold"), 0.2);
        shade_triangle(c, 26, 13 + bob, 31, 2 + bob, 33, 15 + bob, ramp("gold"), 0.2);
    } else {
        shade_triangle(c, 22, 15 + bob, 30, 4 + bob, 31, 16 + bob, feathers, 0.1);
        shade_triangle(c, 27, 15 + bob, 37, 7 + bob, 35, 19 + bob, feathers, 0.0);
    }
    finish(c, summoner ? "red1" : "ink2");
    // Eye: a fierce glowing ring.
    group_begin();
    flat_ellipse(c, 19, 24 + bob, 4.2, 4.0, 0, summoner ? color("gold4") : color("red4"));
    flat_ellipse(c, 18.2, 24.5 + bob, 2.0, 2.6, 0, color("ink"));
    group_end();
    dot(c, 17, 22 + bob, color("white"));
    line(c, 13, 18 + bob, 23, 21 + bob, color("ink"));
    line(c, 13, 19 + bob, 23, 22 + bob, color("ink"));
    if (summoner) {
        dot(c, 24, 8 + bob, color("red4"));
        dot(c, 17, 9 + bob, color("blue4"));
        dot(c, 30, 9 + bob, color("blue4"));
    }
    line(c, 4, 32 + bob, 14, 31 + bob, summoner ? color("gold1") : color("gold2"));
}

// Places frame `frame` of `kind` at the cell its row's look names.
static void place(Canvas& sheet, const Canvas& c, int kind, int frame) {
    const KindLook& look = find_kind(kind)->look;
    blit(sheet, c, look.src_x + look.src_w * frame, look.src_y);
}

// The frames on the sheet of `kind`, as its row's look gives them.
static int frames_of(int kind) { return find_kind(kind)->look.frames; }

void paint_enemy_sheet(Canvas& sheet) {
    canvas_init(sheet, 256, 400);
    Canvas c;
    for (int f = 0; f < frames_of(EK_WALKER); f++) {
        paint_walker(c, f);
        place(sheet, c, EK_WALKER, f);
    }
    // The fever flyer wears the bare walker's frames.
    for (int f = 0; f < frames_of(EK_SHELLED); f++) {
        paint_shelled(c, f);
        place(sheet, c, EK_SHELLED, f);
    }
    for (int f = 0; f < frames_of(EK_BARE); f++) {
        paint_bare(c, f);
        place(sheet, c, EK_BARE, f);
    }
    paint_shell(c);
    place(sheet, c, EK_SHELL, 0);
    paint_bobber(c);
    place(sheet, c, EK_BOBBER, 0);
    paint_wide_bobber(c);
    place(sheet, c, EK_WIDE_BOBBER, 0);
    for (int t = 0; t < 4; t++) {
        paint_treasure(c, t);
        place(sheet, c, EK_TREASURE_A + t, 0);
    }
    for (int f = 0; f < frames_of(EK_SPRING); f++) {
        paint_spring(c, f, false);
        place(sheet, c, EK_SPRING, f);
    }
    for (int f = 0; f < frames_of(EK_HIGH_SPRING); f++) {
        paint_spring(c, f, true);
        place(sheet, c, EK_HIGH_SPRING, f);
    }
    paint_lift(c);
    place(sheet, c, EK_LIFT, 0);
    for (int f = 0; f < frames_of(EK_GOAL); f++) {
        paint_goal(c, f);
        place(sheet, c, EK_GOAL, f);
    }
    paint_exit_ride(c);
    place(sheet, c, EK_EXIT_RIDE, 0);
    for (int b = 0; b < 3; b++) {
        paint_block(c, b);
        place(sheet, c, EK_BLOCK_A + b, 0);
    }
    for (int f = 0; f < frames_of(EK_HOPPER); f++) {
        paint_hopper(c, f);
        place(sheet, c, EK_HOPPER, f);
    }
    for (int f = 0; f < frames_of(EK_CHASER); f++) {
        paint_chaser(c, f);
        place(sheet, c, EK_CHASER, f);
    }
    paint_hazard(c);
    place(sheet, c, EK_HAZARD, 0);
    paint_bullet(c);
    place(sheet, c, EK_BOSS_BULLET, 0);
    for (int f = 0; f < frames_of(EK_BOSS); f++) {
        paint_boss(c, f, false);
        place(sheet, c, EK_BOSS, f);
    }
    for (int f = 0; f < frames_of(EK_BOSS_SUMMONER); f++) {
        paint_boss(c, f, true);
        place(sheet, c, EK_BOSS_SUMMONER, f);
    }
}
