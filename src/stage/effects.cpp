// Effects and particles: the 1024-slot pool with its ring cursor, the rules of
// each effect kind (one row per kind below), culling around the camera and
// the two spawn helpers (bursts and number pop-ups).
#include "stage/effects.h"

#include <cmath>

#include "platform/maths.h"
#include "platform/random.h"
#include "stage/camera.h"
#include "stage/pool_walk.h"

EffectSlot effects[MAX_EFFECTS];
int effect_cursor = 0;
int live_effect_count = 0;

namespace {

// How `frame` follows `age` in every update.
enum FrameRule {
    FR_NONE,       // frame stays as it is
    FR_AGE_MOD8,   // age % 8 (shot bodies)
    FR_HALF_MOD2,  // (age / 2) % 2
    FR_HALF_MOD3,  // (age / 2) % 3
    FR_HALF_END8,  // age / 2, freed when that reaches 8 (dust)
    FR_THIRD_END4  // age / 3, freed when that reaches 4 (pop)
};

// Extra per-kind behaviour that does not fit the common columns.
enum Special {
    SP_NONE,
    SP_DEBRIS,   // freed once below camera.y + 160
    SP_TWINKLE,  // src_x becomes 80 after the first update
    SP_DIGIT     // value from flip at age 0; source cell from the digit and age
};

// One row per effect kind. Age-0 columns first (source rectangle, front,
// random age), then the every-update rule: frame, fade, gravity, drag, spin,
// lifetime of a shot body. `fade_from` -1 = no fade; `drag` 1.0 = none.
struct EffectRule {
    int kind;
    int src_x, src_y, src_w, src_h;  // set at age 0 (src_x/src_y also each update for digits)
    int front;                       // 1 = front pass
    int random_age;                  // age = random_int() % this at age 0; 0 = no draw
    FrameRule frame_rule;
    int fade_from;  // fade: from this age on, alpha -= fade_by, freed at <= 0
    int fade_by;
    double gravity;  // added to vy every update, px/frame^2
    double drag;     // vx, vy multiplied every update
    int spin;        // 1 = angle += 4 per update
    int life;        // shot bodies: freed (value 0) once age >= life; 0 = none
    Special special;
};

// clang-format off
const EffectRule effect_rules[] = {
    // kind                src_x src_y  w   h  front rnd frame          fade  by  grav  drag  spin life special
    {EFFECT_SHOT_SMALL,      0,    0, 16, 16,  1,  0, FR_AGE_MOD8,   -1,   0, 0.00, 1.00, 0, 12, SP_NONE},
    {EFFECT_SHOT_MEDIUM,     0,   16, 20, 20,  1,  0, FR_AGE_MOD8,   -1,   0, 0.00, 1.00, 0, 18, SP_NONE},
    {EFFECT_SHOT_LARGE,      0,   36, 24, 32,  1,  0, FR_AGE_MOD8,   -1,   0, 0.00, 1.00, 0, 21, SP_NONE},
    {EFFECT_DEBRIS,          0,   80, 16, 16,  0,  0, FR_HALF_MOD2,  -1,   0, 0.14, 1.00, 0,  0, SP_DEBRIS},
    {EFFECT_RING_SPARK,     32,   80, 16, 16,  0,  6, FR_HALF_MOD3,   3,  16, 0.00, 1.00, 1,  0, SP_NONE},
    {EFFECT_TWINKLE,       160,   80, 16, 16,  0,  0, FR_NONE,        3,   2, 0.02, 1.00, 1,  0, SP_TWINKLE},
    {EFFECT_BLOCK_DUST,     96,   80, 16, 16,  0,  0, FR_NONE,       30,  16, 0.08, 1.00, 1,  0, SP_NONE},
    {EFFECT_HURT_SPARK,    112,   80, 16, 16,  0,  4, FR_HALF_MOD2,  30,  12, 0.06, 1.00, 1,  0, SP_NONE},
    {EFFECT_DEFEAT_SPARK,  144,   80, 16, 16,  0,  0, FR_NONE,      120,  16, 0.08, 1.00, 1,  0, SP_NONE},
    {EFFECT_BIG_SPARK,     160,   80, 16, 16,  0,  0, FR_NONE,       12,  16, 0.00, 1.00, 1,  0, SP_NONE},
    {EFFECT_HIT_SPARK,     176,   80, 16, 16,  0,  0, FR_HALF_MOD2,  12,  16, 0.00, 0.90, 1,  0, SP_NONE},
    {EFFECT_SMOKE,         208,   80, 16, 16,  0,  0, FR_HALF_MOD2,  12,   8, 0.00, 0.94, 1,  0, SP_NONE},
    {EFFECT_BLAST_FLASH,    64,  192, 64, 64,  0,  0, FR_NONE,        1,  32, 0.00, 1.00, 0,  0, SP_NONE},
    {EFFECT_DUST,            0,  192,  8,  8,  0,  0, FR_HALF_END8,   0,   8, 0.00, 1.00, 0,  0, SP_NONE},
    {EFFECT_POP,             0,  200,  8,  8,  0,  0, FR_THIRD_END4, -1,   0, 0.00, 0.90, 0,  0, SP_NONE},
    {EFFECT_DIGIT,           0,   96, 16, 24,  0,  0, FR_NONE,      120,   8, 0.10, 1.00, 0,  0, SP_DIGIT},
};
// clang-format on

const EffectRule* find_rule(int kind) {
    for (const EffectRule& r : effect_rules)
        if (r.kind == kind) return &r;
    return nullptr;
}

// Culling box around the camera centre, pixels.
const double CULL_X = 320.0;
const double CULL_Y = 240.0;
// Debris is freed once this far below the camera centre, pixels.
const double DEBRIS_BELOW = 160.0;

// The rule of the effect's kind for one update. `debris_floor` is camera.y + DEBRIS_BELOW.
void run_rule(EffectSlot& e, const EffectRule& r, double debris_floor) {
    if (e.age == 0) {
        e.src_x = r.src_x;
        e.src_y = r.src_y;
        e.src_w = r.src_w;
        e.src_h = r.src_h;
        e.front = r.front;
        if (r.random_age > 0) e.age = random_int() % r.random_age;
        if (r.special == SP_DIGIT) {
            e.value = e.flip;
            e.flip = 0;
        }
    } else if (r.special == SP_TWINKLE) {
        e.src_x = 80;
    }

    switch (r.frame_rule) {
    case FR_NONE: break;
    case FR_AGE_MOD8: e.frame = e.age % 8; break;
    case FR_HALF_MOD2: e.frame = (e.age / 2) % 2; break;
    case FR_HALF_MOD3: e.frame = (e.age / 2) % 3; break;
    case FR_HALF_END8:
        e.frame = e.age / 2;
        if (e.frame >= 8) e.kind = -1;
        break;
    case FR_THIRD_END4:
        e.frame = e.age / 3;
        if (e.frame >= 4) e.kind = -1;
        break;
    }

    if (r.life > 0 && e.age >= r.life) {
        e.kind = -1;
        e.value = 0;  // lets the shot riding on this body see that it has ended
    }
    if (r.special == SP_DEBRIS && e.y > debris_floor) e.kind = -1;
    if (r.fade_from >= 0 && e.age >= r.fade_from) {
        e.alpha -= r.fade_by;
        if (e.alpha <= 0) e.kind = -1;
    }
    // Also a gravity of 0.0 is added: it turns a vy of -0.0 into 0.0. A drag
    // of 1.0 leaves every value as it is.
    e.vy += r.gravity;
    e.vx *= r.drag;
    e.vy *= r.drag;
    if (r.spin != 0) {
        e.angle += 4;
        if (e.angle >= 256) e.angle -= 256;
    }
    if (r.special == SP_DIGIT) {
        e.src_x = (e.value % 8) * 16;
        e.src_y = 96 + (e.value / 8) * 24 + 48 * ((e.age / 2) % 2);
    }
}

}  // namespace

