// sheet_tiles: img_map0 (outdoors: grass, earth, cliff rock, stone bricks) and img_map1 (castle, cave
// and the final hall). Both keep the game's value classes in their rows:
//   rows 0-5   (1..95)    decoration, blocks nothing (cell 0 stays clear: value 0 is never drawn)
//   rows 6-7   (96..127)  one-way platforms: only their top surface is walkable, so they are thin
//   rows 8-13  (128..223) solid ground: per material a set of edges, corners and inner fill
//   rows 14-15 (224..255) breakable blocks: visibly cracked, so a player knows to shoot them
// docs/tiles.md lists every value. Solid materials are drawn by one routine from a mask of the sides
// that face air, so that every edge piece of a material matches its neighbours pixel for pixel.
#include "sheets.h"

#include <cmath>

// Draws two 256 x 256 tile sheets from code: paint_map0 and paint_map1 clear a canvas and then
// fill cells of 16 pixels, where a tile value gives column value % 16 and row value / 16. The
// painters share only that canvas, so clearing comes first, and pixels a painter skips stay
// transparent. For ground, look_of turns a material into colour ramps and paint_solid works out
// each pixel's distance to air, asks body_shade for a brightness and lets a ramp turn it into a
// colour. Backdrop walls run through the same routine on a scratch canvas and are then darkened.
// Platforms, breakable blocks and decorations have painters of their own that use the same ramps
// and noise.
static const int T = 16;  // tile size in pixels

// Sides of a solid tile that face air, and concave corners (both sides solid, the diagonal air).
// clang-format off
enum EdgeBits {
    // The side bits fill the low four bits and the corner bits the next four, so one int can hold
    // both, as in EDGE_N | INNER_SW = 65.
    EDGE_N = 1, EDGE_E = 2, EDGE_S = 4, EDGE_W = 8,
    INNER_NE = 16, INNER_SE = 32, INNER_SW = 64, INNER_NW = 128,
};
// clang-format on

// The 32 members of a material set, in the order they take from its first value: row A holds the
// 16 edge combinations, row B the inner corners and the variants.
static const int SET_MASKS[16] = {
    EDGE_N | EDGE_W,
    EDGE_N,
    EDGE_N | EDGE_E,
    EDGE_N | EDGE_E | EDGE_W,
    EDGE_W,
    0,
    EDGE_E,
    EDGE_E | EDGE_W,
    EDGE_S | EDGE_W,
    EDGE_S,
    EDGE_S | EDGE_E,
    EDGE_S | EDGE_E | EDGE_W,
    EDGE_N | EDGE_S | EDGE_W,
    EDGE_N | EDGE_S,
    EDGE_N | EDGE_S | EDGE_E,
    EDGE_N | EDGE_E | EDGE_S | EDGE_W,
};

// A new material needs a case in two switches. Without one, body_shade falls back to a flat 0.5,
// but look_of would leave the seed unset and the body ramp without steps.
enum Material { MAT_EARTH, MAT_CLIFF, MAT_BRICK, MAT_CASTLE, MAT_CAVE, MAT_HALL };

// Colours of one material: body ramp (dark to light), its outline, and the top layer (grass, moss, cap).
struct MaterialLook {
    // The order of the steps matters beyond shading: variant 3 and paint_backdrop darken a pixel
    // by finding its colour in this ramp and moving to a lower index.
    Ramp body;
    Rgb outline;
    Ramp top;       // empty: no top layer
    int top_depth;  // pixels of the top layer
    int roughness;  // pixels of edge jitter
    // Picks the noise pattern. It belongs to the material and not to the tile, so the tiles of a
    // set share texture and edge jitter and fit side by side.
    int seed;
};

// Starts from a straight-edged look without a top layer, and the cases add what differs. MAT_BRICK
// sets only body and seed, so its top ramp stays empty, which is what switches the top layer off
// in paint_solid.
static MaterialLook look_of(Material m, const NamedColors& pal) {
    MaterialLook k;
    k.outline = color_of(pal, "ink");
    k.top_depth = 0;
    k.roughness = 0;
    switch (m) {
    case MAT_EARTH:
        k.body = ramp_list(pal, {"brown1", "brown2", "brown3", "brown4"});
        k.top = ramp_list(pal, {"green2", "green3", "green4", "green5"});
        k.top_depth = 6;
        k.seed = 11;
        break;
    case MAT_CLIFF:
        // With stone3 listed twice the middle tone covers more of the shade range. A lookup by
        // colour then matches two indices and the later one wins: in paint_backdrop stone3 takes
        // step 3 - 2 = 1, which is stone2.
        k.body = ramp_list(pal, {"stone1", "stone2", "stone3", "stone3", "stone4"});
        k.top = ramp_list(pal, {"green1", "green2", "green3", "green4"});
        k.top_depth = 4;
        k.roughness = 1;
        k.seed = 23;
        break;
    case MAT_BRICK:
        k.body = ramp_list(pal, {"stone2", "stone3", "stone4", "stone5"});
        k.seed = 31;
        break;
    case MAT_CASTLE:
        // Warm stone in mid tones: it stands off the cool, dark castle wall behind it without
        // outshining the cat and the actors in front.
        k.body = ramp_list(pal, {"stone1", "stone2", "stone3", "stone3", "stone4"});
        k.top = ramp_list(pal, {"stone4", "stone5", "grey5"});
        k.top_depth = 4;
        k.seed = 41;
        break;
    case MAT_CAVE:
        k.body = ramp_list(pal, {"rock1", "rock2", "rock3", "rock4", "rock5"});
        k.top = ramp_list(pal, {"rock3", "rock4", "rock5", "brown5"});
        k.top_depth = 3;
        k.roughness = 2;
        k.seed = 53;
        break;
    case MAT_HALL:
        k.body = ramp_list(pal, {"purple1", "purple2", "purple3", "purple4"});
        k.top = ramp_list(pal, {"gold1", "gold2", "gold3", "gold4", "gold5"});
        k.top_depth = 4;
        k.seed = 67;
        break;
    }
    return k;
}

// Body shade 0..1 of a material at cell pixel (x, y): the texture inside the ground. Wraps every 16
// pixels so that fill tiles repeat without seams.
static double body_shade(Material m, int x, int y, int seed) {
    // Coordinates are local to the cell, so the texture does not depend on where on the sheet a
    // tile lies. paint_solid adds edge light to the result, and paint_breakable borrows the brick
    // case for its masonry blocks.
    switch (m) {
    case MAT_EARTH: {
        double n = fractal_noise(x, y, 8, 3, T, seed);
        // Pebbles: a few light specks with a dark lower neighbour.
        double speck = hash01(x, y, seed + 5) > 0.94 ? 0.35 : 0.0;
        return 0.35 + 0.45 * n + speck;
    }
    case MAT_CLIFF:
    case MAT_CAVE: {
        // Rock strata: noise stretched along x, with dark seams.
        double n = fractal_noise(x * 0.5, y * 1.5, 8, 3, T, seed);
        // Pixels where the noise lies within 0.04 of its middle value form thin contour lines, and
        // taking off 0.35 turns these into dark seams. Doubling y squeezes the pattern vertically,
        // so the seams tend to run sideways.
        double seam = std::fabs(smooth_noise(x, y * 2.0, 8, T, seed + 9) - 0.5) < 0.04 ? -0.35 : 0.0;
        return 0.3 + 0.55 * n + seam;
    }
    case MAT_BRICK:
    case MAT_CASTLE:
    case MAT_HALL: {
        // Courses 8 pixels high; bricks 16 long, offset by half on every second course.
        int course = y / 8, yy = y % 8;
        // In course 1, x = 7 gives xx = 15, so the joint falls under the middle of the brick
        // above, whose own joint is at x = 15.
        int xx = (x + (course % 2) * 8) % 16;
        // The order of these tests settles shared pixels: mortar beats both bevels and the lit
        // bevel beats the shaded one, so yy = 0 with xx = 14 is lit.
        if (yy == 7 || xx == 15) return 0.0;  // mortar
        if (yy == 0 || xx == 0) return 0.95;  // lit upper-left bevel
        if (yy == 6 || xx == 14) return 0.3;  // shaded lower-right bevel
        if (m == MAT_BRICK) return 0.55 + 0.2 * smooth_noise(x, y, 4, T, seed);
        // Indoor bricks: one calm tone per course and only a faint grain, so a wall of them reads
        // as masonry rather than noise.
        return 0.5 + 0.12 * (hash01(course, 0, seed) - 0.5) + 0.06 * smooth_noise(x, y, 4, T, seed);
    }
    }
    // Reached only by a value outside the six materials.
    return 0.5;
}

// Jitter of an edge at position p along it, 0..roughness pixels, periodic over the tile.
static double edge_jitter(const MaterialLook& k, int p, int side) {
    // A straight-edged material skips the noise. For the others, side * 7 reads a separate stretch
    // of noise for each side, so opposite edges do not mirror each other. The result depends on
    // material, side and position alone, so neighbouring tiles with the same open side continue at
    // the same height.
    if (k.roughness == 0) return 0;
    return k.roughness * smooth_noise(p, side * 7, 4, T, k.seed + 17);
}

