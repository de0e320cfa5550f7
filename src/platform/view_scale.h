// Where the 320 x 240 logical screen goes in a window or on a desktop: at a
// whole multiple of its size (every logical pixel an n x n square, so nearest
// filtering stays crisp), centred, the rest black. Pure arithmetic, shared by
// every way of presenting the picture.
#pragma once

enum {
    LOGICAL_WIDTH = 320,
    LOGICAL_HEIGHT = 240,
    WINDOW_SCALE_MIN = 1,
    WINDOW_SCALE_MAX = 8,
    WINDOW_SCALE_DEFAULT = 2,  // the 640 x 480 window
};

// The picture's place in an area of output pixels, from the area's top-left
// corner: `scale` output pixels per logical pixel, the picture's corner at
// (x, y), `width` x `height` = 320 scale x 240 scale.
struct ViewRect {
    int scale;
    int x;
    int y;
    int width;
    int height;
};

// The largest whole scale at which the picture fits `area_width` x
// `area_height`, centred (an odd leftover pixel goes to the right and bottom
// bands). An area smaller than 320 x 240 gets the picture scaled down
// (scale 0): as large as fits with its 4:3 shape, whole, centred; an area of
// no size (unknown) is taken as 640 x 480.
ViewRect fit_view(int area_width, int area_height);

// The window scale to use for `scale` (WINDOW_SCALE_MIN..MAX) on a screen of
// screen_width x screen_height pixels: `scale` if its window fits, else the
// largest that does, and at least 1. A screen of no size (unknown) takes
// `scale` as it is.
int fit_window_scale(int scale, int screen_width, int screen_height);

// The same rectangle as GL counts it, from the bottom-left corner: the y of
// the picture's bottom edge above the area's bottom.
int view_gl_y(const ViewRect* view, int area_height);
