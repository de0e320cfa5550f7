// canvas: the small painting kit of the sprite generator. It owns the named colours (read from the
// master palette), the pixel canvas, the shaded shapes that sprites are built from, the outline
// pass, and the XPM writer. Everything is deterministic: the same calls give the same pixels.
//
// Coordinates: pixels, x to the right, y down. Shapes take model coordinates that go through the
// current transform (a mirror, a turn about a pivot and an offset) so that one pose can be drawn
// rotated for the tumbling frames. Light comes from the upper left of the screen.
#pragma once

#include <string>
#include <vector>

// Index into the colour table; NO_COLOR is transparent.
typedef int ColorId;
static const ColorId NO_COLOR = -1;

// Loads the palette file once; every later `color` lookup uses it. Exits with FILE:LINE on errors.
void load_colors(const std::string& palette_path);

// The id of a palette colour by name; exits with a message when the name is unknown.
ColorId color(const char* name);

// A ramp of five shades, dark to light, from names "<base>1" .. "<base>5".
struct Ramp {
    ColorId shade[5];
};
Ramp ramp(const char* base);
// A ramp from five explicit names.
Ramp ramp5(const char* a, const char* b, const char* c, const char* d, const char* e);

// A picture of colour ids with a layer number per pixel (which shape painted it last).
struct Canvas {
    int w = 0;
    int h = 0;
    std::vector<ColorId> px;  // w * h, NO_COLOR where empty
    std::vector<int> layer;   // w * h, 0 where empty
};

void canvas_init(Canvas& c, int w, int h);
ColorId get_px(const Canvas& c, int x, int y);  // NO_COLOR outside
void set_px(Canvas& c, int x, int y, ColorId col, int layer = 1);
void fill_box(Canvas& c, int x, int y, int w, int h, ColorId col);
// Copies src into dst at (x, y), skipping transparent pixels.
void blit(Canvas& dst, const Canvas& src, int x, int y);

// The model-to-canvas transform: p = offset + turn(mirror(model - pivot)) + pivot.
struct Xform {
    double ox = 0, oy = 0;  // offset in pixels
    double px = 0, py = 0;  // pivot of the turn, model coordinates
    double turn = 0;        // radians, positive turns clockwise on the screen
    bool mirror = false;    // mirror x about the pivot
};
extern Xform xf;  // current transform; shapes read it

// Layer counter: each shape call paints with a new layer number unless `keep_layer` is set.
extern int next_layer;
extern bool keep_layer;

// Shaded ellipse, centre (cx, cy), radii rx, ry, tilted by `tilt` radians within the model.
void shade_ellipse(Canvas& c, double cx, double cy, double rx, double ry, double tilt, const Ramp& r,
                   double bias = 0.0);
// Flat ellipse of one colour.
void flat_ellipse(Canvas& c, double cx, double cy, double rx, double ry, double tilt, ColorId col);
// Shaded capsule (a limb): from (x0, y0) radius r0 to (x1, y1) radius r1.
void shade_capsule(Canvas& c, double x0, double y0, double r0, double x1, double y1, double r1, const Ramp& r,
                   double bias = 0.0);
void flat_capsule(Canvas& c, double x0, double y0, double r0, double x1, double y1, double r1, ColorId col);
// Triangle filled with a vertical light ramp (brighter at the top), or one colour.
void shade_triangle(Canvas& c, double x0, double y0, double x1, double y1, double x2, double y2, const Ramp& r,
                    double bias = 0.0);
void flat_triangle(Canvas& c, double x0, double y0, double x1, double y1, double x2, double y2, ColorId col);
// A quadrilateral (convex, corners in order) of one colour or shaded like a triangle.
void flat_quad(Canvas& c, const double* xs, const double* ys, ColorId col);
void shade_quad(Canvas& c, const double* xs, const double* ys, const Ramp& r, double bias = 0.0);
// A thin line one pixel wide from (x0, y0) to (x1, y1), model coordinates.
void line(Canvas& c, double x0, double y0, double x1, double y1, ColorId col);
// One pixel at a model point.
void dot(Canvas& c, double x, double y, ColorId col);

// Outline pass: empty pixels next to painted ones (4-neighbours; 8 with `corners`) become `ink`.
void outline(Canvas& c, ColorId ink, bool corners = false);
// Inner contour: a pixel whose neighbour above/left/right/below belongs to a later layer that is
// at least `min_gap` layers newer is darkened to `dark`: the part behind gets a soft contour line.
void inner_contour(Canvas& c, ColorId dark, int min_gap = 1);

// Writes the canvas as an XPM using the colours' palette names as symbolic keys.
void write_xpm(const Canvas& c, const std::string& path, const char* name);
