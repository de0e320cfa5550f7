// cat: the player's ginger cat. One parametric pose (body, head, four legs, tail, face) is painted per
// frame of img_neko; the run cycle, the shot wind-up, the somersault and the fall are pose tables
// and small formulas. Cells are 24 x 24, the cat's centre sits at (12, 14) of its cell (the game
// draws the cell 12 pixels left of and 14 above the cat), feet on row 23, facing left.
#include "sheets.h"

#include <cmath>

static const double PI = 3.14159265358979;

// Face expressions.
enum Eyes { EYES_OPEN, EYES_HAPPY, EYES_WIDE, EYES_FIERCE };

struct Leg {
    double hx, hy;  // hip or shoulder
    double kx, ky;  // knee or elbow
    double fx, fy;  // paw
};

struct CatPose {
    double bx, by, brx, bry, btilt;  // body ellipse
    double hx, hy, htilt;            // head centre and tilt (radians)
    double ear_back;                 // 0 upright, 1 laid back
    Eyes eyes;
    bool mouth_open;
    Leg front_far, front_near, back_far, back_near;
    double tx[4], ty[4];  // tail from base to tip
    double turn;          // whole cat turned about (12, 14), radians clockwise
    bool curled;          // somersault ball: legs tucked, no belly
    bool paw_forward;     // the near front paw is thrust out in front of the face (the shot)
};

static CatPose standing() {
    CatPose p;
    p.bx = 13.6;
    p.by = 17.6;
    p.brx = 5.6;
    p.bry = 4.2;
    p.btilt = 0;
    p.hx = 9.6;
    p.hy = 10.4;
    p.htilt = 0;
    p.ear_back = 0;
    p.eyes = EYES_OPEN;
    p.mouth_open = false;
    p.front_far = {10.8, 19.0, 10.8, 21.0, 10.6, 22.4};
    p.front_near = {9.4, 19.2, 9.2, 21.0, 9.0, 22.4};
    p.back_far = {16.6, 19.0, 16.9, 21.0, 16.8, 22.4};
    p.back_near = {17.8, 19.0, 18.1, 21.0, 18.0, 22.4};
    double tx[4] = {18.6, 20.6, 21.6, 20.6};
    double ty[4] = {16.6, 15.0, 11.6, 8.8};
    for (int i = 0; i < 4; i++) {
        p.tx[i] = tx[i];
        p.ty[i] = ty[i];
    }
    p.turn = 0;
    p.curled = false;
    p.paw_forward = false;
    return p;
}

static void paint_leg(Canvas& c, const Leg& l, const Ramp& fur, double bias, double r) {
    keep_layer = true;
    shade_capsule(c, l.hx, l.hy, r + 0.3, l.kx, l.ky, r, fur, bias);
    shade_capsule(c, l.kx, l.ky, r, l.fx, l.fy, r * 0.95, fur, bias);
    keep_layer = false;
    next_layer++;
}

static void paint_tail(Canvas& c, const CatPose& p, const Ramp& fur) {
    keep_layer = true;
    for (int i = 0; i < 3; i++) {
        double r0 = 1.55 - 0.15 * i, r1 = 1.45 - 0.15 * (i + 1);
        shade_capsule(c, p.tx[i], p.ty[i], r0, p.tx[i + 1], p.ty[i + 1], r1, fur, -0.05);
    }
    // Cream tip and two dark rings.
    flat_ellipse(c, p.tx[3], p.ty[3], 1.25, 1.25, 0, color("cream2"));
    double mx = (p.tx[1] + p.tx[2]) * 0.5, my = (p.ty[1] + p.ty[2]) * 0.5;
    flat_ellipse(c, mx, my, 0.9, 0.9, 0, color("fur2"));
    keep_layer = false;
    next_layer++;
}

