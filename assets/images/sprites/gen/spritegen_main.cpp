// spritegen: paints the character sheets (cat, actors, effects, HUD) and the window icon as XPM
// files from code, with the colours of the master palette. Same output on every run.
//
//   spritegen PALETTE OUTDIR     writes OUTDIR/neko.xpm enemy.xpm effect.xpm heart.xpm icon.xpm
#include "sheets.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: spritegen PALETTE OUTDIR\n");
        return 2;
    }
    load_colors(argv[1]);
    std::string dir = argv[2];
    struct Job {
        const char* name;
        void (*paint)(Canvas&);
        // clang-format off
    } jobs[] = {
        {"neko", paint_neko_sheet},   {"enemy", paint_enemy_sheet}, {"effect", paint_effect_sheet},
        {"heart", paint_heart_sheet}, {"icon", paint_icon},
    };
    // clang-format on
    for (const Job& j : jobs) {
        Canvas c;
        j.paint(c);
        write_xpm(c, dir + "/" + j.name + ".xpm", j.name);
    }
    return 0;
}
