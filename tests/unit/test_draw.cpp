// The drawing primitives rendered off-screen through EGL with the game's own
// GL state and read back: corner order and culling, flips, the rotated quad's
// truncation, text cells, and the colour's low-8-bit rule.
#include "platform/draw.h"

#include <gtest/gtest.h>

#include "offscreen_rig.h"

namespace {

const int QUADRANTS_SLOT = 200;
const uint32_t RED = 0xFF0000, GREEN = 0x00FF00, BLUE = 0x0000FF, WHITE = 0xFFFFFF;

struct Drawing : ::testing::Test {
    static void SetUpTestSuite()
    {
        if (!offscreen_ready())
            return;
        init_trig_tables();
        // 16 x 16: top-left red, top-right green, bottom-left blue, bottom-right white.
        std::vector<uint8_t> px(256);
        for (int y = 0; y < 16; y++)
            for (int x = 0; x < 16; x++)
                px[y * 16 + x] = (uint8_t)(1 + (x >= 8) + 2 * (y >= 8));
        load_test_texture(QUADRANTS_SLOT, 16, 16, {0, RED, GREEN, BLUE, WHITE}, px, 0);
    }
    void SetUp() override
    {
        ASSERT_TRUE(offscreen_ready()) << "no EGL surfaceless context";
        set_texturing(0);
        clear_screen();
        set_color(255, 255, 255, 255);
    }
};

}  // namespace

TEST_F(Drawing, FillRectCoversItsRectangleAndWindingDecidesCulling)
{
    fill_rect(10, 20, 30, 40);
    Picture p = read_picture();
    EXPECT_EQ(p.box(), (std::vector<int>{10, 20, 30, 40}));
    EXPECT_EQ(p.at(10, 20), WHITE);
    EXPECT_EQ(p.at(39, 59), WHITE);

    // One negative side turns the corners counter-clockwise: culled.
    clear_screen();
    fill_rect(100, 100, -20, 10);
    fill_rect(100, 100, 20, -10);
    EXPECT_EQ(read_picture().box(), (std::vector<int>{0, 0, 0, 0}));
    // Both negative: clockwise again, drawn up and to the left.
    fill_rect(100, 100, -20, -10);
    EXPECT_EQ(read_picture().box(), (std::vector<int>{80, 90, 20, 10}));
}

TEST_F(Drawing, SpriteFlipsMirrorTheTextureNotTheRectangle)
{
    struct Case {
        int flags;
        uint32_t top_left, top_right, bottom_left;
    };
    const Case cases[] = {
        {0, RED, GREEN, BLUE},
        {FLIP_H, GREEN, RED, WHITE},
        {FLIP_V, BLUE, WHITE, RED},
        {FLIP_H | FLIP_V, WHITE, BLUE, GREEN},  // half a turn
    };
    set_texturing(1);
    bind_texture(QUADRANTS_SLOT);
    for (const Case& c : cases) {
        clear_screen();
        draw_sprite(50, 60, 16, 16, 0, 0, 16, 16, c.flags);
        Picture p = read_picture();
        EXPECT_EQ(p.box(), (std::vector<int>{50, 60, 16, 16})) << c.flags;
        EXPECT_EQ(p.at(53, 63), c.top_left) << c.flags;
        EXPECT_EQ(p.at(61, 63), c.top_right) << c.flags;
        EXPECT_EQ(p.at(53, 71), c.bottom_left) << c.flags;
    }
    // draw_quad stretches its source: the red quarter covers 16 x 16 at 2x.
    clear_screen();
    draw_quad(0, 0, 32, 32, 0, 0, 16, 16);
    Picture p = read_picture();
    EXPECT_EQ(p.at(15, 15), RED);
    EXPECT_EQ(p.at(16, 15), GREEN);
    EXPECT_EQ(p.at(15, 16), BLUE);
    // A source rectangle inside the texture: only the white quarter.
    clear_screen();
    draw_quad(0, 0, 8, 8, 8, 8, 8, 8);
    p = read_picture();
    EXPECT_EQ(p.box(), (std::vector<int>{0, 0, 8, 8}));
    EXPECT_EQ(p.at(0, 0), WHITE);
    EXPECT_EQ(p.at(7, 7), WHITE);
}

