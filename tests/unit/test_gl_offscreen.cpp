// The off-screen read-back's row order and the PNG writer, checked by
// reading the PNG back with libpng.
#include "platform/gl_offscreen.h"

#include <gtest/gtest.h>

#include <png.h>
#include <string.h>
#include <vector>

#include "offscreen_rig.h"
#include "platform/draw.h"

// Draws a red top row and a blue bottom-left pixel, so that a flipped or channel-swapped read-back
// fails, then sends the same picture through the PNG writer and a libpng decode.
TEST(Offscreen, ReadBackIsTopRowFirstAndPngKeepsEveryByte) {
    ASSERT_TRUE(offscreen_ready());
    set_texturing(0);
    clear_screen();
    set_color(255, 0, 0, 255);
    fill_rect(0, 0, 320, 1);  // the top screen row
    set_color(0, 0, 255, 255);
    fill_rect(0, 239, 1, 1);  // the bottom-left pixel
    Picture p = read_picture();
    EXPECT_EQ(p.at(0, 0), 0xFF0000u);
    EXPECT_EQ(p.at(319, 0), 0xFF0000u);
    EXPECT_EQ(p.at(0, 1), 0u);
    EXPECT_EQ(p.at(0, 239), 0x0000FFu);

    TempDir dir;
    std::string path = dir.file("frame.png");
    ASSERT_EQ(write_png_rgba(path.c_str(), p.rgba.data(), OFFSCREEN_WIDTH, OFFSCREEN_HEIGHT), 0);
    png_image image;
    memset(&image, 0, sizeof image);
    // libpng refuses the read unless the version is set and the rest is zeroed first.
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
    EXPECT_EQ(image.width, 320u);
    EXPECT_EQ(image.height, 240u);
    // The format must be chosen before the buffer is sized: RGBA gives 320 * 240 * 4 = 307200
    // bytes.
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> back(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, back.data(), 0, nullptr));
    EXPECT_EQ(back, p.rgba);

    // The directory "no" was never created, so the file cannot be opened.
    EXPECT_EQ(write_png_rgba(dir.file("no/dir.png").c_str(), p.rgba.data(), 320, 240), -1);
}