// Paints one solid tile of a material at cell (cx, cy) with the given edge mask and variant
// (0 = plain; other values add features inside the body).
static void paint_solid(Canvas& c, int cx, int cy, Material m, const MaterialLook& k, int mask, int variant) {
    // Works as a distance field: d is how far a pixel lies inside the ground, measured from the
    // nearest air. Below 0 the pixel stays clear, from 0 to 1 it is outline, and beyond that it
    // gets the top layer or the body. Both kinds of corner just lower d, so the outline follows
    // them without code of its own.
    const double R = 5.0;  // corner radius in pixels
    for (int y = 0; y < T; ++y)
        for (int x = 0; x < T; ++x) {
            // Distance from the pixel centre to the air of each exposed side.
            double dn = (mask & EDGE_N) ? y + 0.5 - edge_jitter(k, x, 0) : 99;
            // 99 stands for no air on this side. It exceeds any distance inside a 16-pixel tile,
            // so it cannot win the minimum against an open side or pass the later tests against R
            // or 3. Jitter moves the air into the tile and can make the distance negative.
            double ds = (mask & EDGE_S) ? T - y - 0.5 - edge_jitter(k, x, 1) : 99;
            double dw = (mask & EDGE_W) ? x + 0.5 - edge_jitter(k, y, 2) : 99;
            double de = (mask & EDGE_E) ? T - x - 0.5 - edge_jitter(k, y, 3) : 99;
            double d = std::fmin(std::fmin(dn, ds), std::fmin(dw, de));
            // Distance to the air above, kept apart from d. An open side wall lowers d but not
            // dtop, so the grass or cap lies along the top and does not run down a west or east
            // edge.
            double dtop = dn;
            // Convex corners are rounded.
            double pairs[4][2] = {{dn, dw}, {dn, de}, {ds, dw}, {ds, de}};
            // The first two pairs are the northern corners. The p < 2 test counts on that order to
            // let the top layer bend round them.
            for (int p = 0; p < 4; ++p) {
                double a = pairs[p][0], b = pairs[p][1];
                if (a < R && b < R) {
                    // Distance to a quarter circle of radius 5. With a = b = 0.5 it is 5 - 6.36 =
                    // -1.36, so the corner pixel is cleared; with a = b = 1.5 it is 0.05, which is
                    // outline. A corner with only one open side never gets here, because its other
                    // distance is 99.
                    double r = R - std::hypot(R - a, R - b);
                    if (r < d) d = r;
                    if (p < 2 && r < dtop) dtop = r;
                }
            }
            // Concave corners: air touches the cell only at a corner point.
            double inner = 99;
            // Listed as NW, NE, SW, SE, unlike the enum, to match ix and iy. The upper corners
            // come first for the p < 2 test.
            int inner_bits[4] = {INNER_NW, INNER_NE, INNER_SW, INNER_SE};
            double ix[4] = {0, (double)T, 0, (double)T}, iy[4] = {0, 0, (double)T, (double)T};
            for (int p = 0; p < 4; ++p)
                if (mask & inner_bits[p]) {
                    // Taking off 1 makes a notch of one pixel: (0, 0) gives 0.71 - 1 = -0.29 and
                    // is cleared, (1, 0) gives 0.58 and becomes outline, (1, 1) gives 1.12 and
                    // stays ground.
                    double r = std::hypot(x + 0.5 - ix[p], y + 0.5 - iy[p]) - 1.0;
                    if (r < inner) inner = r;
                    if (p < 2 && r < dtop) dtop = r;
                }
            if (inner < d) d = inner;
            // The pixel is skipped, not erased, so the cell has to be clear beforehand for the air
            // to be transparent.
            if (d < 0) continue;  // air
            uint32_t color;
            if (d < 1.0) {
                color = k.outline;
            } else if (!k.top.steps.empty() && dtop < k.top_depth + 0.5 * std::sin(x * 1.7 + k.seed) + 0.5) {
                // The top layer: lit at its upper rim, darker towards the body, with a shadow line.
                double t = 1.0 - (dtop - 1.0) / k.top_depth;
                // On a flat earth top of depth 6, rows 1 to 5 have dtop 1.5 to 5.5 and take grass
                // colours. Row 6 has 6.5 and gets the darkest body tone, but only in columns where
                // the sine in the test above is positive, which breaks up the lower rim of the
                // grass.
                if (dtop > k.top_depth - 0.5) {
                    color = k.body.steps[0];
                } else {
                    color = ramp_dither(k.top, 0.15 + 0.85 * t + 0.15 * (hash01(x, y, k.seed) - 0.5), x, y);
                }
            } else {
                double s = body_shade(m, x, y, k.seed);
                // Light from the upper left: lit near west edges, shaded near south and east edges.
                if (dw < 3.0) s += 0.25;
                // The sums can leave 0..1: a brick bevel at a west edge reaches 0.95 + 0.25 = 1.2,
                // and mortar at an east edge falls to -0.25, so ramp_dither is handed values
                // beyond both ends.
                if (ds < 3.0 || de < 3.0) s -= 0.25;
                if (inner < 3.0) s -= 0.15;
                color = ramp_dither(k.body, s, x, y);
            }
            canvas_put(c, cx + x, cy + y, color);
        }
    // Features inside the body for the variants; placed away from the edges.
    Ramp feature = k.body;
    // Variants paint over the finished tile. The first two start at row 7, just below the grass of
    // a flat earth top, which reaches row 6 at most.
    if (variant == 1) {
        // A boulder or a loose block embedded in the ground.
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x) {
                double dx = (x - 3.5) / 4.0, dy = (y - 2.5) / 3.0, r = dx * dx + dy * dy;
                if (r > 1.0) continue;
                // The ellipse covers columns 4 to 11 and rows 7 to 12 of the cell. Its first and
                // last rows are outline, since dy alone gives 0.69 there; between them the shade
                // falls from 0.78 to 0.42.
                uint32_t col = r > 0.6 ? k.outline : ramp_pick(feature, 0.9 - y * 0.12);
                canvas_put(c, cx + 4 + x, cy + 7 + y, col);
            }
    } else if (variant == 2) {
        // A crack or a root, wandering down.
        int x = 5;
        for (int y = 7; y < 15; ++y) {
            canvas_put(c, cx + x, cy + y, k.outline);
            // The remainder 0 to 2 becomes a step of -1, 0 or 1, so the line is never broken by
            // more than a diagonal. The clamp to columns 3..12 keeps it away from the neighbouring
            // tiles.
            x += (int)(hash3(y, variant, k.seed) % 3) - 1;
            if (x < 3) x = 3;
            if (x > 12) x = 12;
        }
    } else if (variant == 3) {
        // Darker, deeper fill: a soft round patch one ramp step down, fading out before the cell's
        // edges, so that a row of them reads as shade in the ground and not as square holes.
        for (int y = 0; y < T; ++y)
            for (int x = 0; x < T; ++x) {
                uint32_t v = canvas_get(c, cx + x, cy + y);
                // Air has to stay transparent and the outline whole, so only ground pixels are
                // darkened.
                if (v == CANVAS_CLEAR || v == k.outline) continue;
                double d = std::hypot(x + 0.5 - 8.0, y + 0.5 - 8.0);
                // amount is 1 up to 4 pixels from the centre, 0.5 at 5.5 pixels and 0 from 7
                // pixels outwards. Comparing it with the Bayer threshold turns the fraction into a
                // share of darkened pixels.
                double amount = std::fmin(1.0, std::fmax(0.0, (7.0 - d) / 3.0));
                if (bayer4(x, y) >= amount) continue;
                // Starts at 1 because the darkest step has nothing below it. v was read before the
                // loop, so the pixel is compared by its first colour and cannot slide down several
                // steps.
                for (size_t i = 1; i < k.body.steps.size(); ++i)
                    if (k.body.steps[i] == v) canvas_put(c, cx + x, cy + y, k.body.steps[i - 1]);
            }
    }
}

// Paints a material set: the 16 edge combinations at `first`, then in the next row the four inner
// corners, four fill variants, and the remaining variants (described in docs/tiles.md).
static void paint_material_set(Canvas& c, int first, Material m, const NamedColors& pal) {
    // first has to be a multiple of 16, because the set begins at column 0 and fills two whole
    // rows. With 160 the row is 10 and the set covers values 160 to 191.
    MaterialLook k = look_of(m, pal);
    int row = first / 16;
    // Value first + i shows SET_MASKS[i]: for earth at 128, value 133 is the plain fill with mask
    // 0.
    for (int i = 0; i < 16; ++i) paint_solid(c, i * T, row * T, m, k, SET_MASKS[i], 0);
    int y = (row + 1) * T;
    paint_solid(c, 0 * T, y, m, k, INNER_NW, 0);
    paint_solid(c, 1 * T, y, m, k, INNER_NE, 0);
    paint_solid(c, 2 * T, y, m, k, INNER_SW, 0);
    paint_solid(c, 3 * T, y, m, k, INNER_SE, 0);
    // Three fill tiles without air, with the block, the crack and the dark patch. Their features
    // stay off the borders, so they can stand in for plain fill without a visible seam.
    paint_solid(c, 4 * T, y, m, k, 0, 1);
    paint_solid(c, 5 * T, y, m, k, 0, 2);
    paint_solid(c, 6 * T, y, m, k, 0, 3);
    paint_solid(c, 7 * T, y, m, k, INNER_NW | INNER_NE, 0);
    paint_solid(c, 8 * T, y, m, k, EDGE_N, 1);
    paint_solid(c, 9 * T, y, m, k, EDGE_N, 2);
    paint_solid(c, 10 * T, y, m, k, EDGE_S, 2);
    paint_solid(c, 11 * T, y, m, k, EDGE_W, 1);
    paint_solid(c, 12 * T, y, m, k, EDGE_E, 1);
    // Open above and at the lower left diagonal: the place where a shelf one tile thick, coming
    // from the left, meets a column of ground. The next tile is the mirror case.
    paint_solid(c, 13 * T, y, m, k, EDGE_N | INNER_SW, 0);
    paint_solid(c, 14 * T, y, m, k, EDGE_N | INNER_SE, 0);
    paint_solid(c, 15 * T, y, m, k, INNER_SW | INNER_SE, 0);
}

