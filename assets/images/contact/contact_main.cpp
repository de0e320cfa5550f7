// art_contact: contact sheets of the game images, for review. For each sheet it reads the built
// image (data/img_*), draws it enlarged over a checkerboard (keyed sheets) with every region the
// game reads outlined and numbered, and writes a legend under it in the game's own font
// (data/img_font0). The region tables repeat the maps of docs/art.md.
//
//   art_contact DATA_DIR OUT_DIR
//
// Writes OUT_DIR/<sheet>.png. Exit status 1 with "FILE:0: message" when an image does not read or a
// PNG does not write. Same bytes on every run.
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// Turns each entry of the region tables into one annotated picture. main loads the font image
// once, then passes every SheetSpec to draw_sheet, which reads the sheet, sizes a Page, paints the
// title, the enlarged pixels, the numbered outlines and the legend, and hands the Page to
// write_png. All drawing ends in put, which clips at the page edge, so the page size must be final
// before the first pixel. A region's place in its list fixes its number and its colour. The first
// failure ends the run and leaves the PNGs already written.
struct Image {
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;    // w * h * 3
    std::vector<unsigned char> index;  // w * h palette indices
};

// One region of a sheet: its first cell, cell size and number of cells side by side.
struct Region {
    const char* label;  // upper case: the font sheet is drawn from, the legend uses capitals
    // In sheet pixels before enlargement. Frame f starts at x + f * w, so one region covers a
    // single row of cells; a set on two rows takes two entries, as the digits 0-7 and 8-9 do.
    int x, y, w, h, frames;
};

struct SheetSpec {
    const char* name;
    // At least 1: draw_sheet divides page coordinates by it to find the source pixel.
    int scale;   // enlargement of the sheet in the contact sheet
    bool keyed;  // the game loads it with the top-left colour as transparent
    std::vector<Region> regions;
};

