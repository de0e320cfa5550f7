// The drawing primitives rendered off-screen through EGL with the game's own
// GL state and read back: corner order and culling, flips, the rotated quad's
// truncation, text cells, and the colour's low-8-bit rule; and the window
// canvas, which must show exactly that picture doubled.
#include "platform/draw.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

#include "offscreen_rig.h"
#include "data/content.h"
#include "platform/window_canvas.h"
#include "screens/text_draw.h"

namespace {

const int QUADRANTS_SLOT = 200;
const uint32_t RED = 0xFF0000, GREEN = 0x00FF00, BLUE = 0x0000FF, WHITE = 0xFFFFFF;

struct Drawing : ::testing::Test {
    static void SetUpTestSuite() {
        if (!offscreen_ready()) return;
        init_trig_tables();
        // 16 x 16: top-left red, top-right green, bottom-left blue, bottom-right white.
        std::vector<uint8_t> px(256);
        for (int y = 0; y < 16; y++)
            for (int x = 0; x < 16; x++) px[y * 16 + x] = (uint8_t)(1 + (x >= 8) + 2 * (y >= 8));
        load_test_texture(QUADRANTS_SLOT, 16, 16, {0, RED, GREEN, BLUE, WHITE}, px, 0);
    }
    void SetUp() override {
        ASSERT_TRUE(offscreen_ready()) << "no EGL surfaceless context";
        set_texturing(0);
        clear_screen();
        set_color(255, 255, 255, 255);
    }
};

}  // namespace