void reset_effects() {
    for (int i = 0; i < MAX_EFFECTS; ++i) effects[i].kind = -1;
    effect_cursor = 0;
    live_effect_count = 0;
}

void spray_direction(int deg, double& cos_a, double& sin_a) {
    const double a = deg * GAME_PI / 180;
    cos_a = std::cos(a);
    sin_a = std::sin(a);
}

void free_effect(int slot) {
    if (slot < 0 || slot >= MAX_EFFECTS) return;
    EffectSlot& e = effects[slot];
    if (e.kind >= 0) live_effect_count -= 1;
    e.kind = -1;
    e.value = 0;
}

void spawn_effect(int kind, double x, double y, double vx, double vy, int flip, int angle) {
    // A full pool ends the walk where it began and overwrites the newest slot.
    if (live_effect_count < MAX_EFFECTS) effect_cursor = walk_to_free_slot(effects, MAX_EFFECTS, effect_cursor);
    EffectSlot& e = effects[effect_cursor];
    if (e.kind < 0) live_effect_count += 1;
    e.kind = kind;
    e.age = 0;
    e.x = x;
    e.y = y;
    e.vx = vx;
    e.vy = vy;
    e.flip = flip;
    e.angle = angle;
    e.frame = 0;
    e.alpha = 255;
    e.value = 0;
    e.front = 0;
}