// Built on the first call and kept until the program ends, so the returned reference stays valid.
// The order here is the order in which the sheets are written.
static const std::vector<SheetSpec>& sheet_specs() {
    // clang-format off
    static const std::vector<SheetSpec> specs = {
        {"img_neko", 4, true,
         {{"STAND", 0, 0, 24, 24, 1}, {"RISE", 24, 0, 24, 24, 1}, {"SHOT 2-6", 48, 0, 24, 24, 5},
          {"SPARE", 168, 0, 24, 24, 1}, {"RUN 8-15", 0, 24, 24, 24, 8}, {"TUCK", 0, 48, 24, 24, 1},
          {"SPIN 17-22", 24, 48, 24, 24, 6}, {"FALL", 168, 48, 24, 24, 1}}},
        {"img_enemy", 2, true,
         {{"WALKER", 0, 0, 24, 48, 4},        {"EXIT RIDE", 96, 0, 48, 48, 1},
          {"BOBBER", 144, 0, 32, 32, 1},      {"WIDE BOBBER", 176, 0, 32, 32, 1},
          {"TREASURE A", 208, 0, 16, 16, 1},  {"TREASURE B", 224, 0, 16, 16, 1},
          {"TREASURE C", 208, 16, 16, 16, 1}, {"TREASURE D", 224, 16, 16, 16, 1},
          {"SPRING", 0, 48, 32, 24, 6},       {"HIGH SPRING", 0, 72, 32, 24, 6},
          {"LIFT", 0, 96, 64, 16, 1},         {"GOAL", 64, 96, 16, 16, 2},
          {"BLOCK A", 112, 112, 48, 48, 1},   {"BLOCK B", 160, 112, 48, 48, 1},
          {"BONUS BLOCK", 208, 112, 48, 48, 1}, {"SHELLED", 0, 156, 36, 36, 2},
          {"SHELL", 72, 156, 36, 36, 1},      {"HOPPER", 112, 160, 32, 32, 2},
          {"BARE/FEVER", 0, 192, 36, 36, 2},  {"CHASER", 112, 192, 32, 32, 2},
          {"HAZARD", 112, 224, 16, 16, 1},    {"BOSS BULLET", 128, 224, 16, 16, 1},
          {"BOSS", 0, 240, 80, 80, 3},        {"SUMMONER", 0, 320, 80, 80, 3}}},
        {"img_effect", 3, true,
         {{"SMALL SHOT", 0, 0, 16, 16, 8},   {"MEDIUM SHOT", 0, 16, 20, 20, 8},
          {"LARGE SHOT", 0, 36, 24, 32, 8},  {"DEBRIS", 0, 80, 16, 16, 2},
          {"RING SPARK", 32, 80, 16, 16, 3}, {"TWINKLE", 80, 80, 16, 16, 1},
          {"BLOCK DUST", 96, 80, 16, 16, 1}, {"HURT SPARK", 112, 80, 16, 16, 2},
          {"DEFEAT SPARK", 144, 80, 16, 16, 1}, {"BIG SPARK", 160, 80, 16, 16, 1},
          {"HIT SPARK", 176, 80, 16, 16, 2}, {"SMOKE", 208, 80, 16, 16, 2},
          {"DIGITS 0-7 A", 0, 96, 16, 24, 8}, {"DIGITS 8-9 A", 0, 120, 16, 24, 2},
          {"DIGITS 0-7 B", 0, 144, 16, 24, 8}, {"DIGITS 8-9 B", 0, 168, 16, 24, 2},
          {"DUST", 0, 192, 8, 8, 8},         {"POP", 0, 200, 8, 8, 4},
          {"BLAST FLASH", 64, 192, 64, 64, 1}}},
        {"img_heart", 4, true,
         {{"HEART", 0, 0, 16, 16, 1}, {"GAUGE FRAME", 0, 16, 96, 16, 1}, {"FILL POWER 0", 0, 32, 96, 16, 1},
          {"FILL POWER 1", 0, 48, 96, 16, 1}, {"FILL POWER 2", 0, 64, 96, 16, 1}}},
        {"img_font0", 3, true, {{"CODES 32-127", 0, 0, 16, 24, 8}}},
        {"img_map0", 2, true,
         {{"DECORATION 1-95", 0, 0, 256, 96, 1}, {"ONE-WAY 96-127", 0, 96, 256, 32, 1},
          {"GRASS EARTH 128-159", 0, 128, 256, 32, 1}, {"CLIFF 160-191", 0, 160, 256, 32, 1},
          {"BRICK 192-223", 0, 192, 256, 32, 1}, {"BREAKABLE 224-255", 0, 224, 256, 32, 1}}},
        {"img_map1", 2, true,
         {{"DECORATION 1-95", 0, 0, 256, 96, 1}, {"ONE-WAY 96-127", 0, 96, 256, 32, 1},
          {"CASTLE 128-159", 0, 128, 256, 32, 1}, {"CAVE 160-191", 0, 160, 256, 32, 1},
          {"HALL 192-223", 0, 192, 256, 32, 1}, {"BREAKABLE 224-255", 0, 224, 256, 32, 1}}},
        {"img_back0", 4, false,
         {{"KIND 0 TITLE", 0, 0, 64, 64, 1}, {"KIND 10 ENDING", 64, 0, 64, 64, 1},
          {"KIND 2 CASTLE WALL", 0, 64, 64, 64, 1}, {"KIND 5 WALLPAPER", 64, 64, 64, 64, 1}}},
        {"img_back1", 2, true,
         {{"DAY HILLS 1", 16, 0, 48, 96, 1},   {"BIG CLOUD 1 4", 64, 0, 64, 32, 1},
          {"SMALL CLOUD 1 4", 64, 32, 64, 32, 1}, {"NIGHT HILLS 3", 16, 128, 48, 96, 1},
          {"NIGHT CLOUD 3", 64, 128, 64, 32, 1}, {"WISP 3", 64, 160, 64, 32, 1},
          {"COLUMN 7", 128, 0, 64, 64, 1},     {"CAVE 6", 128, 128, 64, 64, 1},
          {"HALL 7", 192, 64, 64, 64, 1}}},
        {"img_title", 2, true, {{"TITLE LOGO", 0, 0, 320, 128, 1}}},
        {"img_vestril", 4, true, {{"STUDIO LOGO", 0, 0, 128, 42, 1}}},
    };
    // clang-format on
    return specs;
}

// The result is false in every case, so a caller can report and leave with one return statement.
static bool fail(const std::string& path, const char* what) {
    std::fprintf(stderr, "%s:0: %s\n", path.c_str(), what);
    return false;
}

// The top byte is shifted as unsigned because 128 or more would not fit in an int at bit 31. Such
// a value comes out negative, and read_image rejects it with its size check.
static int le32(const unsigned char* p) { return (int)(p[0] | p[1] << 8 | p[2] << 16 | (unsigned)p[3] << 24); }

// Reads the paletted image format (docs/image-format.md).
static bool read_image(const std::string& path, Image& img) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return fail(path, "cannot open image");
    // 16 bytes, with the width at 8 and the height at 12, then 256 colours of 3 bytes: 16 + 768 =
    // 784.
    unsigned char head[784];
    bool ok = std::fread(head, 1, sizeof head, f) == sizeof head;
    img.w = ok ? le32(head + 8) : 0;
    img.h = ok ? le32(head + 12) : 0;
    // The limit is tested before any allocation, so a bad header can ask for at most 4096 * 4096 =
    // 16777216 indices.
    ok = ok && img.w > 0 && img.h > 0 && img.w <= 4096 && img.h <= 4096;
    if (ok) {
        img.index.resize((size_t)img.w * img.h);
        ok = std::fread(img.index.data(), 1, img.index.size(), f) == img.index.size();
    }
    // Closed before the result is tested, so the failing paths do not leak the handle.
    std::fclose(f);
    if (!ok) return fail(path, "short or malformed image");
    img.rgb.resize(img.index.size() * 3);
    // No index can leave the header: 255 reads bytes 781 to 783, the last three.
    for (size_t i = 0; i < img.index.size(); ++i)
        for (int k = 0; k < 3; ++k) img.rgb[i * 3 + k] = head[16 + img.index[i] * 3 + k];
    return true;
}