// ---- one-way platforms ------------------------------------------------------------------------

enum PlatformKind { PLAT_PLANK, PLAT_LOG, PLAT_CLOUD, PLAT_BRANCH, PLAT_LEDGE, PLAT_GRATE, PLAT_ROCK, PLAT_GOLD };

// Paints a platform piece: part 0 = left end, 1 = middle, 2 = right end, 3 = single.
static void paint_platform(Canvas& c, int value, PlatformKind kind, int part, const NamedColors& pal) {
    // The cell comes from value, while part decides which ends are rounded. The slab begins at the
    // cell's top row, so the walkable surface lies on the grid line, and whatever hangs below is
    // painted afterwards.
    int cx = (value % 16) * T, cy = (value / 16) * T;
    Rgb ink = color_of(pal, "ink");
    bool left_end = part == 0 || part == 3, right_end = part == 2 || part == 3;
    Ramp wood = ramp_list(pal, {"brown1", "brown2", "brown3", "brown4", "brown5"});
    Ramp ramp = wood;
    int depth = 6;  // pixels of the walkable slab
    switch (kind) {
    case PLAT_PLANK:
    case PLAT_LOG:
    case PLAT_BRANCH: ramp = wood; break;
    case PLAT_CLOUD:
        ramp = ramp_list(pal, {"sky4", "sky5", "grey5", "white"});
        depth = 8;
        break;
    case PLAT_LEDGE: ramp = ramp_list(pal, {"stone2", "stone3", "stone4", "stone5"}); break;
    case PLAT_GRATE:
        ramp = ramp_list(pal, {"grey1", "grey2", "grey3", "grey4"});
        depth = 5;
        break;
    case PLAT_ROCK:
        ramp = ramp_list(pal, {"rock2", "rock3", "rock4", "rock5"});
        depth = 7;
        break;
    case PLAT_GOLD:
        ramp = ramp_list(pal, {"gold1", "gold2", "gold3", "gold4", "gold5"});
        depth = 5;
        break;
    }
    for (int y = 0; y < T; ++y)
        for (int x = 0; x < T; ++x) {
            int inset = 0;  // rounding of the ends
            double shape_depth = depth;
            // The wave moves the underside between 6 and 10 rows while the top stays flat for
            // walking.
            if (kind == PLAT_CLOUD) shape_depth = depth + 2.0 * std::sin((x + (part == 0 ? 4 : 0)) * 0.8);
            if (kind == PLAT_ROCK) shape_depth = depth + 3.0 * smooth_noise(x, 3, 4, T, 5);
            // The inset cuts an end from above and below. With depth 6, column 0 keeps rows 2 and
            // 3, column 1 keeps rows 1 to 4 and column 2 keeps rows 0 to 5; the right end mirrors
            // this.
            if (left_end && x < 3) inset = 3 - x;
            if (right_end && x > 12) inset = x - 12;
            if (y < (inset > 1 ? inset - 1 : 0)) continue;
            if (y > shape_depth - inset) continue;
            // Side outlines appear only where the platform ends, so a middle piece joins its
            // neighbours without a dark line between them.
            bool edge = y == 0 || y >= shape_depth - inset - 0.5 || (left_end && x == 0) || (right_end && x == 15) ||
                        (inset > 0 && y <= inset - 1);
            if (edge) {
                canvas_put(c, cx + x, cy + y, ink);
                continue;
            }
            // The light falls from 0.78 in row 1 to 0.3 in row 5. The lines below overwrite it for
            // single columns or rows, except for the log, which replaces it everywhere with a band
            // brightest around row 2.5, so that it looks round.
            double t = 0.9 - 0.12 * y;
            if (kind == PLAT_PLANK && x % 8 == 7) t = 0.1;  // gaps between boards
            if (kind == PLAT_LOG) t = 0.75 - 0.5 * std::fabs(y - 2.5) / 3.0 + 0.1 * std::sin(x * 1.3);
            if (kind == PLAT_GRATE && (x % 4 == 0)) t = 0.1;
            if (kind == PLAT_GOLD && y == 2) t = 1.0;
            canvas_put(c, cx + x, cy + y, ramp_dither(ramp, t, x, y));
        }
    // What hangs below the slab: ropes for planks, leaves for branches, stones for ledges.
    if (kind == PLAT_PLANK) {
        Rgb rope = color_of(pal, "brown4");
        for (int x : {3, 12}) {
            // Row 6 is the slab's bottom outline, and the rope overwrites it, so board and rope
            // join without a line between them.
            canvas_put(c, cx + x, cy + 6, rope);
            canvas_put(c, cx + x, cy + 7, color_of(pal, "brown2"));
        }
    } else if (kind == PLAT_BRANCH) {
        Ramp leaf = ramp_list(pal, {"green2", "green3", "green4"});
        for (int i = 0; i < 3; ++i) {
            // Hashing the tile value along with i shifts a cluster by 0 to 2 pixels, so the pieces
            // of a branch can carry different leaves.
            int lx = 2 + i * 5 + (int)(hash3(value, i, 3) % 3), ly = 6;
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x)
                    if ((x - 1.5) * (x - 1.5) + (y - 1) * (y - 1) < 3.2)
                        canvas_put(c, cx + lx + x, cy + ly + y, y == 3 ? ink : ramp_pick(leaf, 1.0 - y * 0.3));
        }
    } else if (kind == PLAT_LEDGE || kind == PLAT_GOLD) {
        // A corbel under the middle of each piece.
        for (int y = 0; y < 4; ++y)
            for (int x = 6 - (3 - y); x <= 9 + (3 - y) - 3; ++x) {
                // The rows shrink from columns 3..9 to the single column 6, with ink at both ends
                // and in the last row. The corbel starts one row below the slab: rows 7 to 10 for
                // a ledge of depth 6, rows 6 to 9 for gold of depth 5.
                bool e = y == 3 || x == 6 - (3 - y) || x == 9 + (3 - y) - 3;
                canvas_put(c, cx + x, cy + depth + 1 + y, e ? ink : ramp_pick(ramp, 0.3));
            }
    }
}

// ---- breakable blocks -------------------------------------------------------------------------

enum BreakKind {
    // The order here is free, since both sheets place blocks by name. A new kind needs a ramp and
    // a shading case in paint_breakable.
    BREAK_CRATE,
    BREAK_BRICK,
    BREAK_BOULDER,
    BREAK_EARTH,
    BREAK_ICE,
    BREAK_HAY,
    BREAK_STONE,
    BREAK_CRYSTAL,
    BREAK_BARREL,
    BREAK_ORNATE
};

