// Fuzz target: the image converter's source readers. An input with the PNG
// signature is a PNG picture; otherwise text before a first NUL byte is a
// palette file and the rest an XPM picture (without a NUL, the whole input is
// an XPM against the sprites' own palette). A picture that reads is numbered
// and encoded as the game's image file and as a BMP.
#include "fuzz_common.h"

#include "image_convert.h"

#include <string.h>
#include <string>

#ifndef KV_SPRITE_PALETTE
#define KV_SPRITE_PALETTE ""
#endif

static PaletteFile sprite_palette;

static void convert(const SourcePicture& picture) {
    fuzz_check(
        picture.width > 0 && picture.height > 0 && picture.pixels.size() == (size_t)picture.width * picture.height,
        "picture size and pixels disagree");
    IndexedImageFile image;
    number_colors(picture, image);
    std::vector<uint8_t> bytes = encode_indexed_image(image);
    fuzz_check(bytes.size() == 784 + (size_t)picture.width * picture.height, "image file of the wrong length");
    encode_bmp24(image);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static int ready = 0;
    if (!ready) {
        std::string error;
        read_palette_file(KV_SPRITE_PALETTE, sprite_palette, error);
        ready = 1;
    }
    fuzz_enter_scratch();
    std::string error;
    SourcePicture picture;
    static const uint8_t png_signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (size >= 8 && memcmp(data, png_signature, 8) == 0) {
        fuzz_write_file("picture.png", data, size);
        if (read_png_picture("picture.png", sprite_palette, picture, error))
            convert(picture);
        else
            fuzz_check(!error.empty(), "PNG refused without a message");
        return 0;
    }
    const uint8_t* nul = (const uint8_t*)memchr(data, 0, size);
    PaletteFile own;
    const PaletteFile* palette = &sprite_palette;
    const uint8_t* xpm = data;
    if (nul) {
        fuzz_write_file("palette.txt", data, (size_t)(nul - data));
        if (!read_palette_file("palette.txt", own, error)) {
            fuzz_check(!error.empty(), "palette refused without a message");
            return 0;
        }
        palette = &own;
        xpm = nul + 1;
    }
    std::string text((const char*)xpm, size - (size_t)(xpm - data));
    if (parse_xpm_text(text, "picture.xpm", *palette, picture, error))
        convert(picture);
    else
        fuzz_check(!error.empty(), "XPM refused without a message");
    return 0;
}
