// Player shots: the 32-slot pool, starting a shot, its per-frame update (a
// travelling shot follows its body effect, the blast grows its ring), and the
// breaking of breakable tiles inside a shot's reach.
#include "stage/shots.h"

#include "data/content.h"
#include "data/stage_file.h"
#include "platform/random.h"
#include "platform/sound.h"
#include "stage/camera.h"
#include "stage/collision.h"
#include "stage/effects.h"
#include "stage/flow.h"
#include "stage/player.h"
#include "stage/pool_walk.h"

ShotSlot shots[MAX_SHOTS];
int shot_cursor = 0;
int shot_count = 0;

namespace {

// The shot kinds, one row each: the body effect that carries it (-1: none),
// its speed in px/frame, its starting reach in px. The body's life is the
// body effect's own rule.
struct ShotKindRow {
    int kind;
    int body_effect;
    double speed;
    int radius;
};

const ShotKindRow shot_kinds[] = {
    {SHOT_SMALL, EFFECT_SHOT_SMALL, 4.0, 16},
    {SHOT_MEDIUM, EFFECT_SHOT_MEDIUM, 6.0, 20},
    {SHOT_LARGE, EFFECT_SHOT_LARGE, 10.0, 32},
    {SHOT_BLAST, -1, 0.0, 32},
};

const ShotKindRow* find_kind(int kind) {
    for (const ShotKindRow& row : shot_kinds)
        if (row.kind == kind) return &row;
    return nullptr;
}

const int BLOCK_SCORE = 20;

void update_blast(ShotSlot& s) {
    if (s.radius >= BLAST_END_RADIUS) {
        s.kind = -1;
        end_combo();
    }
    s.radius = blast_next_radius(s.radius);
    // Sparks sit on the ring and fly outward at 2 % of the radius per frame.
    for (int j = 0; j < s.radius / 8; ++j) {
        int deg = random_int() % 360;  // a = deg * GAME_PI / 180 radians
        int ang = random_int() % 256;
        double ca, sa;
        spray_direction(deg, ca, sa);
        spawn_effect(EFFECT_RING_SPARK, s.x + s.radius * ca, s.y + s.radius * sa, 0.02 * s.radius * ca,
                     0.02 * s.radius * sa, 0, ang);
    }
    if (s.kind >= 0) break_blocks((int)s.x, (int)s.y, s.radius);
}

void update_travelling(ShotSlot& s) {
    const EffectSlot& body = effects[s.trail_effect];
    // The body ends the shot by dropping the marker (expiry, an enemy that
    // stopped it, a takeover of its slot) or by being culled out of the
    // pool far from the camera, which keeps the marker on a free slot.
    if (body.value != SHOT_MARKER || body.kind < 0) {
        spawn_burst(EFFECT_POP, 4, s.x, s.y, 0.0, 0.0, 1.0, 1.0, 4, 0);
        s.kind = -1;
        // The gauge is refilled only by a shot that hit something: a shot
        // that ends with it still empty breaks the chain.
        if (player.gauge == 0) end_combo();
        return;
    }
    s.x = body.x;
    s.y = body.y;
    s.facing = body.flip;
    break_blocks((int)s.x, (int)s.y, s.radius);
}

}  // namespace

int blast_next_radius(int radius) {
    // 10 - 0.04 r + r = (1000 + 96 r) / 100. The game's constant 0.04 is a
    // hair above 4/100 and the product is kept wider than a double, so where
    // 96 r is a whole multiple of 100 the sum falls just short and truncates
    // one lower (150 gives 153, not 154). In whole numbers:
    int n = 1000 + 96 * radius;
    int q = n / 100;
    if (radius > 0 && n % 100 == 0) q -= 1;
    return q;
}

void reset_shots() {
    for (int i = 0; i < MAX_SHOTS; ++i) shots[i].kind = -1;
    shot_cursor = 0;
}

void spawn_shot(int kind, double x, double y, int facing) {
    // Only the four kinds with a row start; any other would have no body to follow.
    const ShotKindRow* row = find_kind(kind);
    if (!row) return;
    shot_cursor = walk_to_free_slot(shots, MAX_SHOTS, shot_cursor);
    ShotSlot& s = shots[shot_cursor];
    if (s.kind >= 0) return;  // pool full
    s.kind = kind;
    s.age = 0;
    s.x = x;
    s.y = y;
    // `facing` is left alone: it is only ever read back from the body.
    if (row->body_effect >= 0) {
        spawn_effect(row->body_effect, x, y, (2 * facing - 1) * row->speed, 0.0, facing, 0);
        s.trail_effect = effect_cursor;
        s.radius = row->radius;
        effects[effect_cursor].value = SHOT_MARKER;
    } else {
        s.radius = row->radius;
    }
}

void update_shots() {
    shot_count = 0;
    for (int i = 0; i < MAX_SHOTS; ++i) {
        ShotSlot& s = shots[i];
        if (s.kind < 0) continue;
        shot_count += 1;
        if (s.kind == SHOT_BLAST)
            update_blast(s);
        else
            update_travelling(s);
        s.age += 1;
    }
}

void break_blocks(int cx, int cy, int r) {
    const int width = current_stage.width;
    const int height = current_stage.height;
    if (width <= 0 || height <= 0) return;
    int col0 = (cx - r) / 16, col1 = (cx + r) / 16;
    int row0 = (cy - r) / 16, row1 = (cy + r) / 16;
    if (col0 < 0) col0 = 0;
    if (row0 < 0) row0 = 0;
    if (col1 > width - 1) col1 = width - 1;
    if (row1 > height - 1) row1 = height - 1;
    int broke = 0;
    for (int row = row0; row <= row1; ++row) {
        for (int col = col0; col <= col1; ++col) {
            // A map larger than the tile array reads only what the array holds.
            long idx = (long)row * width + col;
            if (idx >= MAX_STAGE_TILES) continue;
            if (current_stage.tiles[idx] < TILE_BREAKABLE_MIN) continue;
            int dx = 16 * col + 8 - cx, dy = 16 * row + 8 - cy;
            if (dx * dx + dy * dy >= r * r) continue;
            // Four quarters: upper ones jump higher, left go left, right go right.
            // Each piece draws its vy before its vx.
            const double bx = 16.0 * col, by = 16.0 * row;
            static const double piece[4][4] = {
                // dx, dy, vx base, vy base
                {4, 4, -1.0, -2.0},
                {12, 4, 1.0, -2.0},
                {4, 12, -1.0, -1.0},
                {12, 12, 1.0, -1.0},
            };
            for (const auto& p : piece) {
                double vy = random_range(-1.4, 1.4) + p[3];
                double vx = random_range(-1.4, 1.4) + p[2];
                spawn_effect(EFFECT_DEBRIS, bx + p[0], by + p[1], vx, vy, 0, 0);
            }
            spawn_burst(EFFECT_BLOCK_DUST, 2, bx + 8, by + 8, 0.0, -2.0, 0.8, 2.4, 4, 1);
            current_stage.tiles[idx] = 0;
            score += BLOCK_SCORE;
            broke = 1;
        }
    }
    if (broke) request_sound(SND_BLOCK_BROKEN, (int)(cx - camera.x));
}