// Eyes as small pixel blocks placed at model points (so they turn with the cat).
static void paint_eye(Canvas& c, double x, double y, Eyes e) {
    ColorId ink = color("ink"), white = color("white"), iris = color("eye2"), dark = color("eye1");
    switch (e) {
    case EYES_OPEN:
        dot(c, x, y, ink);
        dot(c, x + 1, y, ink);
        dot(c, x, y + 1, white);
        dot(c, x + 1, y + 1, iris);
        dot(c, x, y + 2, dark);
        dot(c, x + 1, y + 2, ink);
        break;
    case EYES_WIDE:
        dot(c, x, y - 1, ink);
        dot(c, x + 1, y - 1, ink);
        dot(c, x, y, white);
        dot(c, x + 1, y, iris);
        dot(c, x, y + 1, iris);
        dot(c, x + 1, y + 1, dark);
        dot(c, x, y + 2, ink);
        dot(c, x + 1, y + 2, ink);
        break;
    case EYES_FIERCE:
        dot(c, x - 0.4, y, ink);
        dot(c, x + 1, y + 0.6, ink);
        dot(c, x, y + 1, iris);
        dot(c, x + 1, y + 1.6, ink);
        dot(c, x, y + 2, ink);
        break;
    case EYES_HAPPY:
        dot(c, x, y + 1, ink);
        dot(c, x + 1, y + 0.4, ink);
        dot(c, x + 2, y + 1, ink);
        break;
    }
}