// Paints in a fixed order: outline and body, then grass on earth, then the cracks, which have to
// come last to stay visible. value places the cell and also feeds the crack hashes, so the same
// kind and variant can crack differently at another value.
static void paint_breakable(Canvas& c, int value, BreakKind kind, int variant, const NamedColors& pal) {
    int cx = (value % 16) * T, cy = (value / 16) * T;
    Rgb ink = color_of(pal, "ink");
    Ramp ramp;
    switch (kind) {
    case BREAK_CRATE:
    case BREAK_BARREL: ramp = ramp_list(pal, {"brown1", "brown2", "brown3", "brown4", "brown5"}); break;
    case BREAK_BRICK: ramp = ramp_list(pal, {"red1", "red2", "red3", "red4"}); break;
    case BREAK_BOULDER: ramp = ramp_list(pal, {"stone1", "stone2", "stone3", "stone4", "stone5"}); break;
    case BREAK_EARTH: ramp = ramp_list(pal, {"brown1", "brown2", "brown3", "brown4"}); break;
    case BREAK_ICE: ramp = ramp_list(pal, {"teal2", "teal3", "teal4", "teal5", "white"}); break;
    case BREAK_HAY: ramp = ramp_list(pal, {"gold1", "gold2", "gold3", "gold4", "gold5"}); break;
    case BREAK_STONE: ramp = ramp_list(pal, {"grey1", "grey2", "grey3", "grey4", "grey5"}); break;
    case BREAK_CRYSTAL: ramp = ramp_list(pal, {"purple2", "purple3", "purple4", "purple5", "white"}); break;
    case BREAK_ORNATE: ramp = ramp_list(pal, {"glow1", "glow2", "glow3", "glow4"}); break;
    }
    for (int y = 0; y < T; ++y)
        for (int x = 0; x < T; ++x) {
            bool round = kind == BREAK_BOULDER || kind == BREAK_BARREL;
            if (round) {
                double dx = (x - 7.5) / 8.0, dy = (y - 7.5) / 8.0;
                // A boulder is a plain circle. The barrel's weights make it narrower than the cell
                // and taller than it: (0, 7) gives 1.14 and stays clear, while (7, 0) gives 0.44
                // and is body, so the cell's top and bottom cut the curve off.
                double r = kind == BREAK_BARREL ? dx * dx * 1.3 + dy * dy * 0.5 : dx * dx + dy * dy;
                if (r > 1.02) continue;
                if (r > 0.8) {
                    canvas_put(c, cx + x, cy + y, ink);
                    continue;
                }
            } else if (x == 0 || y == 0 || x == 15 || y == 15) {
                canvas_put(c, cx + x, cy + y, ink);
                continue;
            }
            double t = 0.6;
            switch (kind) {
            case BREAK_CRATE:
                // A lit rim, a dark groove inside it, then the boards. The two diagonal tests
                // follow and overwrite, so the brace and its dark borders lie over the boards.
                t = (x == 1 || y == 1 || x == 14 || y == 14) ? 0.8
                                                             : ((x == 2 || y == 2 || x == 13 || y == 13) ? 0.25 : 0.55);
                if (std::abs(x - y) <= 1 && x > 2 && x < 13) t = 0.85;  // the cross brace
                if (std::abs(x - y) == 2 && x > 2 && x < 13) t = 0.2;
                break;
            case BREAK_BRICK:
            case BREAK_STONE:
            // Three kinds share the masonry pattern and differ by their ramps. The scaling lifts
            // mortar from 0 to 0.05 and brings the bevel from 0.95 down to 0.905.
            case BREAK_ORNATE: t = body_shade(MAT_BRICK, x, y, 3) * 0.9 + 0.05; break;
            case BREAK_BOULDER: t = 0.95 - 0.03 * (x + y) + 0.2 * smooth_noise(x, y, 4, T, 8); break;
            case BREAK_EARTH: t = y < 4 ? 0.9 : 0.35 + 0.4 * fractal_noise(x, y, 8, 2, T, 12); break;
            case BREAK_ICE:
            case BREAK_CRYSTAL:
                t = 0.4 + 0.5 * (1.0 - (x + y) / 30.0);
                // Inside the outline the first test hits the diagonals x + y = 9, 18 and 27, the
                // second hits x - y = -5 and 6. The crossing lines look like facets.
                if ((x + y) % 9 == 0 || (x - y + 16) % 11 == 0) t = 1.0;  // facets catching light
                break;
            case BREAK_HAY: t = (y % 5 == 0) ? 0.2 : 0.55 + 0.3 * std::sin(x * 2.1 + y); break;
            // Two dark hoops in rows 3 and 12; between them the wood is brightest in column 6,
            // left of the middle, which makes it look round.
            case BREAK_BARREL: t = (y == 3 || y == 12) ? 0.1 : 0.75 - std::fabs(x - 6.0) / 10.0; break;
            }
            canvas_put(c, cx + x, cy + y, ramp_dither(ramp, t, x, y));
        }
    // The grass covers rows 1 to 3 inside the outline, going down the ramp at 0.7, 0.4 and 0.1.
    if (kind == BREAK_EARTH) {
        Ramp grass = ramp_list(pal, {"green2", "green3", "green4", "green5"});
        for (int x = 1; x < 15; ++x)
            for (int y = 1; y < 4; ++y) canvas_put(c, cx + x, cy + y, ramp_pick(grass, 1.0 - y * 0.3));
    }
    // Cracks: a fork from a corner, different per variant, dark with a lit lower edge.
    int sx = 3 + (int)(hash3(value, 1, 9) % 4), sy = 2;
    // Even variants start in columns 3 to 6 and run right, odd ones start in columns 9 to 12 and
    // run left, so either has most of the block ahead of it.
    if (variant % 2) {
        sx = 12 - (int)(hash3(value, 2, 9) % 4);
    }
    int x = sx, y = sy;
    Rgb lit = ramp.steps.back();
    for (int s = 0; s < 9 + variant; ++s) {
        canvas_put(c, cx + x, cy + y, ink);
        // The lit pixel goes under the dark one. A step straight down overwrites it with ink on
        // the next pass, so the light remains beside sideways and diagonal steps.
        canvas_put(c, cx + x, cy + y + 1, lit);
        int step = (int)(hash3(s, value, 13) % 3);
        // step 0 goes straight down, 1 goes diagonally and 2 goes sideways.
        x += (variant % 2 ? -1 : 1) * (step == 0 ? 0 : 1);
        y += step == 2 ? 0 : 1;
        // Ends the crack before it reaches the frame: with y at most 13, the lit pixel at y + 1
        // stays above the outline in row 15.
        if (x < 2 || x > 13 || y > 13) break;
        if (s == 4) {
            // The fork.
            int fx = x, fy = y;
            // The branch leaves from the position just reached and runs against the crack's
            // direction, one row down per pixel. It has up to 3, 4, 5 and 3 pixels for variants 0
            // to 3.
            for (int f = 0; f < 3 + variant % 3; ++f) {
                fx += variant % 2 ? 1 : -1;
                fy += 1;
                if (fx > 1 && fx < 14 && fy < 14) canvas_put(c, cx + fx, cy + fy, ink);
            }
        }
    }
}

// ---- decorations ------------------------------------------------------------------------------

static void at(int value, int& x, int& y) {
    // Top left pixel of a cell, by the same rule as in paint_platform and paint_breakable: value
    // 35 gives x = 48 and y = 32.
    x = (value % 16) * T;
    y = (value / 16) * T;
}

// Grass tuft of the given height (pixels), standing on the cell's bottom.
static void paint_tuft(Canvas& c, int value, int height, const NamedColors& pal, int seed) {
    // Five blades grow upwards from row 15, and a blade of h pixels puts its tip in row 15 - h.
    // The height therefore has to stay at 15 or less to keep out of the cell above; the callers
    // use 4 to 14.
    int cx, cy;
    at(value, cx, cy);
    Ramp g = ramp_list(pal, {"green2", "green3", "green4", "green5"});
    Rgb ink = color_of(pal, "ink");
    for (int b = 0; b < 5; ++b) {
        double bx = 3 + b * 2.5 + hash01(b, value, seed) * 1.5;
        // Takes off 0 to 3 pixels, so the smallest height in use, 4, still leaves a blade. With h
        // at 0 or less the loop would not run, and the division by h would not be reached.
        int h = height - (int)(hash3(b, value, seed) % 4);
        double lean = (hash01(b, 7, seed) - 0.5) * 0.6;
        for (int y = 0; y < h; ++y) {
            int x = (int)(bx + lean * y);
            int py = cy + 15 - y;
            canvas_put(c, cx + x, py, ramp_pick(g, 0.2 + 0.8 * y / h));
            canvas_put(c, cx + x - 1, py, ink);
            if (y == h - 1) canvas_put(c, cx + x, py - 1, ink);
        }
    }
}

// The two petal arguments are palette names, so one stamp serves flowers of different colours.
// Stem, leaves and the yellow centre stay the same.
static void paint_flower(Canvas& c, int value, const char* petal, const char* petal_lit, const NamedColors& pal) {
    int cx, cy;
    at(value, cx, cy);
    std::vector<StampInk> inks = {{'k', color_of(pal, "ink")},     {'g', color_of(pal, "green3")},
                                  {'G', color_of(pal, "green4")},  {'p', color_of(pal, petal)},
                                  {'P', color_of(pal, petal_lit)}, {'y', color_of(pal, "gold4")}};
    // Eleven rows from cy + 5 end in row 15, so the stems stand on the cell's lower edge.
    stamp(c, cx, cy + 5,
          {
              "................",
              "....kk.....kk...",
              "...kPPk...kPPk..",
              "..kPyPpk.kPyPpk.",
              "...kppk...kppk..",
              "....kk.....kk...",
              ".....gk...kg....",
              "..k..gk..kg.....",
              ".kGk.gk.kg..kk..",
              "..kGkg.kg..kGk..",
              "...kGgGg..kGk...",
          },
          inks);
}

// gx runs from 0 to 31 across both halves. Height and noise are taken from it, so the two cells
// meet without a step, and the side outline is drawn only at the outer columns, which leaves the
// seam open.
static void paint_bush(Canvas& c, int value, int part, const NamedColors& pal) {
    // part 0 left half, 1 right half of a 32-pixel bush.
    int cx, cy;
    at(value, cx, cy);
    Ramp g = ramp_list(pal, {"green1", "green2", "green3", "green4", "green5"});
    Rgb ink = color_of(pal, "ink");
    for (int y = 0; y < T; ++y)
        for (int x = 0; x < T; ++x) {
            double gx = x + part * 16;
            // First leaf row of this column, between 3 and 11: one slow cosine wave over the full
            // width plus small bumps from the absolute sine.
            double top = 6 + 3 * std::cos((gx - 16) / 16.0 * 3.1416) + 2.0 * std::fabs(std::sin(gx * 0.45));
            if (y < top) continue;
            bool edge = y < top + 1 || (part == 0 && x == 0) || (part == 1 && x == 15);
            if (edge) {
                canvas_put(c, cx + x, cy + y, ink);
                continue;
            }
            double t = 0.95 - (y - top) / 12.0 + 0.25 * (smooth_noise(gx, y, 4, 32, 44) - 0.5);
            canvas_put(c, cx + x, cy + y, ramp_dither(g, t, x, y));
        }
}

