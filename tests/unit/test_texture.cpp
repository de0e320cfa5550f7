// The image format: reading (and refusing broken files) and the expansion
// rules: power-of-two sizes, the colour key by index, padding, clipping at 1024.
#include "platform/texture.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <vector>

#include "image_file.h"
#include "temp_dir.h"

namespace {

// Owns the buffer that expand_indexed_image hands out through the pointer, so a failing ASSERT
// that leaves the test early still releases it. An Expanded that was never filled frees a null
// pointer, which does nothing.
struct Expanded {
    int width = 0, height = 0;
    uint8_t* rgba = nullptr;
    ~Expanded() { free(rgba); }
    // Packs the four bytes as 0xRRGGBBAA, so 200, 10, 20 with alpha 255 reads 0xC80A14FF. There is
    // no range check: x and y must lie inside the expanded size, not just inside the source image.
    uint32_t texel(int x, int y) const {
        const uint8_t* p = rgba + ((size_t)y * width + x) * 4;
        return (uint32_t)p[0] << 24 | p[1] << 16 | p[2] << 8 | p[3];
    }
};

// The image only borrows the vector's storage, so the vector must outlive it, and the pointer must
// be taken again if the vector reallocates. The palette starts all black and the pixels all index
// 0.
IndexedImage make_image(int w, int h, std::vector<uint8_t>* pixels) {
    IndexedImage image;
    memset(&image, 0, sizeof image);
    image.width = w;
    image.height = h;
    pixels->resize((size_t)w * h);
    image.pixels = pixels->data();
    return image;
}

}  // namespace

TEST(Texture, SidesArePowersOfTwoFrom16To1024) {
    const int sides[][2] = {{1, 16},     {16, 16},     {17, 32},     {100, 128},  {512, 512},
                            {513, 1024}, {1024, 1024}, {1025, 1024}, {5000, 1024}};
    for (auto& s : sides) EXPECT_EQ(texture_side(s[0]), s[1]) << s[0];
    std::vector<uint8_t> px;
    // The two sides differ after rounding, 17 going up to 32 while 16 stays, so swapped sides
    // would show.
    IndexedImage image = make_image(17, 16, &px);
    Expanded e;
    ASSERT_EQ(expand_indexed_image(&e.width, &e.height, &e.rgba, &image, 0), 0);
    EXPECT_EQ(e.width, 32);
    EXPECT_EQ(e.height, 16);
}

TEST(Texture, ColourKeyComparesIndicesAndPaddingIsTransparent) {
    std::vector<uint8_t> px;
    IndexedImage image = make_image(3, 2, &px);
    // Entries 4 and 9 share one colour; the top-left pixel has index 4.
    image.palette[4 * 3] = 200, image.palette[4 * 3 + 1] = 10, image.palette[4 * 3 + 2] = 20;
    image.palette[9 * 3] = 200, image.palette[9 * 3 + 1] = 10, image.palette[9 * 3 + 2] = 20;
    image.palette[1 * 3 + 1] = 255;
    px = {4, 1, 9, 1, 9, 4};
    // Assigning a new list may move the vector's storage, so the pointer is set again.
    image.pixels = px.data();
    Expanded keyed;
    ASSERT_EQ(expand_indexed_image(&keyed.width, &keyed.height, &keyed.rgba, &image, COLOR_KEY), 0);
    ASSERT_EQ(keyed.width, 16);
    ASSERT_EQ(keyed.height, 16);
    EXPECT_EQ(keyed.texel(0, 0), 0u);           // the key pixel itself
    EXPECT_EQ(keyed.texel(2, 1), 0u);           // same index far from the corner
    EXPECT_EQ(keyed.texel(2, 0), 0xC80A14FFu);  // same colour, other index: opaque
    EXPECT_EQ(keyed.texel(1, 0), 0x00FF00FFu);
    EXPECT_EQ(keyed.texel(3, 0), 0u);  // right of the image
    EXPECT_EQ(keyed.texel(0, 2), 0u);  // below the image
    EXPECT_EQ(keyed.texel(15, 15), 0u);

    Expanded opaque;  // as TEX_BACK0 is loaded: no key
    ASSERT_EQ(expand_indexed_image(&opaque.width, &opaque.height, &opaque.rgba, &image, 0), 0);
    EXPECT_EQ(opaque.texel(0, 0), 0xC80A14FFu);
    EXPECT_EQ(opaque.texel(2, 1), 0xC80A14FFu);
    // Padding has alpha 0 even without a colour key, so it does not depend on the keying.
    EXPECT_EQ(opaque.texel(3, 0), 0u);
}