static void paint_cat(Canvas& c, const CatPose& p) {
    Ramp fur = ramp("fur");
    Ramp cream = ramp5("cream1", "cream1", "cream2", "cream3", "cream3");
    Ramp pink = ramp5("pink1", "pink1", "pink2", "pink2", "pink3");
    xf = Xform();
    xf.px = 12;
    xf.py = 14;
    xf.turn = p.turn;
    next_layer = 1;

    // Far side first, darker, so the near legs read in front.
    if (!p.curled) {
        paint_leg(c, p.back_far, fur, -0.45, 1.45);
        paint_leg(c, p.front_far, fur, -0.45, 1.3);
    }
    paint_tail(c, p, fur);
    keep_layer = true;
    shade_ellipse(c, p.bx, p.by, p.brx, p.bry, p.btilt, fur);
    if (!p.curled) shade_ellipse(c, p.bx - 1.4, p.by + 1.9, p.brx * 0.55, p.bry * 0.5, p.btilt, cream, -0.1);
    // Tabby stripes along the back.
    for (int i = 0; i < 3; i++) {
        double a = p.btilt - 0.9 + 0.55 * i;
        double sx = p.bx + std::sin(a) * p.brx * 0.55, sy = p.by - std::cos(a) * p.bry * 0.75;
        double ex = p.bx + std::sin(a) * p.brx * 0.95, ey = p.by - std::cos(a) * p.bry * 0.98;
        line(c, sx, sy, ex, ey, color("fur2"));
    }
    keep_layer = false;
    next_layer++;
    if (!p.curled) {
        paint_leg(c, p.back_near, fur, 0.0, 1.6);
        if (!p.paw_forward) paint_leg(c, p.front_near, fur, 0.05, 1.45);
    } else {
        // Tucked paws at the front of the ball.
        keep_layer = true;
        shade_ellipse(c, p.front_near.fx, p.front_near.fy, 1.7, 1.5, 0, cream);
        shade_ellipse(c, p.back_near.fx, p.back_near.fy, 1.8, 1.6, 0, fur);
        keep_layer = false;
        next_layer++;
    }

    // Ears behind the head; laid back they lean towards the tail.
    double ca = std::cos(p.htilt), sa = std::sin(p.htilt);
    auto hp = [&](double dx, double dy, double& x, double& y) {
        x = p.hx + dx * ca - dy * sa;
        y = p.hy + dx * sa + dy * ca;
    };
    double lean = p.ear_back * 3.0;
    double e[6][2] = {{-6.4, -3.2}, {-4.8 + lean, -9.4 + p.ear_back * 2.2}, {-1.2, -5.4},
                      {1.6, -5.8},  {5.0 + lean, -9.4 + p.ear_back * 2.4},  {6.8, -2.8}};
    double ex[6], ey[6];
    for (int i = 0; i < 6; i++) hp(e[i][0], e[i][1], ex[i], ey[i]);
    keep_layer = true;
    shade_triangle(c, ex[0], ey[0], ex[1], ey[1], ex[2], ey[2], fur, -0.05);
    shade_triangle(c, ex[3], ey[3], ex[4], ey[4], ex[5], ey[5], fur, -0.25);
    double ix[3], iy[3];
    hp(-5.2 + lean * 0.8, -3.9, ix[0], iy[0]);
    hp(-4.6 + lean * 0.9, -7.6 + p.ear_back * 1.8, ix[1], iy[1]);
    hp(-2.6, -4.6, ix[2], iy[2]);
    flat_triangle(c, ix[0], iy[0], ix[1], iy[1], ix[2], iy[2], color("pink2"));
    hp(3.0, -4.8, ix[0], iy[0]);
    hp(4.8 + lean * 0.9, -7.6 + p.ear_back * 1.8, ix[1], iy[1]);
    hp(5.8, -3.4, ix[2], iy[2]);
    flat_triangle(c, ix[0], iy[0], ix[1], iy[1], ix[2], iy[2], color("pink1"));
    keep_layer = false;
    next_layer++;

    // Head with its cream muzzle, one piece.
    keep_layer = true;
    shade_ellipse(c, p.hx, p.hy, 7.1, 6.0, p.htilt, fur, 0.05);
    double mx, my;
    hp(-2.9, 2.4, mx, my);
    shade_ellipse(c, mx, my, 3.6, 2.5, p.htilt, cream, 0.1);
    keep_layer = false;
    next_layer++;
    if (p.paw_forward) {
        paint_leg(c, p.front_near, fur, 0.1, 1.45);
        keep_layer = true;
        shade_ellipse(c, p.front_near.fx, p.front_near.fy, 1.7, 1.6, 0, cream);
        keep_layer = false;
        next_layer++;
    }

    inner_contour(c, color("fur1"), 1);
    outline(c, color("ink"));

    // Face: forehead stripes, eyes, nose, mouth, a blush.
    double sx, sy, tx, ty;
    for (int i = 0; i < 3; i++) {
        hp(-1.0 + 2.0 * i, -5.2, sx, sy);
        hp(-0.8 + 2.1 * i, -3.6, tx, ty);
        line(c, sx, sy, tx, ty, color("fur2"));
    }
    if (p.curled) {
        // In the somersault the face keeps upright pixel blocks at its turned place: eyes made of
        // single turned pixels scatter at 60-degree steps and the ball loses its face.
        hp(-3.4, 0.0, sx, sy);
        double c0 = std::cos(p.turn), s0 = std::sin(p.turn);
        double fx = 12 + (sx - 12) * c0 - (sy - 14) * s0, fy = 14 + (sx - 12) * s0 + (sy - 14) * c0;
        int ax = static_cast<int>(std::floor(fx)), ay = static_cast<int>(std::floor(fy));
        xf = Xform();
        paint_eye(c, ax - 2, ay - 2, EYES_OPEN);
        paint_eye(c, ax + 2, ay - 2, EYES_OPEN);
        dot(c, ax, ay + 1, color("pink2"));
        dot(c, ax + 1, ay + 1, color("pink1"));
        dot(c, ax, ay + 2, color("fur1"));
        dot(c, ax + 1, ay + 2, color("fur1"));
        dot(c, ax - 3, ay + 1, color("pink2"));
        dot(c, ax + 4, ay + 1, color("pink2"));
        return;
    }
    hp(-4.6, -1.6, sx, sy);
    paint_eye(c, sx, sy, p.eyes);
    hp(0.2, -1.6, sx, sy);
    paint_eye(c, sx, sy, p.eyes);
    hp(-5.8, 1.3, sx, sy);
    dot(c, sx, sy, color("pink1"));
    dot(c, sx + 1, sy, color("pink2"));
    if (p.mouth_open) {
        hp(-5.0, 2.6, sx, sy);
        dot(c, sx, sy, color("ink"));
        dot(c, sx + 1, sy, color("ink"));
        dot(c, sx, sy + 1, color("red3"));
        dot(c, sx + 1, sy + 1, color("ink"));
    } else {
        hp(-5.4, 2.6, sx, sy);
        dot(c, sx, sy, color("fur1"));
        dot(c, sx + 1.2, sy + 0.4, color("fur1"));
    }
    hp(2.6, 1.6, sx, sy);
    dot(c, sx, sy, color("pink2"));
    (void)pink;
}