// Draws the canopy as one picture and sends each pixel to its cell through canopy[]. The cells may
// lie anywhere on the sheet but have to be listed row by row, left to right. The trunk pieces go
// to two more cells and belong under the middle of the lower row.
static void paint_tree(Canvas& c, const int canopy[6], int trunk, int base, const NamedColors& pal) {
    // Canopy: a 48 x 32 cloud of leaves over cells canopy[0..2] (top) and canopy[3..5] (bottom).
    Ramp leaf = ramp_list(pal, {"green1", "green2", "green3", "green4", "green5"});
    Ramp bark = ramp_list(pal, {"brown1", "brown2", "brown3", "brown4"});
    Rgb ink = color_of(pal, "ink");
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 48; ++x) {
            // Three overlapping blobs.
            double d = 1e9;
            double bx[3] = {14, 24, 34}, by[3] = {18, 13, 18}, br[3] = {12, 13, 12};
            // A blob's value is distance minus radius, negative inside, and the minimum merges the
            // three into one outline. The factor 1.1 flattens them slightly.
            for (int i = 0; i < 3; ++i) d = std::fmin(d, std::hypot(x - bx[i], (y - by[i]) * 1.1) - br[i]);
            d += 1.5 * smooth_noise(x, y, 4, 0, 77);
            // The blobs do not reach the middle of the bottom rows: at (24, 28) the nearest one is
            // still about 2.9 pixels away. Forcing the distance to -2 makes a solid stub there,
            // and the -1.9 test below recognises it as bark.
            if (y > 27 && x > 20 && x < 28) d = std::fmin(d, -2.0);  // the trunk joins below
            if (d > 0.5) continue;
            // Pixel (20, 18) gives index 3 + 1 = 4, the middle of the lower row, and lands at (4,
            // 2) in that cell.
            int cell = canopy[(y / 16) * 3 + x / 16], cx, cy;
            at(cell, cx, cy);
            uint32_t col;
            if (d > -0.5)
                col = ink;
            else if (y > 27 && x > 20 && x < 28 && d < -1.9)
                col = ramp_pick(bark, (x - 20) / 7.0 * 0.8);
            else
                col = ramp_dither(
                    leaf, 0.95 - y / 34.0 + 0.3 * (smooth_noise(x, y, 6, 0, 78) - 0.5) - (d > -2 ? 0.2 : 0), x, y);
            canvas_put(c, cx + x % 16, cy + y % 16, col);
        }
    for (int part = 0; part < 2; ++part) {
        int cx, cy;
        // The straight trunk fills columns 4 to 11 of its cell, in line with the stub above, whose
        // columns 21 to 27 are columns 5 to 11 of the middle canopy cell.
        at(part == 0 ? trunk : base, cx, cy);
        for (int y = 0; y < T; ++y)
            for (int x = 4; x < 12; ++x) {
                int xl = 5, xr = 10;
                if (part == 1 && y > 10) {
                    xl = 5 - (y - 10) / 2;
                    xr = 10 + (y - 10) / 2;
                }
                if (x < xl - 1 || x > xr + 1) continue;
                bool e = x == xl - 1 || x == xr + 1;
                double t = 0.8 - (x - xl) * 0.12 + ((y * 3 + x) % 7 == 0 ? -0.3 : 0);
                canvas_put(c, cx + x, cy + y, e ? ink : ramp_dither(bark, t, x, y));
            }
        if (part == 1) {
            for (int x = 1; x < 15; ++x)
                if (x < 5 - 3 || x > 13) continue;
        }
    }
}

// Non-blocking backdrop fill: a darker copy of a material, for walls seen behind the play.
static void paint_backdrop(Canvas& c, int value, Material m, int mask, const NamedColors& pal, int variant) {
    // The solid tile is first rendered on a scratch canvas, because darkening has to read back
    // finished pixels. Shape and texture thus match the solid tile of the same material, and only
    // the recoloured result reaches the sheet.
    int cx, cy;
    at(value, cx, cy);
    MaterialLook k = look_of(m, pal);
    Canvas tmp;
    canvas_init(tmp, T, T, CANVAS_CLEAR);
    paint_solid(tmp, 0, 0, m, k, mask, variant);
    // Darken by two ramp steps' worth: map every body colour one or two steps down.
    for (int y = 0; y < T; ++y)
        for (int x = 0; x < T; ++x) {
            uint32_t v = canvas_get(tmp, x, y);
            if (v == CANVAS_CLEAR) continue;
            uint32_t out = k.outline;
            // Steps 0 to 2 end up at step 0, and higher ones drop by two. If nothing matches, out
            // keeps its starting value, which is how outline pixels pass through unchanged.
            for (size_t i = 0; i < k.body.steps.size(); ++i)
                if (k.body.steps[i] == v) out = k.body.steps[i >= 2 ? i - 2 : 0];
            // Runs after the body loop, so a colour found in both ramps gets this mapping. The
            // darkest top step becomes body step 0 and the others step 1, so grass and gold vanish
            // from the wall behind.
            for (size_t i = 0; i < k.top.steps.size(); ++i)
                if (k.top.steps[i] == v) out = k.body.steps[i >= 1 ? 1 : 0];
            if (v != k.outline && out == k.outline && bayer4(x, y) < 0.5) out = k.body.steps[0];
            canvas_put(c, cx + x, cy + y, out);
        }
}