TEST(Texture, ImagesBeyond1024KeepTheirTopLeft) {
    std::vector<uint8_t> px;
    IndexedImage image = make_image(1025, 2, &px);
    image.palette[3] = 255;      // entry 1 red
    image.palette[6 + 2] = 255;  // entry 2 blue
    // Column 1023, the last one kept, is red and column 1024, the first one dropped, is blue. Rows
    // in the source are 1025 bytes apart, so row 1 starts at px[1025].
    for (int x = 0; x < 1025; x++) {
        px[x] = x == 1023 ? 1 : x == 1024 ? 2 : 0;
        px[1025 + x] = 0;
    }
    px[1025] = 2;  // row 1, column 0: must come from row 1, not column 1024 of row 0
    Expanded e;
    ASSERT_EQ(expand_indexed_image(&e.width, &e.height, &e.rgba, &image, 0), 0);
    EXPECT_EQ(e.width, 1024);
    EXPECT_EQ(e.texel(1023, 0), 0xFF0000FFu);
    EXPECT_EQ(e.texel(0, 1), 0x0000FFFFu);
}

TEST(Texture, ReadsAWellFormedFile) {
    TempDir dir;
    std::string path = dir.write("img", image_file(2, 2, {0x000000, 0x102030}, {0, 1, 1, 0}));
    IndexedImage image;
    ASSERT_EQ(read_indexed_image(path.c_str(), &image), 0);
    EXPECT_EQ(image.width, 2);
    EXPECT_EQ(image.height, 2);
    // Entry 1 starts at byte 3 with red first: 0x102030 is stored as 0x10, 0x20, 0x30.
    EXPECT_EQ(image.palette[3], 0x10);
    EXPECT_EQ(image.palette[5], 0x30);
    EXPECT_EQ(image.pixels[1], 1);
    EXPECT_EQ(image.pixels[3], 0);
    free_indexed_image(&image);
    EXPECT_EQ(image.pixels, nullptr);
}

TEST(Texture, BrokenFilesAreRefused) {
    TempDir dir;
    std::string good = image_file(4, 4, {0xffffff}, std::vector<uint8_t>(16, 0));
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The size cases aim at the arithmetic. -4 times -4 is 16, exactly the pixel bytes supplied,
    // so checking the product alone would let it through. In 32 bits 65536 times 65536 wraps to 0,
    // and 0x7fffffff squared wraps to 1, so both would seem to fit.
    const Case cases[] = {
        {"empty file", ""},
        {"header only", good.substr(0, 16)},
        {"palette cut short", good.substr(0, 500)},
        {"one pixel short", good.substr(0, good.size() - 1)},
        {"zero width", image_file(0, 4, {}, std::vector<uint8_t>(16, 0))},
        {"negative height", image_file(4, -4, {}, std::vector<uint8_t>(16, 0))},
        {"both negative", image_file(-4, -4, {}, std::vector<uint8_t>(16, 0))},
        {"absurd size", image_file(0x7fffffff, 0x7fffffff, {}, std::vector<uint8_t>(16, 0))},
        {"size beyond the file", image_file(65536, 65536, {}, std::vector<uint8_t>(1000, 0))},
    };
    for (const Case& c : cases) {
        // Left uninitialised, so the null check below shows that the reader itself sets pixels
        // when it fails.
        IndexedImage image;
        std::string path = dir.write("bad", c.bytes);
        EXPECT_EQ(read_indexed_image(path.c_str(), &image), 1) << c.what;
        EXPECT_EQ(image.pixels, nullptr) << c.what;
    }
    IndexedImage image;
    EXPECT_EQ(read_indexed_image(dir.file("missing").c_str(), &image), 1);
    // Extra bytes after the pixels are ignored.
    EXPECT_EQ(read_indexed_image(dir.write("long", good + "xyz").c_str(), &image), 0);
    free_indexed_image(&image);
}
