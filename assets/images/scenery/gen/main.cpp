// scenery_gen: paints the scenery sheets of KESTAVIM (font, tile sets, backgrounds, title and studio
// logos) and writes each as an XPM for the image converter.
//
//   scenery_gen --palette FILE [--palette FILE ...] --font TERMINUS.ttf --out DIR [SHEET ...]
//
// Writes DIR/<sheet>.xpm for every sheet named (all when none is named). Same bytes on every run.
// Exit status 1 when a palette, the font or an output file fails (with a "FILE:LINE: message").
#include "sheets.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

struct SheetJob {
    const char* name;  // file name without extension, as the game names the image
    int width;         // pixels, checked after painting
    int height;
};

// clang-format off
static const SheetJob SHEET_JOBS[] = {
    {"img_font0", 128, 288},  {"img_map0", 256, 256},  {"img_map1", 256, 256}, {"img_back0", 128, 128},
    {"img_back1", 256, 224},  {"img_title", 320, 128}, {"img_vestril", 128, 42},
};
// clang-format on

static bool paint_sheet(const std::string& name, Canvas& c, const NamedColors& pal, const std::string& font) {
    if (name == "img_font0") return paint_font(c, pal, font);
    if (name == "img_map0")
        paint_map0(c, pal);
    else if (name == "img_map1")
        paint_map1(c, pal);
    else if (name == "img_back0")
        paint_back0(c, pal);
    else if (name == "img_back1")
        paint_back1(c, pal);
    else if (name == "img_title")
        paint_title(c, pal);
    else if (name == "img_vestril")
        paint_vestril(c, pal);
    return true;
}

int main(int argc, char** argv) {
    NamedColors pal;
    std::string font, out;
    std::vector<std::string> wanted;
    for (int i = 1; i < argc; ++i) {
        bool has_value = i + 1 < argc;
        if (!std::strcmp(argv[i], "--palette") && has_value) {
            if (!load_named_colors(argv[++i], pal)) return 1;
        } else if (!std::strcmp(argv[i], "--font") && has_value) {
            font = argv[++i];
        } else if (!std::strcmp(argv[i], "--out") && has_value) {
            out = argv[++i];
        } else if (argv[i][0] == '-') {
            std::fprintf(stderr, "scenery_gen: unknown option %s\n", argv[i]);
            return 2;
        } else {
            wanted.push_back(argv[i]);
        }
    }
    if (out.empty() || font.empty() || pal.by_name.empty()) {
        std::fprintf(stderr, "usage: scenery_gen --palette FILE... --font TTF --out DIR [SHEET...]\n");
        return 2;
    }
    for (const SheetJob& job : SHEET_JOBS) {
        bool take = wanted.empty();
        for (const std::string& w : wanted) take = take || w == job.name;
        if (!take) continue;
        Canvas c;
        if (!paint_sheet(job.name, c, pal, font)) return 1;
        if (c.width != job.width || c.height != job.height) {
            std::fprintf(stderr, "scenery_gen: %s painted %dx%d, expected %dx%d\n", job.name, c.width, c.height,
                         job.width, job.height);
            return 1;
        }
        int colors = count_colors(c);
        if (colors > 256) {
            std::fprintf(stderr, "scenery_gen: %s uses %d colours, more than 256\n", job.name, colors);
            return 1;
        }
        if (!write_xpm(out + "/" + job.name + ".xpm", c, job.name)) return 1;
    }
    return 0;
}