// The contact sheet being drawn: opaque RGB.
struct Page {
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;
};

static void put(Page& p, int x, int y, const unsigned char* c) {
    // Callers rely on this clipping: text longer than the page is cut off instead of running into
    // the next row.
    if (x < 0 || y < 0 || x >= p.w || y >= p.h) return;
    std::memcpy(&p.rgb[((size_t)y * p.w + x) * 3], c, 3);
}

static void box(Page& p, int x, int y, int w, int h, const unsigned char* c) {
    // The outline is one pixel thick and lies inside the rectangle, so neighbouring cells show two
    // lines side by side instead of sharing one.
    for (int i = 0; i < w; ++i) {
        put(p, x + i, y, c);
        put(p, x + i, y + h - 1, c);
    }
    for (int j = 0; j < h; ++j) {
        put(p, x, y + j, c);
        put(p, x + w - 1, y + j, c);
    }
}

// Text in the game's font at 1x, tinted like the game's draw_text (the colour multiplies the texels).
static void text(Page& p, const Image& font, int x, int y, const std::string& s, const unsigned char* tint) {
    // The font's own top-left palette index marks the background of every glyph.
    unsigned char key = font.index[0];
    for (size_t i = 0; i < s.size(); ++i) {
        int n = (unsigned char)s[i] - 32;
        // A skipped character still takes up its 16 pixels, because the position comes from i.
        if (n < 0 || n >= 96) continue;
        // Eight glyphs to a row, starting at code 32. 'A' is 65, so n = 33, u = 16 * 1 = 16 and v
        // = 24 * 4 = 96. All 96 glyphs fill 128 x 288 pixels.
        int u = 16 * (n % 8), v = 24 * (n / 8);
        for (int yy = 0; yy < 24; ++yy)
            for (int xx = 0; xx < 16; ++xx) {
                size_t at = (size_t)(v + yy) * font.w + u + xx;
                if (font.index[at] == key) continue;
                unsigned char c[3];
                // A white texel gives the tint itself; a texel of 128 with a tint of 200 gives
                // 25600 / 255 = 100.
                for (int k = 0; k < 3; ++k) c[k] = (unsigned char)(font.rgb[at * 3 + k] * tint[k] / 255);
                put(p, x + 16 * (int)i + xx, y + yy, c);
            }
    }
}

// Small 3 x 5 digits for the region numbers inside the boxes, drawn doubled.
static const char* const DIGITS[10] = {"111101101101111", "010110010010111", "111001111100111", "111001111001111",
                                       "101101111001001", "111100111001111", "111100111101111", "111001001001001",
                                       "111101111101111", "111101111001111"};

static void number(Page& p, int x, int y, int n, const unsigned char* c) {
    static const unsigned char back[3] = {16, 12, 24};
    std::string s = std::to_string(n);
    // Each digit is 6 pixels wide with a 2 pixel gap, so one digit gives a plate 10 wide and two
    // digits give 18.
    int w = (int)s.size() * 8 + 2;
    // The dark plate goes down first so that the digits stay readable on any artwork.
    for (int j = 0; j < 12; ++j)
        for (int i = 0; i < w; ++i) put(p, x + i, y + j, back);
    for (size_t d = 0; d < s.size(); ++d)
        for (int r = 0; r < 5; ++r)
            for (int k = 0; k < 3; ++k)
                if (DIGITS[s[d] - '0'][r * 3 + k] == '1')
                    for (int q = 0; q < 4; ++q) put(p, x + 2 + 8 * (int)d + 2 * k + q % 2, y + 1 + 2 * r + q / 2, c);
}

static bool write_png(const std::string& path, const Page& p) {
    png_image image;
    // libpng's simplified interface expects the structure zeroed and its version set before use.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = (png_uint_32)p.w;
    image.height = (png_uint_32)p.h;
    image.format = PNG_FORMAT_RGB;
    // The zero after the pixel pointer tells libpng that the rows are packed without padding,
    // which is how Page stores them.
    if (!png_image_write_to_file(&image, path.c_str(), 0, p.rgb.data(), 0, nullptr))
        return fail(path, "cannot write PNG");
    return true;
}

