// Fuzz target: the paletted image file (header, palette, indices) through
// read_indexed_image and expand_indexed_image, with and without the colour key.
#include "fuzz_common.h"

#include "platform/texture.h"

#include <stdlib.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_enter_scratch();
    IndexedImage image;
    if (fuzz_read_image(data, size, &image) != 0) return 0;
    for (int flags = 0; flags <= COLOR_KEY; flags++) {
        int tw = 0, th = 0;
        uint8_t* rgba = nullptr;
        if (expand_indexed_image(&tw, &th, &rgba, &image, flags) == 0) {
            fuzz_check(tw >= 16 && tw <= MAX_TEXTURE_SIDE && th >= 16 && th <= MAX_TEXTURE_SIDE,
                       "texture side out of range");
            // Touch the last texel so a short buffer shows.
            volatile uint8_t last = rgba[(size_t)tw * th * 4 - 1];
            (void)last;
            free(rgba);
        }
    }
    free_indexed_image(&image);
    return 0;
}