TEST_F(Drawing, FillRectCoversItsRectangleAndWindingDecidesCulling) {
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

TEST_F(Drawing, SpriteFlipsMirrorTheTextureNotTheRectangle) {
    struct Case {
        int flags;
        uint32_t top_left, top_right, bottom_left;
    };
    // clang-format off
    const Case cases[] = {
        {0, RED, GREEN, BLUE},
        {FLIP_H, GREEN, RED, WHITE},
        {FLIP_V, BLUE, WHITE, RED},
        {FLIP_H | FLIP_V, WHITE, BLUE, GREEN},  // half a turn
    };
    // clang-format on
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

TEST_F(Drawing, RotatedSpriteTurnsClockwiseWithTruncatedCorners) {
    struct Case {
        int angle;
        std::vector<int> box;
        int red_x, red_y;  // a pixel inside the turned top-left (red) quarter
    };
    // clang-format off
    const Case cases[] = {
        {0, {100, 100, 16, 16}, 103, 103},
        {64, {101, 101, 14, 14}, 112, 104},   // a quarter turn: 7 instead of 8
        {128, {101, 101, 14, 14}, 112, 112},
        {192, {101, 101, 14, 14}, 104, 112},
    };
    // clang-format on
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

TEST_F(Drawing, TextUsesOneFontCellPerByte) {
    // Font cell n (code n + 32) painted with palette entry n + 1 = (n + 1, 200, 100).
    std::vector<uint32_t> palette(256);
    for (int i = 0; i < 256; i++) palette[i] = (uint32_t)i << 16 | 200 << 8 | 100;
    std::vector<uint8_t> px(128 * 288);
    for (int y = 0; y < 288; y++)
        for (int x = 0; x < 128; x++) px[y * 128 + x] = (uint8_t)(1 + (y / 24) * 8 + x / 16);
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

TEST_F(Drawing, ColourKeepsItsLowEightBits) {
    set_color(255, 255, 255, 300);  // alpha 44 over black
    fill_rect(0, 0, 10, 10);
    uint32_t c = read_picture().at(5, 5);
    EXPECT_NEAR((int)(c >> 16), 44, 1);
    clear_screen();
    set_color(-1, 256, 0x1FF, 255);
    fill_rect(0, 0, 10, 10);
    EXPECT_EQ(read_picture().at(5, 5), 0xFF00FFu);
}

TEST_F(Drawing, ColourKeyedTexelsAreTransparentOnScreen) {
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

namespace {

// A scene that rasterises differently at 640 x 480 than doubled from
// 320 x 240: a turned sprite, fractional edges, tinted and translucent quads.
void draw_canvas_scene() {
    set_texturing(0);
    set_color(40, 80, 120, 255);
    fill_rect(0, 0, 320, 240);
    set_texturing(1);
    bind_texture(QUADRANTS_SLOT);
    set_color(255, 255, 255, 255);
    draw_sprite_rotated(100, 60, 48, 32, 0, 0, 16, 16, 37, FLIP_H);
    set_color(255, 200, 100, 160);
    draw_quad(10.5, 20.25, 33.3, 17.7, 2.5, 0, 11, 16);
    set_texturing(0);
    set_color(255, 255, 255, 90);
    fill_rect(200.5, 100.5, 60.25, 80.75);
}

// A 640 x 480 framebuffer that stands for the game window in the off-screen context.
struct WindowCanvas : Drawing {
    OffscreenTarget window = {0, 0, 0, 0};

    void SetUp() override {
        Drawing::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(gl_offscreen_target_open(&window, 640, 480), 0);
    }
    void TearDown() override {
        close_window_canvas();
        gl_offscreen_target_close(&window);
        if (offscreen_ready()) gl_offscreen_bind();
    }
    // 0xRRGGBB of every window pixel, top row first.
    std::vector<uint32_t> read_window() {
        std::vector<uint8_t> rows(640 * 480 * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, 640, 480, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
        std::vector<uint32_t> out(640 * 480);
        for (int y = 0; y < 480; y++)
            for (int x = 0; x < 640; x++) {
                const uint8_t* p = &rows[((size_t)(479 - y) * 640 + x) * 4];
                out[(size_t)y * 640 + x] = (uint32_t)p[0] << 16 | p[1] << 8 | p[2];
            }
        return out;
    }
};

// Where a doubled picture and the window differ: count and first window pixel.
struct Mismatch {
    int count = 0, x = -1, y = -1;
};

Mismatch compare_doubled(const std::vector<uint32_t>& window, const Picture& logical) {
    Mismatch m;
    for (int y = 0; y < 480; y++)
        for (int x = 0; x < 640; x++)
            if (window[(size_t)y * 640 + x] != logical.at(x / 2, y / 2) && m.count++ == 0) {
                m.x = x;
                m.y = y;
            }
    return m;
}

}  // namespace

TEST_F(WindowCanvas, WindowShowsTheLogicalPictureDoubled) {
    // The reference: the scene drawn at 320 x 240 as the tests and the simulator draw it.
    gl_offscreen_bind();
    clear_screen();
    draw_canvas_scene();
    Picture logical = read_picture();
    gl_offscreen_target_bind(&window);

    // The window holds something else until the canvas is shown.
    glClearColor(1, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(0, 0, 0, 0);
    ASSERT_EQ(open_window_canvas(), 0);
    EXPECT_EQ(window_canvas_active, 1);
    EXPECT_EQ(read_picture().box(), (std::vector<int>{0, 0, 0, 0}));  // the canvas starts black
    clear_screen();
    draw_canvas_scene();
    Picture canvas = read_picture();
    EXPECT_TRUE(canvas.rgba == logical.rgba);
    show_window_canvas();
    Mismatch m = compare_doubled(read_window(), logical);
    EXPECT_EQ(m.count, 0) << "first at window pixel " << m.x << ", " << m.y;

    // The previous picture stays in the canvas until the next one is drawn.
    bind_window_canvas();
    EXPECT_TRUE(read_picture().rgba == logical.rgba);
}

TEST_F(WindowCanvas, ShowingKeepsTheDrawingStateOfTheNextPicture) {
    // After a present the game goes on with the colour, texturing, blending
    // and texture it had set: a translucent tinted sprite drawn with no calls
    // in between must come out as without the present.
    auto setup_state = [] {
        set_texturing(1);
        bind_texture(QUADRANTS_SLOT);
        set_color(255, 128, 64, 140);
    };
    auto draw_next = [] {
        clear_screen();
        draw_sprite(30, 40, 32, 32, 0, 0, 16, 16, FLIP_V);
    };
    gl_offscreen_bind();
    setup_state();
    draw_next();
    Picture expected = read_picture();
    EXPECT_EQ(expected.box(), (std::vector<int>{30, 40, 32, 32}));
    gl_offscreen_target_bind(&window);

    ASSERT_EQ(open_window_canvas(), 0);
    setup_state();
    glMatrixMode(GL_PROJECTION);
    GLint mode = 0;
    show_window_canvas();
    bind_window_canvas();
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_PROJECTION);
    draw_next();
    EXPECT_TRUE(read_picture().rgba == expected.rgba);
    close_window_canvas();
    EXPECT_EQ(window_canvas_active, 0);
}
