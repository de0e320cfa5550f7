// Integer scaling of the logical screen into an output area.
#include "platform/view_scale.h"

ViewRect fit_view(int area_width, int area_height) {
    if (area_width <= 0 || area_height <= 0) {
        area_width = WINDOW_SCALE_DEFAULT * LOGICAL_WIDTH;
        area_height = WINDOW_SCALE_DEFAULT * LOGICAL_HEIGHT;
    }
    int sx = area_width / LOGICAL_WIDTH;
    int sy = area_height / LOGICAL_HEIGHT;
    int scale = sx < sy ? sx : sy;
    if (scale < 1) scale = 1;
    ViewRect v;
    v.scale = scale;
    v.width = LOGICAL_WIDTH * scale;
    v.height = LOGICAL_HEIGHT * scale;
    // Truncating division: a negative leftover (area too small) cuts both
    // edges nearly evenly.
    v.x = (area_width - v.width) / 2;
    v.y = (area_height - v.height) / 2;
    return v;
}

int view_gl_y(const ViewRect* view, int area_height) { return area_height - view->y - view->height; }