// Run cycle phase k of 8: a bounding trot, far and near legs in opposition.
static CatPose run_pose(int k) {
    CatPose p = standing();
    double a = k * 2 * PI / 8;
    double bob = -0.9 * std::fabs(std::sin(a));
    p.by += bob + 0.3;
    p.hy += bob * 0.7 + 0.4;
    p.hx -= 0.6;
    p.bx -= 0.2;
    p.btilt = -0.08 * std::sin(a);
    p.ear_back = 0.35;
    auto leg = [&](Leg& l, double hipx, double hipy, double phase, double stride) {
        double s = std::sin(a + phase), co = std::cos(a + phase);
        l.hx = hipx;
        l.hy = hipy + bob;
        l.fx = hipx - stride * s;
        l.fy = 22.4 - std::max(0.0, 2.2 * co);
        l.kx = (l.hx + l.fx) * 0.5 - 0.6 * std::max(0.0, co);
        l.ky = (l.hy + l.fy) * 0.5 - 0.3;
    };
    leg(p.front_near, 9.4, 19.2, 0, 3.2);
    leg(p.front_far, 10.8, 19.0, PI, 3.0);
    leg(p.back_near, 17.8, 19.0, PI * 0.75 + PI, 3.2);
    leg(p.back_far, 16.6, 19.0, PI * 0.75, 3.0);
    double wave = std::sin(a + 1.0);
    double tx[4] = {18.6, 20.8, 22.0, 22.6};
    double ty[4] = {16.4, 14.6 + wave * 0.4, 12.4 + wave * 1.0, 10.0 + wave * 1.6};
    for (int i = 0; i < 4; i++) {
        p.tx[i] = tx[i];
        p.ty[i] = ty[i] + bob;
    }
    return p;
}

static CatPose shoot_pose(int k) {
    CatPose p = standing();
    // 0 wind-up (lean back, paw drawn back), 1 thrust, 2 hold, 3 ease, 4 settle.
    static const double lean[5] = {1.2, -1.2, -0.9, -0.3, 0.2};
    static const double reach[5] = {2.0, -6.2, -5.6, -3.4, -0.6};
    static const double lift[5] = {-1.2, -3.2, -3.0, -1.8, -0.8};
    p.hx += lean[k];
    p.bx += lean[k] * 0.4;
    p.btilt = -0.06 * lean[k];
    p.eyes = k == 0 ? EYES_FIERCE : (k <= 2 ? EYES_FIERCE : EYES_OPEN);
    p.mouth_open = k == 1 || k == 2;
    p.ear_back = k == 0 ? 0.6 : (k <= 2 ? 0.3 : 0.1);
    p.front_near.kx = 8.6 + reach[k] * 0.5;
    p.front_near.ky = 18.2 + lift[k] * 0.5;
    p.front_near.fx = 8.0 + reach[k];
    p.front_near.fy = 18.6 + lift[k];
    p.paw_forward = k <= 3;
    if (k == 0) {
        p.front_near.kx = 11.0;
        p.front_near.ky = 17.0;
        p.front_near.fx = 12.0;
        p.front_near.fy = 15.4;
    }
    p.tx[3] += lean[k] * 0.5;
    p.ty[2] -= 0.6;
    return p;
}

static CatPose rise_pose() {
    CatPose p = standing();
    p.by -= 0.6;
    p.bry = 4.6;
    p.brx = 5.2;
    p.btilt = 0.25;
    p.hy -= 0.6;
    p.eyes = EYES_WIDE;
    p.ear_back = 0.2;
    p.front_near = {9.0, 18.4, 7.6, 17.0, 6.0, 16.0};
    p.front_far = {10.6, 18.2, 9.4, 16.6, 8.0, 15.6};
    p.back_near = {17.4, 19.6, 18.0, 21.4, 19.6, 22.6};
    p.back_far = {16.4, 19.4, 16.6, 21.2, 17.8, 22.6};
    double tx[4] = {18.6, 20.4, 21.4, 22.2};
    double ty[4] = {17.4, 18.6, 20.2, 22.0};
    for (int i = 0; i < 4; i++) {
        p.tx[i] = tx[i];
        p.ty[i] = ty[i];
    }
    return p;
}

