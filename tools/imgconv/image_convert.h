// image_convert: the picture side of the image converter. It owns the records of a source picture
// (true-colour pixels read from an XPM or a PNG), of a shared palette file, and of the game's
// paletted IndexedImage file, plus the operations that read, number and write them.
//
// Numbering rule of the game's image files: colours get indices in the order in which they are first
// met (rows from the top, each row from the left); palette entries after the last colour are black;
// a colour first met when all 256 entries are taken overwrites entry 255 and takes index 255.
// Reserved header fields are zero. All integers in the file are little-endian.
//
// Every reader reports a bad source as "FILE:LINE: message" in `error` and returns false. Lines count
// from 1; 0 means the problem is with the file as a whole (cannot open, not a PNG).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// One colour as 0xRRGGBB.
typedef uint32_t RgbColor;

// The colour that XPM `None` and transparent PNG pixels become unless the palette names `transparent`.
static const RgbColor DEFAULT_TRANSPARENT_RGB = 0xff00ff;

// A shared palette file: colour names to RGB. Lives while one conversion runs.
struct PaletteFile {
    std::map<std::string, RgbColor> colors;  // name -> colour, names as written (case-sensitive)
    bool has_transparent = false;            // the file names `transparent`
    RgbColor transparent = DEFAULT_TRANSPARENT_RGB;
};

// A true-colour source picture, rows from the top, each from the left.
struct SourcePicture {
    int width = 0;
    int height = 0;
    std::vector<RgbColor> pixels;  // width * height entries
};

// The game's paletted image, as written to the file: 16-byte header, 768-byte palette, index bytes.
struct IndexedImageFile {
    int32_t reserved0 = 0;         // not read by the game; always written as zero
    int32_t reserved1 = 0;         // not read by the game; always written as zero
    int32_t width = 0;             // pixels
    int32_t height = 0;            // pixels
    uint8_t palette[768] = {};     // 256 entries of red, green, blue
    std::vector<uint8_t> indices;  // width * height palette indices
    int colors_found = 0;          // distinct colours met, overflowing ones included (not in the file)
};

// Offsets of the file layout, in bytes.
static const int INDEXED_HEADER_BYTES = 16;
static const int INDEXED_PALETTE_BYTES = 768;

// Preview options: an enlarged true-colour PNG for reviewers.
struct PreviewOptions {
    int scale = 1;          // each image pixel becomes scale x scale preview pixels (1..16)
    int grid_w = 0;         // cell width in image pixels for grid lines; 0 = no grid
    int grid_h = 0;         // cell height in image pixels; 0 = no grid
    bool color_key = true;  // show pixels with the top-left pixel's index as a checkerboard
};

// Parses a palette file: "name #RRGGBB" per line; lines starting with '#' and text after the value are comments.
bool read_palette_file(const std::string& path, PaletteFile& out, std::string& error);

// Parses an XPM (version 3) picture; colour names and symbolic keys are looked up in `palette` first.
bool read_xpm_picture(const std::string& path, const PaletteFile& palette, SourcePicture& out, std::string& error);

// Same, from text already in memory; `path` is only used in messages.
bool parse_xpm_text(const std::string& text, const std::string& path, const PaletteFile& palette, SourcePicture& out,
                    std::string& error);

// Reads an 8-bit paletted, grey, RGB or RGBA PNG; pixels with alpha below 128 become the transparent colour.
bool read_png_picture(const std::string& path, const PaletteFile& palette, SourcePicture& out, std::string& error);

// Numbers the picture's colours by the game's rule (see the top of this file).
void number_colors(const SourcePicture& picture, IndexedImageFile& out);

// The file's bytes: header, palette, indices.
std::vector<uint8_t> encode_indexed_image(const IndexedImageFile& image);

// Writes the bytes of encode_indexed_image; false (with a message) when the file cannot be written.
bool write_indexed_image(const std::string& path, const IndexedImageFile& image, std::string& error);

// Writes an enlarged RGB PNG of the paletted image.
bool write_preview_png(const std::string& path, const IndexedImageFile& image, const PreviewOptions& options,
                       std::string& error);

// The bytes of a 24-bit uncompressed BMP of the paletted image (bottom-up rows padded to 4 bytes).
std::vector<uint8_t> encode_bmp24(const IndexedImageFile& image);

// Writes the bytes of encode_bmp24.
bool write_bmp24(const std::string& path, const IndexedImageFile& image, std::string& error);