void update_effects() {
    // Nothing moves the camera during the update: its bounds are taken once.
    const double left = camera.x - CULL_X, right = camera.x + CULL_X;
    const double top = camera.y - CULL_Y, bottom = camera.y + CULL_Y;
    const double debris_floor = camera.y + DEBRIS_BELOW;
    int live = 0;
    for (int i = 0; i < MAX_EFFECTS; ++i) {
        EffectSlot& e = effects[i];
        if (e.kind < 0) continue;
        if (e.x < left || e.x > right || e.y < top || e.y > bottom) {
            e.kind = -1;
        } else if (const EffectRule* r = find_rule(e.kind)) {
            run_rule(e, *r, debris_floor);  // kinds without a rule only move and are culled
        }
        e.age += 1;
        e.x += e.vx;
        e.y += e.vy;
        if (e.kind >= 0) ++live;
    }
    live_effect_count = live;
}

void spawn_burst(int kind, int count, double x, double y, double vx, double vy, double speed_lo, double speed_hi,
                 int spread, int flags) {
    for (int i = 0; i < count; ++i) {
        double s = random_range(speed_lo, speed_hi);
        int deg = random_int() % 360;  // a = deg * GAME_PI / 180 radians
        // A random spread of 0 would divide by zero; such a burst starts at the centre.
        int r = spread;
        if (flags & 1) r = spread > 0 ? random_int() % spread : 0;
        int ang = random_int() % 256;
        double ca, sa;
        spray_direction(deg, ca, sa);
        spawn_effect(kind, x + s * r * ca, y + s * r * sa, vx + s * ca, vy + s * sa, 0, ang);
    }
}

void spawn_number_popup(double x, double y, int value) {
    // The decimal digits, least significant first; 0 is one digit, and a
    // negative value (never given) has none.
    int digits[10];
    int n = 0;
    if (value == 0) digits[n++] = 0;
    for (int v = value; v > 0; v /= 10) digits[n++] = v % 10;
    double dvx = random_range(-2, 2);
    double dvy = random_range(-1, 1) - 2.0;
    for (int j = 0; j < n; ++j) spawn_effect(EFFECT_DIGIT, x - 8 * n + 16 * j, y - 12, dvx, dvy, digits[n - 1 - j], 0);
}
