// stageview: draws a whole stage into one PNG for review: the background
// (its colour, or its 64 x 64 picture tiled), every tile from the stage's tile
// sheet, every entry as its sprite with a marker on its exact spot and a label,
// the swing of lifts and bobbers, and the boss arena's centre where the goal
// item comes out. Everything is drawn in software from the game's own image
// files, so no GL is needed.
//
//   stageview STAGE DATA_DIR OUT.png     a compiled stage file
//   stageview --sheet IMAGE OUT.png      one image file as a plain PNG (the
//                                        tile sheets for Tiled's tilesets)
#include "tmx_stage.h"

#include "data/stage_file.h"
#include "platform/gl_offscreen.h"
#include "platform/texture.h"
#include "stage/actors/kinds.h"
#include "stage/actors/objects.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

struct Sheet {
    int w = 0, h = 0;           // image size in pixels
    std::vector<uint8_t> rgba;  // w * h * 4, colour-keyed pixels have alpha 0
};

static bool load_sheet(const std::string& path, Sheet& s, int flags) {
    IndexedImage img;
    std::memset(&img, 0, sizeof img);
    if (read_indexed_image(path.c_str(), &img) != 0) return false;
    int tw = 0, th = 0;
    uint8_t* buf = nullptr;
    if (expand_indexed_image(&tw, &th, &buf, &img, flags) != 0) {
        free_indexed_image(&img);
        return false;
    }
    s.w = img.width < tw ? img.width : tw;
    s.h = img.height < th ? img.height : th;
    s.rgba.assign((size_t)s.w * s.h * 4, 0);
    for (int y = 0; y < s.h; y++) std::memcpy(&s.rgba[(size_t)y * s.w * 4], buf + (size_t)y * tw * 4, (size_t)s.w * 4);
    std::free(buf);
    free_indexed_image(&img);
    return true;
}

struct Canvas {
    int w, h;
    std::vector<uint8_t> px;
};

static void blend(Canvas& c, int x, int y, int r, int g, int b, int a) {
    if (x < 0 || y < 0 || x >= c.w || y >= c.h || a <= 0) return;
    uint8_t* p = &c.px[((size_t)y * c.w + x) * 4];
    p[0] = (uint8_t)((r * a + p[0] * (255 - a)) / 255);
    p[1] = (uint8_t)((g * a + p[1] * (255 - a)) / 255);
    p[2] = (uint8_t)((b * a + p[2] * (255 - a)) / 255);
    p[3] = 255;
}

// Copies a w x h cell of a sheet with its top-left at (dx, dy); mirrored when flip.
static void blit(Canvas& c, const Sheet& s, int sx, int sy, int w, int h, int dx, int dy, bool flip = false,
                 int alpha = 255) {
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const int u = sx + (flip ? w - 1 - x : x), v = sy + y;
            if (u < 0 || v < 0 || u >= s.w || v >= s.h) continue;
            const uint8_t* p = &s.rgba[((size_t)v * s.w + u) * 4];
            blend(c, dx + x, dy + y, p[0], p[1], p[2], p[3] * alpha / 255);
        }
}

// A 3 x 5 pixel font for labels: lower-case letters, digits and the underscore.
static const char* glyph(char ch) {
    static const char* letters[26] = {"010101111101101", "110101110101110", "011100100100011", "110101101101110",
                                      "111100110100111", "111100110100100", "011100101101011", "101101111101101",
                                      "111010010010111", "001001001101010", "101101110101101", "100100100100111",
                                      "101111111101101", "110101101101101", "010101101101010", "110101110100100",
                                      "010101101111011", "110101110101101", "011100010001110", "111010010010010",
                                      "101101101101111", "101101101101010", "101101111111101", "101101010101101",
                                      "101101010010010", "111001010100111"};
    static const char* digits[10] = {"111101101101111", "010110010010111", "110001010100111", "110001010001110",
                                     "101101111001001", "111100110001110", "011100111101111", "111001010010010",
                                     "111101111101111", "111101111001110"};
    if (ch >= 'a' && ch <= 'z') return letters[ch - 'a'];
    if (ch >= 'A' && ch <= 'Z') return letters[ch - 'A'];
    if (ch >= '0' && ch <= '9') return digits[ch - '0'];
    if (ch == '_') return "000000000000111";
    if (ch == '-') return "000000111000000";
    return "000000000000000";
}

