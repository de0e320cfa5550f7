// The integer scaling of the 320 x 240 picture into a desktop or window: the
// largest whole multiple that fits, centred, for a table of output sizes;
// below 320 x 240 the picture shrinks to fit whole. And the window scale that
// fits a screen.
#include "platform/view_scale.h"

#include <gtest/gtest.h>

namespace {

struct ViewCase {
    int area_width, area_height;
    int scale, x, y, width, height;
    int gl_y;  // the picture's bottom edge above the area's bottom
};

// clang-format off
const ViewCase view_cases[] = {
    {1920, 1080, 4, 320, 60, 1280, 960, 60},     // bands of 320 left and right, 60 above and below
    {640, 480, 2, 0, 0, 640, 480, 0},            // the default window: exactly x2
    {1280, 1024, 4, 0, 32, 1280, 960, 32},       // 5:4, bands only above and below
    {1366, 768, 3, 203, 24, 960, 720, 24},       // odd leftover: the extra pixel goes right
    {2560, 1440, 6, 320, 0, 1920, 1440, 0},      // height decides
    {3840, 2160, 9, 480, 0, 2880, 2160, 0},      // beyond the window scales' 8
    {1024, 768, 3, 32, 24, 960, 720, 24},
    {959, 719, 2, 159, 119, 640, 480, 120},      // one short of x3; odd band split with gl_y
    {321, 241, 1, 0, 0, 320, 240, 1},
    {320, 240, 1, 0, 0, 320, 240, 0},
    {320, 200, 0, 27, 0, 266, 200, 0},           // lower than the picture: scaled down, whole, centred
    {300, 240, 0, 0, 7, 300, 225, 8},            // narrower: the width decides
    {160, 120, 0, 0, 0, 160, 120, 0},            // exactly half
    {0, 0, 2, 0, 0, 640, 480, 0},                // unknown desktop: the default window
};
// clang-format on

}  // namespace

TEST(ViewScale, LargestWholeMultipleCentred) {
    for (const ViewCase& c : view_cases) {
        ViewRect v = fit_view(c.area_width, c.area_height);
        SCOPED_TRACE(testing::Message() << c.area_width << " x " << c.area_height);
        EXPECT_EQ(v.scale, c.scale);
        EXPECT_EQ(v.x, c.x);
        EXPECT_EQ(v.y, c.y);
        EXPECT_EQ(v.width, c.width);
        EXPECT_EQ(v.height, c.height);
        int area_height = c.area_height > 0 ? c.area_height : 480;
        EXPECT_EQ(view_gl_y(&v, area_height), c.gl_y);
    }
}

TEST(ViewScale, WindowScaleFitsTheScreen) {
    struct WindowCase {
        int scale, screen_width, screen_height, fitted;
    };
    // clang-format off
    const WindowCase cases[] = {
        {8, 640, 480, 2},      // x8 asked for on a 640 x 480 screen: x2 fills it exactly
        {8, 1920, 1080, 4},    // the height decides
        {3, 1920, 1080, 3},    // fits: kept
        {2, 639, 480, 1},      // one pixel short
        {1, 320, 200, 1},      // nothing fits: the smallest window
        {8, 0, 0, 8},          // unknown screen: as asked
    };
    // clang-format on
    for (const WindowCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "x" << c.scale << " on " << c.screen_width << " x " << c.screen_height);
        EXPECT_EQ(fit_window_scale(c.scale, c.screen_width, c.screen_height), c.fitted);
    }
}
