// Tile map lookup, tile classes, the per-frame solid-box list and the one
// movement resolver every body of a stage goes through (move_and_collide).
// World units are pixels (doubles), y grows downwards; tiles are 16 x 16.
#pragma once

enum {
    TILE_SIZE = 16,
    TILE_ONE_WAY_MIN = 96,     // 96..127 hold a body coming down from above
    TILE_SOLID_MIN = 128,      // 128 and up block from every side
    TILE_BREAKABLE_MIN = 224,  // 224 and up are solid and can be shot away
};

// move_and_collide flag bits.
enum : unsigned {
    COLLIDE_MAP_EDGES = 1,
    COLLIDE_SOLID_BOXES = 2,
    COLLIDE_ONE_WAY = 4,
};

// SolidBox push_flags: pixels per frame added to the thrown-away velocity.
enum {
    BOX_REPEL_X3 = 1,
    BOX_REPEL_Y3 = 2,
    BOX_REPEL_X6 = 4,
    BOX_REPEL_Y6 = 8,
};

// Touch bits ORed into a box owner's contact int.
enum {
    TOUCHED_SIDE = 1,      // a body was stopped against the box along x
    TOUCHED_VERTICAL = 2,  // a body stood on it or bumped it from below
};

// One moving solid rectangle, registered by a solid actor each simulated
// frame; lives from register_solid_box to the next clear_solid_boxes.
struct SolidBox {
    double x, y;            // centre now
    double vx, vy;          // owner's velocity (kept, not used here)
    double prev_x, prev_y;  // centre before the owner's last move
    double width, height;   // full size
    int push_flags;         // BOX_REPEL_* bits
    int* contact;           // owner's int receiving TOUCHED_* bits, or null
};

enum { MAX_SOLID_BOXES = 128 };
extern SolidBox solid_boxes[MAX_SOLID_BOXES];
extern int solid_box_count;

// Tile value under a world position: 0 left of, above and right of the map;
// below the map the bottom row repeats. An empty map (no tiles) reads 0.
int tile_at(double x, double y);

// Empties the solid-box list. Stage start and every simulated stage frame.
void clear_solid_boxes();

// Appends one box. Callers keep to MAX_SOLID_BOXES (one box per actor slot);
// a registration beyond it is dropped.
void register_solid_box(double x, double y, double vx, double vy, double prev_x, double prev_y, double width,
                        double height, int push_flags, int* contact);

// Resolves a body that has just added its velocity: boxes, tiles along x,
// tiles along y, map side edges (by flags). x, y in: centre after the move,
// out: resolved centre. width, height: whole pixels. prev_x, prev_y: centre at
// the start of the frame. hit_x, hit_y are written only on a contact (-1, 0,
// 1; hit_y 1 = came down onto something), so callers zero them first. vx, vy
// come back as the velocity after contacts.
void move_and_collide(double& x, double& y, int width, int height, double prev_x, double prev_y, int& hit_x, int& hit_y,
                      double& vx, double& vy, unsigned flags);
