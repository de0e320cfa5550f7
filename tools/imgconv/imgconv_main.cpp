// imgconv: converts one XPM or PNG picture into the game's paletted image file, and optionally
// writes an enlarged PNG preview and a 24-bit BMP of it (the window icon is made this way).
//
//   imgconv [--palette FILE] [-o IMAGE] [--preview PNG] [--scale N] [--grid WxH] [--no-key]
//           [--bmp BMP] [--expect WxH] SOURCE
//
// Bad source files are reported as "FILE:LINE: message" with exit status 1; bad arguments with
// exit status 2.
#include "image_convert.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

static void usage() {
    std::fprintf(stderr,
                 "usage: imgconv [--palette FILE] [-o IMAGE] [--preview PNG] [--scale N] [--grid WxH]\n"
                 "               [--no-key] [--bmp BMP] [--expect WxH] SOURCE.xpm|SOURCE.png\n");
}

// Accepts only a complete WxH: the extra %c catches trailing text, so "8x16" converts two items
// and passes, "8x16z" converts three and "8x" one, and both fail. Zero is allowed. On failure w
// and h may already be changed, so the caller must not go on to use them.
static bool parse_size(const char* text, int& w, int& h) {
    char tail = 0;
    return std::sscanf(text, "%dx%d%c", &w, &h, &tail) == 2 && w >= 0 && h >= 0;
}

// The length test comes first because the unsigned subtraction would wrap for a string shorter
// than the suffix. Case matters: "A.PNG" does not end with ".png".
static bool ends_with(const std::string& s, const char* suffix) {
    size_t n = std::strlen(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

int main(int argc, char** argv) {
    std::string palette_path, output, preview, bmp, source;
    PreviewOptions options;
    // -1 means no size was asked for; parse_size refuses negatives, so --expect cannot produce it.
    int expect_w = -1, expect_h = -1;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        // An option that needs a value but comes last matches no branch below and ends in usage
        // with status 2.
        bool has_value = i + 1 < argc;
        if (a == "--palette" && has_value) {
            palette_path = argv[++i];
        } else if (a == "-o" && has_value) {
            output = argv[++i];
        } else if (a == "--preview" && has_value) {
            preview = argv[++i];
        } else if (a == "--bmp" && has_value) {
            bmp = argv[++i];
        } else if (a == "--scale" && has_value) {
            // atoi gives 0 for text that does not start with a number, which the range check then
            // refuses.
            options.scale = std::atoi(argv[++i]);
            if (options.scale < 1 || options.scale > 16) {
                std::fprintf(stderr, "imgconv: --scale must be 1 to 16\n");
                return 2;
            }
        } else if (a == "--grid" && has_value) {
            if (!parse_size(argv[++i], options.grid_w, options.grid_h)) {
                std::fprintf(stderr, "imgconv: --grid wants WxH\n");
                return 2;
            }
        } else if (a == "--expect" && has_value) {
            if (!parse_size(argv[++i], expect_w, expect_h)) {
                std::fprintf(stderr, "imgconv: --expect wants WxH\n");
                return 2;
            }
        } else if (a == "--no-key") {
            options.color_key = false;
        } else if (!a.empty() && a[0] != '-' && source.empty()) {
            // Only one source is taken; a second plain argument falls through to usage.
            source = a;
        } else {
            usage();
            return 2;
        }
    }
    if (source.empty() || (output.empty() && preview.empty() && bmp.empty())) {
        usage();
        return 2;
    }

    std::string error;
    PaletteFile palette;
    // Without --palette the record keeps its defaults: no named colours, and 0xff00ff for
    // transparent.
    if (!palette_path.empty() && !read_palette_file(palette_path, palette, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    SourcePicture picture;
    // The name alone picks the reader; whatever does not end in ".png" is parsed as XPM.
    bool ok = ends_with(source, ".png") ? read_png_picture(source, palette, picture, error)
                                        : read_xpm_picture(source, palette, picture, error);
    if (!ok) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    // Testing the width is enough, as --expect sets both. This runs before any output is written,
    // so a mismatch leaves existing files untouched.
    if (expect_w >= 0 && (picture.width != expect_w || picture.height != expect_h)) {
        std::fprintf(stderr, "%s:1: picture is %d x %d, expected %d x %d\n", source.c_str(), picture.width,
                     picture.height, expect_w, expect_h);
        return 1;
    }
    IndexedImageFile image;
    // Numbered once, so the image, preview and BMP all show the same indices and palette.
    number_colors(picture, image);
    // Only a warning: with 258 colours, the last three met share index 255 and the conversion
    // still succeeds.
    if (image.colors_found > 256)
        std::fprintf(stderr, "%s:1: warning: %d colours; those past the 256th share index 255\n", source.c_str(),
                     image.colors_found);
    // Outputs are written in turn, and a failure stops the run but keeps those already written.
    if (!output.empty() && !write_indexed_image(output, image, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    if (!preview.empty() && !write_preview_png(preview, image, options, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    if (!bmp.empty() && !write_bmp24(bmp, image, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    return 0;
}
