// Tile lookup, the solid-box list and move_and_collide: every body of a stage
// (the cat, the actors) resolves its move here after adding its velocity.
// Steps in order: solid boxes, tiles along x, tiles along y, map side edges.
#include "stage/collision.h"

#include <cmath>

#include "data/stage_file.h"
#include "platform/maths.h"

SolidBox solid_boxes[MAX_SOLID_BOXES];
int solid_box_count = 0;

// A map whose size is not positive or exceeds the tile array reads as empty,
// so a foreign stage file can never make us index outside `tiles`.
static bool map_usable() {
    const int w = current_stage.width, h = current_stage.height;
    return w > 0 && h > 0 && w <= MAX_STAGE_TILES && h <= MAX_STAGE_TILES / w;
}

// Truncation toward zero, held inside the int range so that a body far out of
// the world never turns into undefined conversions.
static int trunc_int(double v) {
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483648.0) return -2147483647 - 1;
    return (int)v;
}

int tile_at(double x, double y) {
    if (x < 0 || y < 0) return 0;
    if (!map_usable()) return 0;
    const int w = current_stage.width, h = current_stage.height;
    if (x / 16 >= (double)w) return 0;
    const int col = (int)(x / 16);
    int row = (y / 16 >= (double)h) ? h - 1 : (int)(y / 16);
    if (row > h - 1) row = h - 1;
    return current_stage.tiles[row * w + col];
}

void clear_solid_boxes() { solid_box_count = 0; }

void register_solid_box(double x, double y, double vx, double vy, double prev_x, double prev_y, double width,
                        double height, int push_flags, int* contact) {
    if (solid_box_count < 0 || solid_box_count >= MAX_SOLID_BOXES) return;
    SolidBox& b = solid_boxes[solid_box_count++];
    b.x = x;
    b.y = y;
    b.vx = vx;
    b.vy = vy;
    b.prev_x = prev_x;
    b.prev_y = prev_y;
    b.width = width;
    b.height = height;
    b.push_flags = push_flags;
    b.contact = contact;
}

// Samples lo, lo + 16, lo + 32, ... and always hi last (one pixel inside each
// end of an edge); true when any sample is blocking.
static bool edge_blocked_x(double ex, int lo, int hi) {
    if (hi < lo) return false;
    int s = lo;
    for (;;) {
        if (tile_at(ex, s) >= TILE_SOLID_MIN) return true;
        if (s == hi) return false;
        s += 16;
        if (s > hi) s = hi;
    }
}

static bool edge_blocked_y(double ey, int lo, int hi, bool one_way, bool entered_row) {
    if (hi < lo) return false;
    int s = lo;
    for (;;) {
        const int t = tile_at(s, ey);
        if (t >= TILE_SOLID_MIN) return true;
        if (one_way && t >= TILE_ONE_WAY_MIN && entered_row) return true;
        if (s == hi) return false;
        s += 16;
        if (s > hi) s = hi;
    }
}

void move_and_collide(double& x, double& y, int width, int height, double prev_x, double prev_y, int& hit_x, int& hit_y,
                      double& vx, double& vy, unsigned flags) {
    const int hw = width / 2, hh = height / 2;

    // Directions come from the entry values and hold for every later step.
    const int dir_x = sign(x - prev_x);
    const int dir_y = sign(y - prev_y);

    if (flags & COLLIDE_SOLID_BOXES) {
        const double x_in = x, y_in = y;
        double new_x = x_in, new_y = y_in;
        double best_vx = 0.0, best_vy = 0.0;
        for (int i = 0; i < solid_box_count; i++) {
            const SolidBox& b = solid_boxes[i];
            double work_x = x_in;
            // The side test compares the previous heights, so a box sliding
            // under a body that stands on it does not push it along.
            if (std::fabs(x_in - b.x) < b.width / 2 + hw && std::fabs(prev_y - b.prev_y) < b.height / 2 + hh) {
                const int d = sign((x_in - b.x) - (prev_x - b.prev_x));
                work_x = b.x - (b.width / 2 + hw) * d;
                new_x = work_x;
                hit_x = d;
                double cand = (b.x - b.prev_x);
                if (b.push_flags & BOX_REPEL_X3) cand -= 3.0 * d;
                if (b.push_flags & BOX_REPEL_X6) cand -= 6.0 * d;
                vx = cand;
                if (std::fabs(cand) > std::fabs(best_vx)) best_vx = cand;
                if (b.contact) *b.contact |= TOUCHED_SIDE;
            }
            if (std::fabs(work_x - b.x) < b.width / 2 + hw && std::fabs(y_in - b.y) < b.height / 2 + hh) {
                const int d = sign((y_in - b.y) - (prev_y - b.prev_y));
                new_y = b.y - (b.height / 2 + hh) * d;
                hit_y = d;
                double cand = (b.y - b.prev_y);
                if (b.push_flags & BOX_REPEL_Y3) cand -= 3.0 * d;
                if (b.push_flags & BOX_REPEL_Y6) cand -= 6.0 * d;
                vy = cand;
                if (std::fabs(cand) > std::fabs(best_vy)) best_vy = cand;
                if (b.contact) *b.contact |= TOUCHED_VERTICAL;
            }
        }
        x = new_x;
        y = new_y;
        if (best_vx != 0.0) vx = best_vx;
        if (best_vy != 0.0) vy = best_vy;
    }

    // Tiles along x: the leading edge at the new x, over the previous rows.
    {
        const double ex = x + dir_x * hw;
        const int y0 = trunc_int(prev_y - hh + 1), y1 = trunc_int(prev_y + hh - 1);
        if (edge_blocked_x(ex, y0, y1)) {
            x = 16.0 * trunc_int(ex / 16) + 8 - (hw + 8) * dir_x;
            hit_x = dir_x;
            vx = 0.0;
        }
    }

    // Tiles along y: the leading edge at the new y, over the resolved columns.
    {
        const int x0 = trunc_int(x - hw + 1), x1 = trunc_int(x + hw - 1);
        const double ey = y + dir_y * hh;
        // A one-way platform holds only when the edge entered a lower row in
        // this frame; 0.2 px lets an edge resting on a row boundary count as
        // coming from the row above, so a standing body stays on it.
        const bool entered = trunc_int(ey) / 16 > trunc_int(prev_y + dir_y * hh - 0.2) / 16;
        if (edge_blocked_y(ey, x0, x1, (flags & COLLIDE_ONE_WAY) != 0, entered)) {
            y = 16.0 * trunc_int(ey / 16) + 8 - (hh + 8) * dir_y;
            hit_y = dir_y;
            vy = 0.0;
        }
    }

    if (flags & COLLIDE_MAP_EDGES) {
        if (x < hw + 8) {
            x = hw + 8;
            hit_x = -1;
            vx = 0.0;
        }
        const double right = 16.0 * current_stage.width - 8 - hw;
        if (x > right) {
            x = right;
            hit_x = 1;
            vx = 0.0;
        }
    }
}
