// Integer scaling of the logical screen into an output area.
#include "platform/view_scale.h"

// Takes the smaller whole quotient of the two axes as the scale, or shrinks by proportion when
// that is zero; the helpers after it pick a window scale and flip y for GL, and none keeps state.
ViewRect fit_view(int area_width, int area_height) {
    if (area_width <= 0 || area_height <= 0) {
        area_width = WINDOW_SCALE_DEFAULT * LOGICAL_WIDTH;
        area_height = WINDOW_SCALE_DEFAULT * LOGICAL_HEIGHT;
    }
    int sx = area_width / LOGICAL_WIDTH;
    int sy = area_height / LOGICAL_HEIGHT;
    int scale = sx < sy ? sx : sy;
    ViewRect v;
    v.scale = scale;
    if (scale >= 1) {
        v.width = LOGICAL_WIDTH * scale;
        v.height = LOGICAL_HEIGHT * scale;
    } else if ((long long)area_width * LOGICAL_HEIGHT <= (long long)area_height * LOGICAL_WIDTH) {
        // Narrower than 4:3: the width decides.
        v.width = area_width;
        // 200 x 200 gives 200 x 150; multiplying first keeps the precision, and 64 bits hold the
        // product.
        v.height = (int)((long long)area_width * LOGICAL_HEIGHT / LOGICAL_WIDTH);
    } else {
        v.height = area_height;
        v.width = (int)((long long)area_height * LOGICAL_WIDTH / LOGICAL_HEIGHT);
    }
    v.x = (area_width - v.width) / 2;
    v.y = (area_height - v.height) / 2;
    return v;
}

int fit_window_scale(int scale, int screen_width, int screen_height) {
    // Without this, a zero size would fail every fit test and bring any scale down to 1.
    if (screen_width <= 0 || screen_height <= 0) return scale;
    while (scale > 1 && (LOGICAL_WIDTH * scale > screen_width || LOGICAL_HEIGHT * scale > screen_height)) scale -= 1;
    return scale;
}

// With the area 601 high and the picture 480, y is 60 and the result 61.
int view_gl_y(const ViewRect* view, int area_height) { return area_height - view->y - view->height; }
