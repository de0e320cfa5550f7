// Fuzz target, fast: the paletted image reader alone (header, palette,
// indices), without making textures (fuzz_image also expands them). A read
// that succeeds holds width x height indices taken from the file; one that
// fails holds no pixels.
#include "fuzz_common.h"

#include "platform/texture.h"

#include <string.h>

enum { IMAGE_HEADER = 16 + 768 };  // bytes before the indices

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_enter_scratch();
    IndexedImage image;
    if (fuzz_read_image(data, size, &image) != 0) return 0;
    const size_t count = (size_t)image.width * (size_t)image.height;
    fuzz_check(memcmp(image.palette, data + 16, sizeof image.palette) == 0, "palette differs from the file");
    fuzz_check(memcmp(image.pixels, data + IMAGE_HEADER, count) == 0, "indices differ from the file");
    free_indexed_image(&image);
    return 0;
}