// cx and cy are shared and set by at() before each drawing, so an inserted drawing needs its own
// at() call. Otherwise it would land in the cell used before it.
static void paint_map0_decorations(Canvas& c, const NamedColors& pal) {
    Rgb ink = color_of(pal, "ink");
    paint_tuft(c, 1, 5, pal, 1);
    paint_tuft(c, 2, 8, pal, 2);
    paint_tuft(c, 3, 12, pal, 3);
    paint_flower(c, 4, "red3", "red5", pal);
    paint_flower(c, 5, "gold3", "gold5", pal);
    paint_flower(c, 6, "blue3", "blue5", pal);
    paint_flower(c, 7, "pink2", "pink3", pal);
    int cx, cy;
    // 8: mushroom.
    at(8, cx, cy);
    // Twelve rows from cy + 4 end in row 15. Moving a stamp down without removing rows would run
    // it into the cell below.
    stamp(c, cx, cy + 4,
          {
              "................",
              "......kkkk......",
              "....kkrRRrkk....",
              "...krRWRRWRrk...",
              "..krRRRRRRRRrk..",
              "..krWRRrRRWRrk..",
              "..kkrrrrrrrrkk..",
              "....kkcCCckk....",
              ".....kcCCck.....",
              ".....kcCCck.....",
              ".....kcCCck.....",
              "....kkkkkkkk....",
          },
          {{'k', ink},
           {'r', color_of(pal, "red2")},
           {'R', color_of(pal, "red3")},
           {'W', color_of(pal, "cream3")},
           {'c', color_of(pal, "cream1")},
           {'C', color_of(pal, "cream2")}});
    // 9: small rock.
    at(9, cx, cy);
    stamp(c, cx, cy + 8,
          {
              "................",
              "......kkkk......",
              "....kkSSsskk....",
              "...kSSSSsssdk...",
              "..kSSSsssssddk..",
              "..kssssssdddddk.",
              "..kkkkkkkkkkkkk.",
              "................",
          },
          {{'k', ink}, {'S', color_of(pal, "stone5")}, {'s', color_of(pal, "stone4")}, {'d', color_of(pal, "stone3")}});
    paint_bush(c, 10, 0, pal);
    paint_bush(c, 11, 1, pal);
    // 12-14: fence left post, middle, right post.
    for (int part = 0; part < 3; ++part) {
        at(12 + part, cx, cy);
        Ramp w = ramp_list(pal, {"brown2", "brown3", "brown4", "brown5"});
        for (int y = 5; y < T; ++y)
            for (int x = 0; x < T; ++x) {
                // The rails keep the same rows in the three pieces and run to the cell's side
                // wherever the fence goes on, so the pieces join. The two tests below cut them off
                // beyond the end posts.
                bool rail = (y >= 7 && y <= 9) || (y >= 12 && y <= 13);
                bool post = (part == 0 && x >= 2 && x <= 5) || (part == 2 && x >= 10 && x <= 13) ||
                            (part == 1 && x >= 7 && x <= 9);
                if (part == 0 && x < 2) rail = false;
                if (part == 2 && x > 13) rail = false;
                if (!rail && !post) continue;
                // Odd columns start one row lower, which gives the posts a notched top.
                if (post && y < 5 + (x % 2)) continue;
                // One list of columns serves the three posts, because post is true only within its
                // own piece: 7 and 9 are the sides of the middle post, the other four those of the
                // end posts.
                bool edge = (rail && !post && (y == 7 || y == 9 || y == 12 || y == 13)) ||
                            (post && (x == 2 || x == 5 || x == 10 || x == 13 || x == 7 || x == 9 || y == 5 || y == 15));
                canvas_put(c, cx + x, cy + y, edge ? ink : ramp_pick(w, post ? 0.8 : 0.6));
            }
    }
    // 15: signpost with an arrow pointing right.
    at(15, cx, cy);
    stamp(c, cx, cy + 1,
          {
              "................",
              ".kkkkkkkkkkk....",
              ".kWWWWWWWWWWk...",
              ".kWwwwwwkwwWWk..",
              ".kWkkkkkkkwwWWk.",
              ".kWwwwwwkwwWWk..",
              ".kWWWWWWWWWWk...",
              ".kkkkkkkkkkk....",
              "......kbbk......",
              "......kbbk......",
              "......kbbk......",
              "......kbbk......",
              "......kbbk......",
              ".....kkbbkk.....",
              "....kkkkkkkk....",
          },
          {{'k', ink}, {'W', color_of(pal, "brown5")}, {'w', color_of(pal, "brown4")}, {'b', color_of(pal, "brown3")}});
    // 16-18, 32-34: tree canopy; 49 trunk, 65 trunk with roots.
    int canopy[6] = {16, 17, 18, 32, 33, 34};
    // 49 lies directly below canopy cell 33, and 65 below 49, so the tree stands on the sheet in
    // its natural shape.
    paint_tree(c, canopy, 49, 65, pal);
    // 19, 35: a small pine, top and bottom.
    {
        Ramp pine = ramp_list(pal, {"green1", "green2", "teal2", "green3"});
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 16; ++x) {
                int cell = y < 16 ? 19 : 35;
                at(cell, cx, cy);
                int tier = y < 26 ? y % 9 : -1;
                // A tier widens by 0.75 a row over 9 rows, then jumps back in: half is 1 at y = 0,
                // 7 at y = 8, 2.2 at y = 9 and 8.2 at y = 17. From row 26 down there is only the
                // trunk.
                double half = tier >= 0 ? 1.0 + tier * 0.75 + (y / 9) * 1.2 : 0;
                bool trunk = y >= 26 && x >= 6 && x <= 9;
                bool leaf = tier >= 0 && std::fabs(x - 7.5) < half;
                if (!leaf && !trunk) continue;
                bool edge = trunk ? (x == 6 || x == 9 || y == 31) : (std::fabs(x - 7.5) > half - 1.0 || tier == 8);
                uint32_t col = edge    ? ink
                               : trunk ? color_of(pal, "brown3")
                                       : ramp_dither(pine, 0.9 - (x / 16.0) * 0.8, x, y);
                canvas_put(c, cx + x, cy + y % 16, col);
            }
    }
    // 20, 36: water surface and water body (decoration: the game has no swimming).
    Ramp water = ramp_list(pal, {"blue2", "blue3", "teal3", "teal4", "teal5"});
    for (int part = 0; part < 2; ++part) {
        at(part == 0 ? 20 : 36, cx, cy);
        for (int y = 0; y < T; ++y)
            for (int x = 0; x < T; ++x) {
                if (part == 0 && y < 4) continue;
                double t = 0.45 - y * 0.02;
                if (part == 0) {
                    // A bright rim in rows 4 and 5 with slanted glints under it. The glint pattern
                    // repeats every 8 columns, so it runs on across neighbouring water cells.
                    if (y == 4)
                        t = 1.0;
                    else if (y == 5)
                        t = 0.8;
                    else if (y < 9 && (x + y * 3) % 8 < 2)
                        t = 0.9;
                } else {
                    t = 0.3 - y * 0.01;
                    if ((x * 5 + y * 3) % 23 == 0) t = 0.7;
                }
                canvas_put(c, cx + x, cy + y, ramp_dither(water, t, x, y));
            }
    }
    // 21-24: backdrop earth (non-blocking): top, fill, left, right; 37-40 backdrop rock.
    paint_backdrop(c, 21, MAT_EARTH, EDGE_N, pal, 0);
    paint_backdrop(c, 22, MAT_EARTH, 0, pal, 0);
    paint_backdrop(c, 23, MAT_EARTH, EDGE_W, pal, 0);
    paint_backdrop(c, 24, MAT_EARTH, EDGE_E, pal, 0);
    paint_backdrop(c, 37, MAT_CLIFF, EDGE_N, pal, 0);
    paint_backdrop(c, 38, MAT_CLIFF, 0, pal, 0);
    paint_backdrop(c, 39, MAT_CLIFF, EDGE_W, pal, 0);
    paint_backdrop(c, 40, MAT_CLIFF, EDGE_E, pal, 0);
    // 25-27: hanging vine top, middle, end.
    for (int part = 0; part < 3; ++part) {
        at(25 + part, cx, cy);
        Ramp g = ramp_list(pal, {"green2", "green3", "green4"});
        int len = part == 2 ? 10 : 16;
        for (int y = 0; y < len; ++y) {
            // part * 16 carries the sine on from one cell to the next, so top, middle and end join
            // without a kink when stacked in that order.
            int x = 7 + (int)std::lround(1.5 * std::sin((y + part * 16) * 0.4));
            canvas_put(c, cx + x, cy + y, color_of(pal, "green2"));
            canvas_put(c, cx + x + 1, cy + y, ink);
            if ((y + part * 5) % 5 == 0) {
                canvas_put(c, cx + x - 1, cy + y, ramp_pick(g, 1.0));
                canvas_put(c, cx + x - 2, cy + y, ramp_pick(g, 0.5));
                canvas_put(c, cx + x - 2, cy + y + 1, ink);
            }
        }
    }
    // 28: a hanging lantern; 29: a small heart-shaped bloom; 30, 31: grass edge overhang L/R.
    at(28, cx, cy);
    // Starts at the cell's top row, so the cord meets whatever it hangs from.
    stamp(c, cx, cy,
          {
              ".......kk.......",
              ".......kk.......",
              "......kkkk......",
              ".....kbbbbk.....",
              "....kyYYYYyk....",
              "....kyYWWYyk....",
              "....kyYWWYyk....",
              "....kyYYYYyk....",
              ".....kbbbbk.....",
              "......kkkk......",
          },
          {{'k', ink},
           {'b', color_of(pal, "brown3")},
           {'y', color_of(pal, "gold3")},
           {'Y', color_of(pal, "gold4")},
           {'W', color_of(pal, "gold5")}});
    at(29, cx, cy);
    stamp(c, cx, cy + 6,
          {
              "................",
              "...kk.kk....kk..",
              "..kppkppk..kyyk.",
              "..kpPPPpk..kyyk.",
              "...kpPpk..k.kk..",
              "....kpk..kg.....",
              ".....k..kg......",
              "....kgkkg.......",
              ".....kgg........",
              "......g.........",
          },
          {{'k', ink},
           {'p', color_of(pal, "pink1")},
           {'P', color_of(pal, "pink2")},
           {'y', color_of(pal, "gold4")},
           {'g', color_of(pal, "green3")}});
    // 41, 42: big rock, left and right halves.
    for (int part = 0; part < 2; ++part) {
        at(41 + part, cx, cy);
        Ramp s = ramp_list(pal, {"stone2", "stone3", "stone4", "stone5"});
        for (int y = 0; y < T; ++y)
            for (int x = 0; x < T; ++x) {
                // The origin is the middle of the lower edge of both cells together: gx runs from
                // -15.5 to 15.5 and gy from -16 to -1. Only the upper half of the ellipse is
                // drawn, so the rock sits flat on the ground.
                double gx = x + part * 16 - 15.5, gy = y - 16;
                double r = std::hypot(gx / 15.0, gy / 13.0);
                if (r > 1.0) continue;
                double t = 0.9 - r * 0.5 - gx * 0.015 + 0.1 * (smooth_noise(gx, y, 4, 0, 91) - 0.5);
                canvas_put(c, cx + x, cy + y, r > 0.92 ? ink : ramp_dither(s, t, x, y));
            }
    }
    // 43: a butterfly-like sparkle for the goal area; 44: clover patch; 45-47: grass ground strip
    // for the foot of backdrop walls.
    at(43, cx, cy);
    // The letter k is gold2 here instead of ink, so the sparkle has no dark rim.
    stamp(c, cx, cy + 3,
          {
              "................",
              ".......k........",
              "......kWk.......",
              ".kk..kWYWk..kk..",
              "kWWk.kWYWk.kWWk.",
              ".kWWkkYYYkkWWk..",
              "..kkYYYYYYYkk...",
              ".kWWkkYYYkkWWk..",
              "kWWk.kWYWk.kWWk.",
              ".kk..kWYWk..kk..",
              "......kWk.......",
              ".......k........",
          },
          {{'k', color_of(pal, "gold2")}, {'W', color_of(pal, "gold5")}, {'Y', color_of(pal, "gold4")}});
    paint_tuft(c, 44, 4, pal, 9);
    paint_tuft(c, 45, 6, pal, 10);
    paint_tuft(c, 46, 10, pal, 11);
    paint_tuft(c, 47, 14, pal, 12);
}

