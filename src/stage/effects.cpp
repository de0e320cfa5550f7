// Effects and particles: the 1024-slot pool with its ring cursor, the rules of
// each effect kind (one row per kind below), culling around the camera and
// the two spawn helpers (bursts and number pop-ups).
#include "stage/effects.h"

#include <climits>
#include <cmath>

#include "platform/random.h"
#include "stage/camera.h"

EffectSlot effects[MAX_EFFECTS];
int effect_cursor = 0;
int live_effect_count = 0;
double spray_cos[SPRAY_DIRECTIONS];
double spray_sin[SPRAY_DIRECTIONS];

namespace {

// How `frame` follows `age` in every update.
enum FrameRule {
    FR_NONE,          // frame stays as it is
    FR_AGE_MOD8,      // age % 8 (shot bodies)
    FR_HALF_MOD2,     // (age / 2) % 2
    FR_HALF_MOD3,     // (age / 2) % 3
    FR_HALF_END8,     // age / 2, freed when that reaches 8 (dust)
    FR_THIRD_END4     // age / 3, freed when that reaches 4 (pop)
};

// Extra per-kind behaviour that does not fit the common columns.
enum Special {
    SP_NONE,
    SP_DEBRIS,    // freed once below camera.y + 160
    SP_TWINKLE,   // src_x becomes 80 after the first update
    SP_DIGIT      // value from flip at age 0; source cell from the digit and age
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
    int fade_from;                   // fade: from this age on, alpha -= fade_by, freed at <= 0
    int fade_by;
    double gravity;                  // added to vy every update, px/frame^2
    double drag;                     // vx, vy multiplied every update
    int spin;                        // 1 = angle += 4 per update
    int life;                        // shot bodies: freed (value 0) once age >= life; 0 = none
    Special special;
};

constexpr EffectRule effect_rules[] = {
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

const int RULE_COUNT = sizeof(effect_rules) / sizeof(effect_rules[0]);

// Row of each kind value 0..MAX_RULE_KIND in effect_rules, -1 for none; built
// from the table at compile time so the per-frame update does not search it.
const int MAX_RULE_KIND = 100;

struct RuleIndex {
    signed char row[MAX_RULE_KIND + 1];
};

constexpr RuleIndex make_rule_index() {
    RuleIndex index = {};
    for (int k = 0; k <= MAX_RULE_KIND; ++k) index.row[k] = -1;
    for (int i = 0; i < RULE_COUNT; ++i) index.row[effect_rules[i].kind] = (signed char)i;
    return index;
}

constexpr RuleIndex rule_index = make_rule_index();

// What the update tests of each row, derived from the row at compile time
// so that each test is one comparison: an age from which to fade or end
// (INT_MAX for never) and whether drag multiplies.
struct RuleTests {
    int fade_at;   // first age that fades
    int end_at;    // shot bodies: first age at which they end
    int has_drag;  // 1 = vx, vy are multiplied by `drag`
};

struct RuleTestTable {
    RuleTests row[RULE_COUNT];
};

constexpr RuleTestTable make_rule_tests() {
    RuleTestTable t = {};
    for (int i = 0; i < RULE_COUNT; ++i) {
        const EffectRule& r = effect_rules[i];
        t.row[i].fade_at = r.fade_from >= 0 ? r.fade_from : INT_MAX;
        t.row[i].end_at = r.life > 0 ? r.life : INT_MAX;
        t.row[i].has_drag = r.drag != 1.0;
    }
    return t;
}

constexpr RuleTestTable rule_tests = make_rule_tests();

// Culling box around the camera centre, pixels.
const double CULL_X = 320.0;
const double CULL_Y = 240.0;
// Debris is freed once this far below the camera centre, pixels.
const double DEBRIS_BELOW = 160.0;

// The kind's rule for one update, compiled once per row of effect_rules:
// every column is known at compile time, so each row's update keeps only the
// steps its kind has. `debris_floor` is camera.y + DEBRIS_BELOW.
template <int ROW>
void run_row(EffectSlot& e, double debris_floor) {
    constexpr EffectRule r = effect_rules[ROW];
    constexpr RuleTests t = rule_tests.row[ROW];
    if (e.age == 0) {
        e.src_x = r.src_x;
        e.src_y = r.src_y;
        e.src_w = r.src_w;
        e.src_h = r.src_h;
        e.front = r.front;
        if constexpr (r.random_age > 0) e.age = random_int() % r.random_age;
        if constexpr (r.special == SP_DIGIT) {
            e.value = e.flip;
            e.flip = 0;
        }
    } else {
        if constexpr (r.special == SP_TWINKLE) e.src_x = 80;
    }

    if constexpr (r.frame_rule == FR_AGE_MOD8) e.frame = e.age % 8;
    if constexpr (r.frame_rule == FR_HALF_MOD2) e.frame = (e.age / 2) % 2;
    if constexpr (r.frame_rule == FR_HALF_MOD3) e.frame = (e.age / 2) % 3;
    if constexpr (r.frame_rule == FR_HALF_END8) {
        e.frame = e.age / 2;
        if (e.frame >= 8) e.kind = -1;
    }
    if constexpr (r.frame_rule == FR_THIRD_END4) {
        e.frame = e.age / 3;
        if (e.frame >= 4) e.kind = -1;
    }

    if constexpr (t.end_at != INT_MAX) {
        if (e.age >= t.end_at) {
            e.kind = -1;
            e.value = 0;  // lets the shot riding on this body see that it has ended
        }
    }
    if constexpr (r.special == SP_DEBRIS) {
        if (e.y > debris_floor) e.kind = -1;
    }
    if constexpr (t.fade_at != INT_MAX) {
        if (e.age >= t.fade_at) {
            e.alpha -= r.fade_by;
            if (e.alpha <= 0) e.kind = -1;
        }
    }
    e.vy += r.gravity;  // also 0.0, which turns a -0.0 into 0.0 as it always did
    if constexpr (t.has_drag) {
        e.vx *= r.drag;
        e.vy *= r.drag;
    }
    if constexpr (r.spin != 0) {
        e.angle += 4;
        if (e.angle >= 256) e.angle -= 256;
    }
    if constexpr (r.special == SP_DIGIT) {
        e.src_x = (e.value % 8) * 16;
        e.src_y = 96 + (e.value / 8) * 24 + 48 * ((e.age / 2) % 2);
    }
}

// The rule of the effect's kind, if it has one: one case per row of
// effect_rules, naming the row at compile time.
void run_rule(EffectSlot& e, double debris_floor) {
    static_assert(RULE_COUNT == 16, "one case per row of effect_rules");
    switch (e.kind) {
    case EFFECT_SHOT_SMALL: run_row<rule_index.row[EFFECT_SHOT_SMALL]>(e, debris_floor); break;
    case EFFECT_SHOT_MEDIUM: run_row<rule_index.row[EFFECT_SHOT_MEDIUM]>(e, debris_floor); break;
    case EFFECT_SHOT_LARGE: run_row<rule_index.row[EFFECT_SHOT_LARGE]>(e, debris_floor); break;
    case EFFECT_DEBRIS: run_row<rule_index.row[EFFECT_DEBRIS]>(e, debris_floor); break;
    case EFFECT_RING_SPARK: run_row<rule_index.row[EFFECT_RING_SPARK]>(e, debris_floor); break;
    case EFFECT_TWINKLE: run_row<rule_index.row[EFFECT_TWINKLE]>(e, debris_floor); break;
    case EFFECT_BLOCK_DUST: run_row<rule_index.row[EFFECT_BLOCK_DUST]>(e, debris_floor); break;
    case EFFECT_HURT_SPARK: run_row<rule_index.row[EFFECT_HURT_SPARK]>(e, debris_floor); break;
    case EFFECT_DEFEAT_SPARK: run_row<rule_index.row[EFFECT_DEFEAT_SPARK]>(e, debris_floor); break;
    case EFFECT_BIG_SPARK: run_row<rule_index.row[EFFECT_BIG_SPARK]>(e, debris_floor); break;
    case EFFECT_HIT_SPARK: run_row<rule_index.row[EFFECT_HIT_SPARK]>(e, debris_floor); break;
    case EFFECT_SMOKE: run_row<rule_index.row[EFFECT_SMOKE]>(e, debris_floor); break;
    case EFFECT_BLAST_FLASH: run_row<rule_index.row[EFFECT_BLAST_FLASH]>(e, debris_floor); break;
    case EFFECT_DUST: run_row<rule_index.row[EFFECT_DUST]>(e, debris_floor); break;
    case EFFECT_POP: run_row<rule_index.row[EFFECT_POP]>(e, debris_floor); break;
    case EFFECT_DIGIT: run_row<rule_index.row[EFFECT_DIGIT]>(e, debris_floor); break;
    default: break;  // kinds without a rule only move and are culled
    }
}

}  // namespace

void reset_effects() {
    for (int i = 0; i < MAX_EFFECTS; ++i) effects[i].kind = -1;
    effect_cursor = 0;
    live_effect_count = 0;
}

void init_effects() {
    for (int deg = 0; deg < SPRAY_DIRECTIONS; ++deg) {
        double a = deg * 3.1416 / 180;
        spray_cos[deg] = std::cos(a);
        spray_sin[deg] = std::sin(a);
    }
    reset_effects();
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
    if (live_effect_count < MAX_EFFECTS) {
        for (int n = 0; n < MAX_EFFECTS && effects[effect_cursor].kind >= 0; ++n)
            effect_cursor = (effect_cursor + 1) % MAX_EFFECTS;
    }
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
        } else {
            run_rule(e, debris_floor);
        }
        e.age += 1;
        e.x += e.vx;
        e.y += e.vy;
        if (e.kind >= 0) ++live;
    }
    live_effect_count = live;
}