// A label in the 3 x 5 font on a dark plate, 4 pixels per character.
static void label(Canvas& c, int x, int y, const std::string& text, int r, int g, int b) {
    const int w = (int)text.size() * 4 + 1;
    for (int yy = -1; yy < 6; yy++)
        for (int xx = -1; xx < w; xx++) blend(c, x + xx, y + yy, 0, 0, 0, 160);
    for (size_t i = 0; i < text.size(); i++) {
        const char* g5 = glyph(text[i]);
        for (int k = 0; k < 15; k++)
            if (g5[k] == '1') blend(c, x + (int)i * 4 + k % 3, y + k / 3, r, g, b, 255);
    }
}

static void cross(Canvas& c, int x, int y, int r, int g, int b) {
    for (int d = -3; d <= 3; d++) {
        blend(c, x + d, y, r, g, b, 255);
        blend(c, x, y + d, r, g, b, 255);
    }
}

static void vline(Canvas& c, int x, int y0, int y1, int r, int g, int b) {
    for (int y = y0; y <= y1; y++)
        if ((y & 3) != 3) blend(c, x, y, r, g, b, 200);
}

// Colour of a background kind for the map's backdrop; picture kinds tile their 64 x 64 source.
struct BackLook {
    int kind, r, g, b;
    int image;  // 0 none, 1 img_back0, 2 img_back1
    int sx, sy;
};
// clang-format off
static const BackLook backs[] = {
    {0, 0, 0, 0, 1, 0, 0},       {1, 175, 223, 255, 0, 0, 0}, {2, 0, 0, 0, 1, 0, 64},
    {3, 0, 31, 63, 0, 0, 0},     {4, 255, 191, 223, 0, 0, 0}, {5, 0, 0, 0, 1, 64, 64},
    {6, 0, 0, 0, 2, 128, 128},   {7, 0, 0, 0, 2, 192, 64},    {10, 0, 0, 0, 1, 64, 0},
};
// clang-format on