// Region i takes colour i % 6 for its boxes, number and legend line. The seventh region repeats
// the first colour, and then only the number tells them apart.
static const unsigned char BOX_COLORS[6][3] = {{255, 96, 96},  {96, 224, 96},  {96, 160, 255},
                                               {255, 208, 64}, {224, 96, 255}, {64, 224, 224}};

static bool draw_sheet(const SheetSpec& spec, const std::string& data, const std::string& out, const Image& font) {
    Image img;
    if (!read_image(data + "/" + spec.name, img)) return false;
    // A legend line is the 24 pixel glyph height plus a gap of 2.
    const int margin = 8, s = spec.scale, line = 26;
    int sheet_w = img.w * s, sheet_h = img.h * s;
    size_t longest = 0;
    for (const Region& r : spec.regions) {
        char buf[128];
        // Only the length counts here, so 1 stands in for the number: %2d is two characters wide
        // for 1 to 99. The 24 added below leave room for position, size and frame count.
        std::snprintf(buf, sizeof buf, "%2d %s", 1, r.label);
        longest = std::max(longest, std::strlen(buf) + 24);
    }
    Page p;
    // The legend can be wider than the sheet. " 1 STUDIO LOGO" is 14 characters, so (14 + 24) * 16
    // = 608 pixels beats the 128 * 4 = 512 of its sheet.
    p.w = std::max(sheet_w, (int)longest * 16) + 2 * margin;
    // Adds up the parts from top to bottom. For a sheet 42 high at scale 4 with one region: 8 + 24
    // + 8 + 168 + 8 + 26 + 8 = 250.
    p.h = margin + 24 + margin + sheet_h + margin + line * (int)spec.regions.size() + margin;
    p.rgb.assign((size_t)p.w * p.h * 3, 0);
    static const unsigned char bg[3] = {40, 36, 52}, gold[3] = {255, 200, 80};
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) put(p, x, y, bg);
    char title[96];
    std::snprintf(title, sizeof title, "%s %dX%d", spec.name, img.w, img.h);
    std::string upper = title;
    for (char& ch : upper) ch = (char)(ch >= 'a' && ch <= 'z' ? ch - 32 : ch);
    text(p, font, margin, margin, upper, gold);
    // Must agree with the first three terms of p.h, since sheet, boxes and legend are all placed
    // from it.
    int top = margin + 24 + margin;
    // The key is compared by palette index, not by colour, so a second palette entry with the same
    // RGB still draws as opaque.
    unsigned char key = img.index[0];
    for (int y = 0; y < sheet_h; ++y)
        for (int x = 0; x < sheet_w; ++x) {
            // Integer division repeats each source pixel: at scale 4, x from 0 to 3 reads column
            // 0.
            size_t at = (size_t)(y / s) * img.w + x / s;
            if (spec.keyed && img.index[at] == key) {
                // The squares are 8 page pixels wide at every scale, so they do not grow with the
                // artwork.
                unsigned char c = ((x / 8 + y / 8) % 2) ? 96 : 120;
                unsigned char check[3] = {c, c, (unsigned char)(c + 8)};
                put(p, margin + x, top + y, check);
            } else {
                put(p, margin + x, top + y, &img.rgb[at * 3]);
            }
        }
    for (size_t i = 0; i < spec.regions.size(); ++i) {
        const Region& r = spec.regions[i];
        const unsigned char* c = BOX_COLORS[i % 6];
        // "SHOT 2-6" starts at x 48 with cells of 24; at scale 4 its five boxes begin at 8 + 192 =
        // 200 and follow every 96 pixels.
        for (int f = 0; f < r.frames; ++f) box(p, margin + (r.x + f * r.w) * s, top + r.y * s, r.w * s, r.h * s, c);
        // Drawn after the boxes so the plate lies on top, and one pixel in so that the corner of
        // the outline stays visible. Only the first frame is numbered.
        number(p, margin + r.x * s + 1, top + r.y * s + 1, (int)i + 1, c);
        char buf[128];
        // The third region of img_neko reads " 3 SHOT 2-6  48,0 24X24" and then gains " X5".
        std::snprintf(buf, sizeof buf, "%2d %s  %d,%d %dX%d", (int)i + 1, r.label, r.x, r.y, r.w, r.h);
        std::string legend = buf;
        if (r.frames > 1) legend += " X" + std::to_string(r.frames);
        text(p, font, margin, top + sheet_h + margin + line * (int)i, legend, c);
    }
    return write_png(out + "/" + spec.name + ".png", p);
}

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: art_contact DATA_DIR OUT_DIR\n");
        return 2;
    }
    Image font;
    // Needed before any sheet, since every title and legend uses it. The font is also a sheet of
    // its own, which draw_sheet reads again.
    if (!read_image(std::string(argv[1]) + "/img_font0", font)) return 1;
    for (const SheetSpec& spec : sheet_specs())
        if (!draw_sheet(spec, argv[1], argv[2], font)) return 1;
    return 0;
}