// Values have their own meaning on this sheet: 1 is a torch here and a grass tuft in
// paint_map0_decorations. As there, at() has to set cx and cy before each drawing.
static void paint_map1_decorations(Canvas& c, const NamedColors& pal) {
    Rgb ink = color_of(pal, "ink");
    int cx, cy;
    // 1: wall torch.
    at(1, cx, cy);
    stamp(c, cx, cy,
          {
              "................",
              ".......k........",
              "......kyk.......",
              ".....kyWyk......",
              ".....kyWWyk.....",
              "....krYWWYrk....",
              "....krYWYYrk....",
              ".....krYYrk.....",
              "......krrk......",
              ".....kkkkkk.....",
              ".....kggggk.....",
              "......kbbk......",
              "......kbbk......",
              "......kbbk......",
              ".....kkbbkk.....",
              ".....kgggGk.....",
          },
          {{'k', ink},
           {'y', color_of(pal, "gold3")},
           {'Y', color_of(pal, "gold4")},
           {'W', color_of(pal, "gold5")},
           {'r', color_of(pal, "red3")},
           {'g', color_of(pal, "grey3")},
           {'G', color_of(pal, "grey4")},
           {'b', color_of(pal, "brown3")}});
    // 2, 3: hanging chain, chain end with a ring.
    for (int part = 0; part < 2; ++part) {
        at(2 + part, cx, cy);
        // The end piece stops after row 9 to leave rows 10 to 13 for the ring stamped after the
        // loop.
        int len = part ? 10 : 16;
        for (int y = 0; y < len; ++y) {
            // The link changes every 3 rows. A full piece ends with one row of the narrow link and
            // the next begins with the wide one, so stacked pieces keep alternating.
            bool link = (y / 3) % 2 == 0;
            if (link) {
                canvas_put(c, cx + 7, cy + y, color_of(pal, "grey4"));
                canvas_put(c, cx + 8, cy + y, ink);
                canvas_put(c, cx + 6, cy + y, ink);
            } else {
                canvas_put(c, cx + 7, cy + y, ink);
                canvas_put(c, cx + 8, cy + y, color_of(pal, "grey3"));
            }
        }
        if (part) {
            stamp(c, cx + 4, cy + 10, {".kkkk.", "kg..Gk", "kg..Gk", ".kkkk."},
                  {{'k', ink}, {'g', color_of(pal, "grey3")}, {'G', color_of(pal, "grey4")}});
        }
    }
    // 4, 5: cobwebs for the upper-left and upper-right corners.
    for (int part = 0; part < 2; ++part) {
        at(4 + part, cx, cy);
        Rgb web = color_of(pal, "grey4");
        for (int y = 0; y < T; ++y)
            for (int x = 0; x < T; ++x) {
                // Mirroring x lets one formula serve both corners; radius and angle are then
                // measured from the corner the web hangs in.
                int xx = part ? 15 - x : x;
                double r = std::hypot(xx, y), a = std::atan2(y, xx);
                // Spokes stand at multiples of 0.3927, about pi / 8. The 0.001 saves the one along
                // the wall: there the angle is 1.570796, just under 4 * 0.3927 = 1.5708, and
                // without the nudge the remainder would be almost a full step instead of nearly 0.
                bool spoke = r < 14 && std::fabs(std::fmod(a + 0.001, 0.3927)) < 0.06;
                // The sum test trims the outer ring near the diagonal: (10, 9) has r = 13.45 but
                // is left out, because 19 is not below 19.
                bool ring =
                    (std::fabs(r - 5) < 0.5 || std::fabs(r - 9.5) < 0.5 || std::fabs(r - 13.5) < 0.4) && xx + y < 19;
                if (spoke || ring) canvas_put(c, cx + x, cy + y, web);
            }
    }
    // 6: skull; 7: bones.
    at(6, cx, cy);
    stamp(c, cx, cy + 5,
          {
              "................",
              ".....kkkkkk.....",
              "....kWWWWWWk....",
              "...kWWWWWWWwk...",
              "...kWkkWWkkwk...",
              "...kWkkWWkkwk...",
              "...kWWWkkWWwk...",
              "....kwWWWWwk....",
              ".....kWkWkk.....",
              ".....kkkkk......",
          },
          {{'k', ink}, {'W', color_of(pal, "cream2")}, {'w', color_of(pal, "cream1")}});
    at(7, cx, cy);
    stamp(c, cx, cy + 10,
          {
              "................",
              ".kk..........kk.",
              "kWWkkkkkkkkkkWWk",
              ".kWWWWWWWWWWWWk.",
              "kWWkkkkkkkkkkWWk",
              ".kk..........kk.",
          },
          {{'k', ink}, {'W', color_of(pal, "cream2")}});
    // 8, 24, 40: red banner, top, middle, swallow-tail end.
    for (int part = 0; part < 3; ++part) {
        at(8 + part * 16, cx, cy);
        Ramp red = ramp_list(pal, {"red1", "red2", "red3", "red4"});
        for (int y = 0; y < T; ++y)
            for (int x = 2; x < 14; ++x) {
                if (part == 0 && y < 2) {
                    canvas_put(c, cx + x - 1, cy + y, y == 0 ? ink : color_of(pal, "gold3"));
                    continue;
                }
                // The cut is highest in the middle: column 7 ends at row 8, column 2 at row 12,
                // which leaves two tails. The edge test uses the same line one row higher, so the
                // cut gets an outline.
                if (part == 2 && y > 8 + std::abs(x - 7.5) * 0.9) continue;
                bool edge = x == 2 || x == 13 || (part == 2 && y > 7 + std::abs(x - 7.5) * 0.9);
                double t = 0.75 - std::fabs(x - 6.0) * 0.08;
                if (x == 4 || x == 11) t = 1.0;
                uint32_t col = edge ? ink : ramp_dither(red, t, x, y);
                // Two nested diamonds around (7.5, 8). The smaller one is tested second, so it
                // overwrites the centre of the larger.
                if (part == 1 && !edge && std::abs(x - 7.5) + std::abs(y - 8) < 3.5) col = color_of(pal, "gold4");
                if (part == 1 && !edge && std::abs(x - 7.5) + std::abs(y - 8) < 1.5) col = color_of(pal, "gold2");
                canvas_put(c, cx + x, cy + y, col);
            }
    }
    // 9, 25: arched window, top and bottom (moonlit night beyond).
    for (int part = 0; part < 2; ++part) {
        at(9 + part * 16, cx, cy);
        for (int y = 0; y < T; ++y)
            for (int x = 0; x < T; ++x) {
                double gy = y + part * 16;
                // The arch is a half circle of radius 7 around gy = 7: half is 0 at gy = 0, 5.74
                // at gy = 3 and 7 from gy = 7 downwards.
                double half = gy < 7 ? std::sqrt(std::fmax(0.0, 49 - (7 - gy) * (7 - gy))) : 7;
                double dx = std::fabs(x - 7.5);
                if (dx > half + 1 || gy > 30) continue;
                // The frame spans one pixel on either side of half, ink outside and stone inside.
                // Rows 29 and 30 form the sill, and row 31 stays clear.
                bool frame = dx > half - 1 || gy > 28 || gy < 1;
                uint32_t col;
                if (frame)
                    col = dx > half ? ink : color_of(pal, "stone4");
                else if (x == 7 || x == 8 || (int)gy == 14)
                    col = color_of(pal, "ink2");
                else
                    col = ramp_dither(ramp_list(pal, {"night2", "night3", "sky1", "sky2"}), 0.9 - gy / 30.0, x, y);
                if (!frame && part == 0 && x == 4 && y == 8) col = color_of(pal, "white");
                if (!frame && part == 1 && x == 11 && y == 3) col = color_of(pal, "sky5");
                canvas_put(c, cx + x, cy + y, col);
            }
    }
    // 10: crystal cluster on the floor; 11: crystal hanging from a ceiling.
    for (int part = 0; part < 2; ++part) {
        at(10 + part, cx, cy);
        Ramp cr = ramp_list(pal, {"teal2", "teal3", "teal4", "teal5"});
        // Column of the axis, height, and half width at the base. Where spikes overlap, the later
        // one lies in front.
        double spikes[3][3] = {{4, 7, 1.8}, {8, 12, 2.4}, {12, 8, 1.8}};
        for (int y = 0; y < T; ++y)
            for (int x = 0; x < T; ++x) {
                int yy = part ? y : 15 - y;  // height above the floor (or below the ceiling)
                for (auto& s : spikes) {
                    // The half width shrinks evenly to 0 at the tip. The middle spike has 1.2 at
                    // height 6, so columns 7 to 9 are crystal and columns 6 and 10 outline.
                    double w = s[2] * (1.0 - yy / s[1]);
                    if (yy > s[1] || std::fabs(x - s[0]) > w + 1) continue;
                    bool e = std::fabs(x - s[0]) > w;
                    canvas_put(c, cx + x, cy + y, e ? ink : ramp_pick(cr, x < s[0] ? 1.0 : 0.4));
                }
            }
    }
    // 12: stalagmite; 13: stalactite.
    for (int part = 0; part < 2; ++part) {
        at(12 + part, cx, cy);
        Ramp r = ramp_list(pal, {"rock2", "rock3", "rock4", "rock5"});
        for (int y = 0; y < T; ++y)
            for (int x = 0; x < T; ++x) {
                int yy = part ? y : 15 - y;
                // Falls from 5.5 at the base to 0 at height 15, and one more pixel on each side is
                // outline. The base thus fills columns 1 to 14, and the tip is two ink pixels.
                double w = 5.5 * (1.0 - yy / 15.0);
                double dx = x - 7.5;
                if (std::fabs(dx) > w + 1) continue;
                bool e = std::fabs(dx) > w;
                canvas_put(c, cx + x, cy + y, e ? ink : ramp_dither(r, 0.6 - dx * 0.1, x, y));
            }
    }
    // 14: glowing mushrooms; 15: moss clump.
    at(14, cx, cy);
    stamp(c, cx, cy + 6,
          {
              "................",
              "..kkkk..........",
              ".kTttTk...kkk...",
              "kTtWtttk.kTWtk..",
              ".kkkkkk.kTtttTk.",
              "...kck...kkkkk..",
              "...kck....kck...",
              "...kck....kck...",
              "..kkkkk..kkkkk..",
              "................",
          },
          {{'k', ink},
           {'T', color_of(pal, "teal3")},
           {'t', color_of(pal, "teal4")},
           {'W', color_of(pal, "teal5")},
           {'c', color_of(pal, "cream1")}});
    paint_tuft(c, 15, 5, pal, 21);
    // Backdrop walls (non-blocking): castle brick 16-19 (top, fill, left, right), cave rock 20-23,
    // hall 26-29, dark brick fill 30, 31.
    paint_backdrop(c, 16, MAT_CASTLE, EDGE_N, pal, 0);
    paint_backdrop(c, 17, MAT_CASTLE, 0, pal, 0);
    paint_backdrop(c, 18, MAT_CASTLE, EDGE_W, pal, 0);
    paint_backdrop(c, 19, MAT_CASTLE, EDGE_E, pal, 0);
    paint_backdrop(c, 20, MAT_CAVE, EDGE_N, pal, 0);
    paint_backdrop(c, 21, MAT_CAVE, 0, pal, 0);
    paint_backdrop(c, 22, MAT_CAVE, EDGE_W, pal, 0);
    paint_backdrop(c, 23, MAT_CAVE, EDGE_E, pal, 0);
    paint_backdrop(c, 26, MAT_HALL, EDGE_N, pal, 0);
    paint_backdrop(c, 27, MAT_HALL, 0, pal, 0);
    paint_backdrop(c, 28, MAT_HALL, EDGE_W, pal, 0);
    paint_backdrop(c, 29, MAT_HALL, EDGE_E, pal, 0);
    // The last argument is paint_solid's variant: 30 is castle fill with the crack, 31 is cave
    // fill with the embedded block.
    paint_backdrop(c, 30, MAT_CASTLE, 0, pal, 2);
    paint_backdrop(c, 31, MAT_CAVE, 0, pal, 1);
    // 32, 48, 64: a carved pillar behind the play: capital, shaft, base.
    for (int part = 0; part < 3; ++part) {
        at(32 + part * 16, cx, cy);
        Ramp s = ramp_list(pal, {"grey1", "grey2", "grey3", "grey4"});
        for (int y = 0; y < T; ++y)
            for (int x = 0; x < T; ++x) {
                // The shaft takes columns 4 to 11 in the three pieces, so they stack. The top five
                // rows of the capital and the last five of the base widen to columns 1 to 14.
                int half = 4;
                if (part == 0 && y < 5) half = 7;
                if (part == 2 && y > 10) half = 7;
                if (std::fabs(x - 7.5) > half) continue;
                bool e = std::fabs(x - 7.5) > half - 1 || (part == 0 && (y == 0 || y == 4)) ||
                         (part == 2 && (y == 11 || y == 15));
                double t = 0.7 - (x - 7.5) * 0.08;
                if (part == 1 && (x == 6 || x == 9)) t = 0.2;  // fluting
                canvas_put(c, cx + x, cy + y, e ? ink : ramp_dither(s, t, x, y));
            }
    }
    // 33: iron grate window; 34: shield with crossed swords; 35: candles.
    at(33, cx, cy);
    for (int y = 2; y < 14; ++y)
        for (int x = 2; x < 14; ++x) {
            bool frame = x == 2 || x == 13 || y == 2 || y == 13;
            // Bars fall in columns 4, 7 and 10. Column 13 matches too but belongs to the frame,
            // which the colour choice tests first.
            bool bar = x % 3 == 1 || y == 7;
            canvas_put(c, cx + x, cy + y, frame ? ink : bar ? color_of(pal, "grey3") : color_of(pal, "night1"));
        }
    at(34, cx, cy);
    stamp(c, cx, cy + 1,
          {
              "................",
              ".kkkkkkkkkkkkkk.",
              ".kbbbbbbbbbbbbk.",
              ".kbBBBByyBBBBbk.",
              ".kbBBBByyBBBBbk.",
              ".kbyyyyyyyyyybk.",
              ".kbyyyyyyyyyybk.",
              "..kbBBByyBBBbk..",
              "..kbBBByyBBBbk..",
              "...kbBByyBBbk...",
              "....kbByyBbk....",
              ".....kbyybk.....",
              "......kbbk......",
              ".......kk.......",
          },
          {{'k', ink}, {'b', color_of(pal, "blue2")}, {'B', color_of(pal, "blue3")}, {'y', color_of(pal, "gold4")}});
    at(35, cx, cy);
    stamp(c, cx, cy + 3,
          {
              "...y.......y....",
              "..yWy.....yWy...",
              "..yWy..y..yWy...",
              "...k..yWy..k....",
              "..kck.yWy.kck...",
              "..kck..k..kck...",
              "..kck.kck.kck...",
              "..kck.kck.kck...",
              "..kck.kck.kck...",
              "..kck.kck.kck...",
              ".kkkkkkkkkkkkk..",
              ".kgggggggggggk..",
              "..kkkkkkkkkkk...",
          },
          {{'k', ink},
           {'y', color_of(pal, "gold3")},
           {'W', color_of(pal, "gold5")},
           {'c', color_of(pal, "cream2")},
           {'g', color_of(pal, "gold2")}});
    // 36, 37: hall rune plates (glowing), 38: glowing orb on a stand.
    for (int part = 0; part < 2; ++part) {
        at(36 + part, cx, cy);
        for (int y = 1; y < 15; ++y)
            for (int x = 1; x < 15; ++x) {
                bool frame = x == 1 || x == 14 || y == 1 || y == 14;
                double r = std::hypot(x - 7.5, y - 7.5);
                // Plate 37 has a ring with one diagonal, as abs(x - y) < 1 on whole numbers means
                // x equals y. Plate 36 has a smaller ring with a vertical bar that sticks out
                // beyond it.
                bool rune = part ? (std::fabs(r - 4.5) < 0.7 || (std::abs(x - y) < 1 && r < 4.5))
                                 : (std::fabs(r - 4.0) < 0.7 || ((x == 7 || x == 8) && r < 6));
                uint32_t col = frame ? ink : rune ? color_of(pal, "glow3") : color_of(pal, "purple1");
                canvas_put(c, cx + x, cy + y, col);
            }
    }
    at(38, cx, cy);
    stamp(c, cx, cy,
          {
              "................",
              ".....kkkkk......",
              "....kGgggGk.....",
              "...kGWggggGk....",
              "...kgggggggk....",
              "...kgggggggk....",
              "....kggggGk.....",
              ".....kkkkk......",
              "......kyk.......",
              ".....kyYyk......",
              "......kyk.......",
              "......kyk.......",
              ".....kyyyk......",
              "....kyYYYyk.....",
              "....kkkkkkk.....",
              "................",
          },
          {{'k', ink},
           {'g', color_of(pal, "glow2")},
           {'G', color_of(pal, "glow3")},
           {'W', color_of(pal, "glow4")},
           {'y', color_of(pal, "gold3")},
           {'Y', color_of(pal, "gold4")}});
    // 39: rubble at the foot of a wall.
    at(39, cx, cy);
    // The bottom ink line spans the full 16 pixels, so rubble cells placed side by side join up.
    stamp(c, cx, cy + 9,
          {
              "................",
              "..kk.......kk...",
              ".kSsk.kk..kSsk..",
              "kSssk.kSkkSsssk.",
              "kssdkkSssksssddk",
              "kkkkkkkkkkkkkkkk",
              "................",
          },
          {{'k', ink}, {'S', color_of(pal, "grey4")}, {'s', color_of(pal, "grey3")}, {'d', color_of(pal, "grey2")}});
}