static int write_canvas(const Canvas& c, const char* out) {
    if (write_png_rgba(out, c.px.data(), c.w, c.h) != 0) {
        std::fprintf(stderr, "%s: cannot be written\n", out);
        return 1;
    }
    return 0;
}

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--sheet") == 0) {
        Sheet s;
        if (!load_sheet(argv[2], s, COLOR_KEY)) {
            std::fprintf(stderr, "%s: not a readable image file\n", argv[2]);
            return 1;
        }
        Canvas c{s.w, s.h, s.rgba};
        return write_canvas(c, argv[3]);
    }
    if (argc != 4) {
        std::fprintf(stderr, "usage: stageview STAGE DATA_DIR OUT.png | stageview --sheet IMAGE OUT.png\n");
        return 2;
    }
    static StageData st;
    if (load_stage(&st, argv[1], 0) != 0 || st.width <= 0 || st.height <= 0) {
        std::fprintf(stderr, "%s: not a readable stage file\n", argv[1]);
        return 1;
    }
    sanitize_stage(&st);
    const std::string data = argv[2];
    Sheet tiles, enemy, neko, back0, back1;
    const std::string tiles_path = data + (st.theme / 20 == 0 ? "/img_map0" : "/img_map1");
    if (!load_sheet(tiles_path, tiles, COLOR_KEY)) {
        std::fprintf(stderr, "%s: not a readable image file\n", tiles_path.c_str());
        return 1;
    }
    load_sheet(data + "/img_enemy", enemy, COLOR_KEY);
    load_sheet(data + "/img_neko", neko, COLOR_KEY);
    load_sheet(data + "/img_back0", back0, 0);
    load_sheet(data + "/img_back1", back1, COLOR_KEY);

    // 64 pixels of sky above the map: the view may rise above it.
    const int top = 64;
    Canvas c{st.width * 16, st.height * 16 + top, {}};
    c.px.assign((size_t)c.w * c.h * 4, 0);
    const int bk = st.theme % 20;
    const BackLook* bl = nullptr;
    for (const BackLook& b : backs)
        if (b.kind == bk) bl = &b;
    for (int y = 0; y < c.h; y++)
        for (int x = 0; x < c.w; x++) blend(c, x, y, bl ? bl->r : 40, bl ? bl->g : 40, bl ? bl->b : 48, 255);
    if (bl && bl->image) {
        const Sheet& s = bl->image == 1 ? back0 : back1;
        for (int y = 0; y < c.h; y += 64)
            for (int x = 0; x < c.w; x += 64) blit(c, s, bl->sx, bl->sy, 64, 64, x, y, false, 160);
    }
    for (int r = 0; r < st.height; r++)
        for (int col = 0; col < st.width; col++) {
            const int t = st.tiles[r * st.width + col];
            if (t) blit(c, tiles, 16 * (t % 16), 16 * (t / 16), 16, 16, 16 * col, top + 16 * r);
        }
    // Map top edge.
    for (int x = 0; x < c.w; x += 2) blend(c, x, top - 1, 255, 255, 255, 120);

    bool boss = false;
    for (int i = 0; i < st.entry_count; i++) {
        const StageEntry& e = st.entries[i];
        const int x = e.x, y = e.y + top;
        if (e.type == PLAYER_START) {
            blit(c, neko, 0, 0, 24, 24, x - 12, y - 14, true);
            cross(c, x, y, 255, 255, 0);
            // The cat hops in from 64 pixels to the left.
            for (int d = 0; d < 64; d += 4) blend(c, x - d, y, 255, 255, 0, 200);
            label(c, x - 12, y - 24, "start", 255, 255, 0);
            continue;
        }
        // The look and box of the kind's row in the game's kind table; the
        // walking kinds stand on their spot, the others hang at it.
        const KindRow* row = find_kind(e.type);
        const char* name = entry_name_of(e.type);
        if (e.type == EK_BOSS || e.type == EK_BOSS_SUMMONER) boss = true;
        if (row) {
            const KindLook& lk = row->look;
            const bool stands = row->motion.walk.gravity != 0.0;
            // Standing kinds put their bottom edge 8 pixels below the spot.
            const double cy = stands ? e.y + 8 - row->box_h / 2.0 : e.y;
            blit(c, enemy, lk.src_x, lk.src_y, lk.src_w, lk.src_h, x - lk.src_w / 2, (int)(cy + top) - lk.src_h / 2);
        }
        // The swing of a lift or a bobber around its placed height.
        int swing = 0;
        if (e.type == EK_LIFT) swing = (int)LIFT_SWING;
        if (row && row->motion.swing.amplitude != 0.0) swing = (int)row->motion.swing.amplitude;
        if (swing) vline(c, x, y - swing, y + swing, 120, 255, 120);
        const bool treasure = e.type >= EK_TREASURE_A && e.type <= EK_TREASURE_D;
        const int lr = treasure ? 255 : 255, lg = treasure ? 215 : 128, lb = treasure ? 0 : 128;
        cross(c, x, y, lr, lg, lb);
        label(c, x - 8, y + 10, name ? name : std::to_string(e.type), lr, lg, lb);
    }
    if (boss) {
        const int gx = st.width * 16 / 2, gy = st.height * 16 / 2 + top;
        cross(c, gx, gy, 0, 255, 255);
        label(c, gx - 20, gy - 12, "goal_from_boss", 0, 255, 255);
    }
    return write_canvas(c, argv[3]);
}