TEST_F(Drawing, RotatedSpriteTurnsClockwiseWithTruncatedCorners)
{
    struct Case {
        int angle;
        std::vector<int> box;
        int red_x, red_y;  // a pixel inside the turned top-left (red) quarter
    };
    const Case cases[] = {
        {0, {100, 100, 16, 16}, 103, 103},
        {64, {101, 101, 14, 14}, 112, 104},   // a quarter turn: 7 instead of 8
        {128, {101, 101, 14, 14}, 112, 112},
        {192, {101, 101, 14, 14}, 104, 112},
    };
    set_texturing(1);
    bind_texture(QUADRANTS_SLOT);
    for (const Case& c : cases) {
        clear_screen();
        draw_sprite_rotated(100, 100, 16, 16, 0, 0, 16, 16, c.angle, 0);
        Picture p = read_picture();
        EXPECT_EQ(p.box(), c.box) << c.angle;
        EXPECT_EQ(p.at(c.red_x, c.red_y), RED) << c.angle;
    }
    // An odd width: hw = 7, so the unturned quad is 14 wide, centred on x + 7.
    clear_screen();
    draw_sprite_rotated(100, 100, 15, 16, 0, 0, 16, 16, 0, 0);
    EXPECT_EQ(read_picture().box(), (std::vector<int>{100, 100, 14, 16}));
    EXPECT_EQ(scaled_sin(64, 8), 7);
    EXPECT_EQ(scaled_cos(128, 8), -7);
    EXPECT_EQ(scaled_cos(0, 8), 8);
}

TEST_F(Drawing, TextUsesOneFontCellPerByte)
{
    // Font cell n (code n + 32) painted with palette entry n + 1 = (n + 1, 200, 100).
    std::vector<uint32_t> palette(256);
    for (int i = 0; i < 256; i++)
        palette[i] = (uint32_t)i << 16 | 200 << 8 | 100;
    std::vector<uint8_t> px(128 * 288);
    for (int y = 0; y < 288; y++)
        for (int x = 0; x < 128; x++)
            px[y * 128 + x] = (uint8_t)(1 + (y / 24) * 8 + x / 16);
    load_test_texture(TEX_FONT0, 128, 288, palette, px, 0);
    set_texturing(1);
    draw_text(8, 8, "A~");
    Picture p = read_picture();
    EXPECT_EQ(p.at(8, 8), (uint32_t)(('A' - 32 + 1) << 16 | 200 << 8 | 100));
    EXPECT_EQ(p.at(23, 31), (uint32_t)(('A' - 32 + 1) << 16 | 200 << 8 | 100));
    EXPECT_EQ(p.at(24, 8), (uint32_t)(('~' - 32 + 1) << 16 | 200 << 8 | 100));
    EXPECT_EQ(p.at(8, 32), 0u);

    clear_screen();
    draw_text(8, 8, "14 bytes long!");
    EXPECT_EQ(read_picture().box(), (std::vector<int>{8, 8, 224, 24}));  // x 8 up to 232
}

TEST_F(Drawing, ColourKeepsItsLowEightBits)
{
    set_color(255, 255, 255, 300);  // alpha 44 over black
    fill_rect(0, 0, 10, 10);
    uint32_t c = read_picture().at(5, 5);
    EXPECT_NEAR((int)(c >> 16), 44, 1);
    clear_screen();
    set_color(-1, 256, 0x1FF, 255);
    fill_rect(0, 0, 10, 10);
    EXPECT_EQ(read_picture().at(5, 5), 0xFF00FFu);
}

TEST_F(Drawing, ColourKeyedTexelsAreTransparentOnScreen)
{
    // Index 1 (the top-left pixel's) is keyed out; index 2 has the same colour but stays.
    std::vector<uint8_t> px(16 * 16, 2);
    px[0] = 1;
    px[5 * 16 + 5] = 1;
    load_test_texture(201, 16, 16, {0, RED, RED}, px, COLOR_KEY);
    set_texturing(0);
    set_color(0, 0, 255, 255);
    fill_rect(0, 0, 40, 40);
    set_texturing(1);
    set_color(255, 255, 255, 255);
    bind_texture(201);
    draw_sprite(10, 10, 16, 16, 0, 0, 16, 16, 0);
    Picture p = read_picture();
    EXPECT_EQ(p.at(10, 10), BLUE);
    EXPECT_EQ(p.at(15, 15), BLUE);
    EXPECT_EQ(p.at(11, 10), RED);
    // A 10 x 10 image in a 16 x 16 texture: the texels past it are transparent.
    load_test_texture(202, 10, 10, {0, RED}, std::vector<uint8_t>(100, 1), 0);
    clear_screen();
    bind_texture(202);
    draw_sprite(0, 0, 6, 10, 10, 0, 6, 10, 0);
    draw_sprite(20, 20, 10, 6, 0, 10, 10, 6, 0);
    EXPECT_EQ(read_picture().box(), (std::vector<int>{0, 0, 0, 0}));
    draw_sprite(0, 0, 10, 10, 0, 0, 10, 10, 0);
    EXPECT_EQ(read_picture().box(), (std::vector<int>{0, 0, 10, 10}));
}