// Sizes and clears the canvas itself, so its earlier content is lost. 256 is 16 cells of 16
// pixels; the painters called afterwards rely on the clear background.
void paint_map0(Canvas& c, const NamedColors& pal) {
    canvas_init(c, 256, 256, CANVAS_CLEAR);
    paint_map0_decorations(c, pal);
    // One-way platforms 96..127: plank bridge, log, cloud, leafy branch; stone ledge.
    static const PlatformKind row6[4] = {PLAT_PLANK, PLAT_LOG, PLAT_CLOUD, PLAT_BRANCH};
    // Four values per kind, ordered left end, middle, right end, single: k = 2 and part = 1 give
    // value 105, the middle of a cloud.
    for (int k = 0; k < 4; ++k)
        for (int part = 0; part < 4; ++part) paint_platform(c, 96 + k * 4 + part, row6[k], part, pal);
    // The rest of this row, values 116 to 127, stays clear.
    for (int part = 0; part < 4; ++part) paint_platform(c, 112 + part, PLAT_LEDGE, part, pal);
    // Solid ground 128..223.
    paint_material_set(c, 128, MAT_EARTH, pal);
    // The sets start 32 values apart, because each fills two rows of 16.
    paint_material_set(c, 160, MAT_CLIFF, pal);
    paint_material_set(c, 192, MAT_BRICK, pal);
    // Breakable 224..255: crate, red brick, boulder, grassy earth; ice, hay, grey stone, barrel.
    static const BreakKind kinds[8] = {BREAK_CRATE, BREAK_BRICK, BREAK_BOULDER, BREAK_EARTH,
                                       BREAK_ICE,   BREAK_HAY,   BREAK_STONE,   BREAK_BARREL};
    // v is both the offset within the kind and the crack variant: 224 + 3 * 4 + 2 = 238 is the
    // third grassy earth block. The last pass ends at 255.
    for (int k = 0; k < 8; ++k)
        for (int v = 0; v < 4; ++v) paint_breakable(c, 224 + k * 4 + v, kinds[k], v, pal);
}

// Fills the same value ranges as paint_map0 with other materials, so the two functions have to
// keep the same layout if a range is moved.
void paint_map1(Canvas& c, const NamedColors& pal) {
    canvas_init(c, 256, 256, CANVAS_CLEAR);
    paint_map1_decorations(c, pal);
    // The stone ledge takes values 100 to 103 here but 112 to 115 on the other sheet, where this
    // sheet has gold.
    static const PlatformKind row6[4] = {PLAT_PLANK, PLAT_LEDGE, PLAT_GRATE, PLAT_ROCK};
    for (int k = 0; k < 4; ++k)
        for (int part = 0; part < 4; ++part) paint_platform(c, 96 + k * 4 + part, row6[k], part, pal);
    for (int part = 0; part < 4; ++part) paint_platform(c, 112 + part, PLAT_GOLD, part, pal);
    paint_material_set(c, 128, MAT_CASTLE, pal);
    paint_material_set(c, 160, MAT_CAVE, pal);
    paint_material_set(c, 192, MAT_HALL, pal);
    // The order differs from paint_map0: a crate is 228 to 231 here and 224 to 227 there. Crystal
    // and ornate blocks occur only on this sheet, hay and earth only on the other.
    static const BreakKind kinds[8] = {BREAK_STONE,  BREAK_CRATE,  BREAK_CRYSTAL, BREAK_BOULDER,
                                       BREAK_BARREL, BREAK_ORNATE, BREAK_BRICK,   BREAK_ICE};
    for (int k = 0; k < 8; ++k)
        for (int v = 0; v < 4; ++v) paint_breakable(c, 224 + k * 4 + v, kinds[k], v, pal);
}