void spawn_burst(int kind, int count, double x, double y, double vx, double vy, double speed_lo,
                 double speed_hi, int spread, int flags) {
    for (int i = 0; i < count; ++i) {
        double s = random_range(speed_lo, speed_hi);
        int deg = random_int() % 360;  // a = deg * 3.1416 / 180 radians
        // A random spread of 0 would divide by zero; such a burst starts at the centre.
        int r = spread;
        if (flags & 1) {
            r = 0;
            if (spread > 0) {
                const int draw = random_int();  // 0..32767
                // Every random-spread burst of the game spreads 4: a power of two
                // takes the remainder with a mask, the same value without a division.
                r = (spread & (spread - 1)) == 0 ? draw & (spread - 1) : draw % spread;
            }
        }
        int ang = random_int() % 256;
        double ca = spray_cos[deg], sa = spray_sin[deg];
        spawn_effect(kind, x + s * r * ca, y + s * r * sa, vx + s * ca, vy + s * sa, 0, ang);
    }
}

void spawn_number_popup(double x, double y, int value) {
    // The decimal digits, least significant first; 0 is one digit, and a
    // negative value (never given) has none. Dividing by the constant 10
    // keeps the pop-up of every kill free of 64-bit divisions.
    int digits[10];
    int n = 0;
    if (value == 0) digits[n++] = 0;
    for (int v = value; v > 0; v /= 10) digits[n++] = v % 10;
    double dvx = random_range(-2, 2);
    double dvy = random_range(-1, 1) - 2.0;
    for (int j = 0; j < n; ++j)
        spawn_effect(EFFECT_DIGIT, x - 8 * n + 16 * j, y - 12, dvx, dvy, digits[n - 1 - j], 0);
}