static CatPose fall_pose() {
    CatPose p = standing();
    p.by -= 0.4;
    p.btilt = -0.1;
    p.eyes = EYES_WIDE;
    p.ear_back = 0.0;
    p.mouth_open = true;
    p.front_near = {9.2, 18.6, 7.4, 17.6, 5.8, 18.6};
    p.front_far = {10.8, 18.4, 9.6, 17.2, 8.4, 17.4};
    p.back_near = {17.6, 19.4, 19.2, 20.8, 19.6, 22.6};
    p.back_far = {16.4, 19.4, 16.0, 21.2, 15.4, 22.6};
    double tx[4] = {18.6, 20.8, 21.6, 22.4};
    double ty[4] = {16.0, 13.6, 10.8, 8.0};
    for (int i = 0; i < 4; i++) {
        p.tx[i] = tx[i];
        p.ty[i] = ty[i];
    }
    return p;
}

// The somersault ball, turned by `turn`; `tuck` 0 is halfway between standing and the ball.
static CatPose ball_pose(double turn, bool half) {
    CatPose p = standing();
    p.curled = !half;
    p.turn = turn;
    p.eyes = half ? EYES_OPEN : EYES_HAPPY;
    p.ear_back = 0.5;
    if (half) {
        p.by -= 0.8;
        p.hy += 1.2;
        p.hx += 0.4;
        p.btilt = -0.3;
        p.front_near = {9.6, 18.6, 8.6, 19.6, 8.8, 20.4};
        p.front_far = {10.8, 18.4, 10.0, 19.4, 10.4, 20.2};
        p.back_near = {17.2, 19.2, 16.0, 20.4, 14.6, 20.8};
        p.back_far = {16.2, 19.0, 15.0, 20.0, 13.8, 20.4};
        double tx[4] = {18.6, 20.4, 20.6, 19.4};
        double ty[4] = {17.4, 17.6, 19.6, 21.2};
        for (int i = 0; i < 4; i++) {
            p.tx[i] = tx[i];
            p.ty[i] = ty[i];
        }
        return p;
    }
    p.bx = 13.4;
    p.by = 16.0;
    p.brx = 6.2;
    p.bry = 5.6;
    p.hx = 10.2;
    p.hy = 11.8;
    p.htilt = 0.3;
    p.front_near.fx = 8.2;
    p.front_near.fy = 18.6;
    p.back_near.fx = 12.4;
    p.back_near.fy = 20.6;
    double tx[4] = {18.4, 19.4, 17.4, 14.4};
    double ty[4] = {18.6, 21.0, 22.4, 22.2};
    for (int i = 0; i < 4; i++) {
        p.tx[i] = tx[i];
        p.ty[i] = ty[i];
    }
    return p;
}

static CatPose frame_pose(int f) {
    if (f == 0 || f == 7) return standing();
    if (f == 1) return rise_pose();
    if (f >= 2 && f <= 6) return shoot_pose(f - 2);
    if (f >= 8 && f <= 15) return run_pose(f - 8);
    if (f == 16) return ball_pose(0, true);
    if (f >= 17 && f <= 22) return ball_pose(-(f - 17) * PI / 3.0, false);  // forward flip: counter-clockwise on screen
    return fall_pose();
}

void paint_neko_sheet(Canvas& sheet) {
    canvas_init(sheet, 192, 72);
    for (int f = 0; f < 24; f++) {
        Canvas cell;
        canvas_init(cell, 24, 24);
        CatPose p = frame_pose(f);
        if (f == 7) p.eyes = EYES_HAPPY;  // spare cell: a content blink
        paint_cat(cell, p);
        blit(sheet, cell, 24 * (f % 8), 24 * (f / 8));
    }
}
