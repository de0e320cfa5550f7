// canvas: named colours, pixel canvas, shaded shapes, outlines and the XPM writer.
#include "canvas.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

struct NamedRgb {
    std::string name;
    std::string hex;  // "#rrggbb"
};
static std::vector<NamedRgb> g_colors;
static std::map<std::string, ColorId> g_color_ids;

Xform xf;
int next_layer = 1;
bool keep_layer = false;

void load_colors(const std::string& palette_path) {
    std::ifstream in(palette_path);
    if (!in) {
        std::fprintf(stderr, "%s:0: cannot open palette\n", palette_path.c_str());
        std::exit(1);
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        number++;
        std::istringstream fields(line);
        std::string name, value;
        if (!(fields >> name) || name[0] == '#') continue;
        if (!(fields >> value) || value.size() != 7 || value[0] != '#') {
            std::fprintf(stderr, "%s:%d: want \"name #rrggbb\"\n", palette_path.c_str(), number);
            std::exit(1);
        }
        g_color_ids[name] = static_cast<ColorId>(g_colors.size());
        g_colors.push_back({name, value});
    }
}

ColorId color(const char* name) {
    auto found = g_color_ids.find(name);
    if (found == g_color_ids.end()) {
        std::fprintf(stderr, "spritegen: colour '%s' is not in the palette\n", name);
        std::exit(1);
    }
    return found->second;
}

Ramp ramp(const char* base) {
    Ramp r;
    for (int i = 0; i < 5; i++) {
        std::string name = std::string(base) + static_cast<char>('1' + i);
        r.shade[i] = color(name.c_str());
    }
    return r;
}

Ramp ramp5(const char* a, const char* b, const char* c, const char* d, const char* e) {
    Ramp r;
    r.shade[0] = color(a);
    r.shade[1] = color(b);
    r.shade[2] = color(c);
    r.shade[3] = color(d);
    r.shade[4] = color(e);
    return r;
}

void canvas_init(Canvas& c, int w, int h) {
    c.w = w;
    c.h = h;
    c.px.assign(static_cast<size_t>(w) * h, NO_COLOR);
    c.layer.assign(static_cast<size_t>(w) * h, 0);
}

ColorId get_px(const Canvas& c, int x, int y) {
    if (x < 0 || y < 0 || x >= c.w || y >= c.h) return NO_COLOR;
    return c.px[static_cast<size_t>(y) * c.w + x];
}

static int get_layer(const Canvas& c, int x, int y) {
    if (x < 0 || y < 0 || x >= c.w || y >= c.h) return 0;
    return c.layer[static_cast<size_t>(y) * c.w + x];
}

void set_px(Canvas& c, int x, int y, ColorId col, int layer) {
    if (x < 0 || y < 0 || x >= c.w || y >= c.h) return;
    c.px[static_cast<size_t>(y) * c.w + x] = col;
    c.layer[static_cast<size_t>(y) * c.w + x] = col == NO_COLOR ? 0 : layer;
}

void fill_box(Canvas& c, int x, int y, int w, int h, ColorId col) {
    for (int j = y; j < y + h; j++)
        for (int i = x; i < x + w; i++) set_px(c, i, j, col, next_layer);
    if (!keep_layer) next_layer++;
}

void blit(Canvas& dst, const Canvas& src, int x, int y) {
    for (int j = 0; j < src.h; j++)
        for (int i = 0; i < src.w; i++) {
            ColorId col = src.px[static_cast<size_t>(j) * src.w + i];
            if (col != NO_COLOR) set_px(dst, x + i, y + j, col, src.layer[static_cast<size_t>(j) * src.w + i]);
        }
}

// Canvas pixel centre to model coordinates through the inverse of the current transform.
static void to_model(double cx, double cy, double& mx, double& my) {
    double qx = cx - xf.ox - xf.px, qy = cy - xf.oy - xf.py;
    double c = std::cos(-xf.turn), s = std::sin(-xf.turn);
    double rx = qx * c - qy * s, ry = qx * s + qy * c;
    if (xf.mirror) rx = -rx;
    mx = rx + xf.px;
    my = ry + xf.py;
}

// The screen's light direction seen in model space (x, y, z toward the viewer), unit length.
static void model_light(double& lx, double& ly, double& lz) {
    double sx = -0.46, sy = -0.62, sz = 0.64;
    double c = std::cos(-xf.turn), s = std::sin(-xf.turn);
    lx = sx * c - sy * s;
    ly = sx * s + sy * c;
    if (xf.mirror) lx = -lx;
    lz = sz;
    double n = std::sqrt(lx * lx + ly * ly + lz * lz);
    lx /= n;
    ly /= n;
    lz /= n;
}

static ColorId pick_shade(const Ramp& r, double intensity) {
    int level;
    if (intensity < -0.15)
        level = 0;
    else if (intensity < 0.3)
        level = 1;
    else if (intensity < 0.74)
        level = 2;
    else if (intensity < 0.93)
        level = 3;
    else
        level = 4;
    return r.shade[level];
}

static int take_layer() {
    int l = next_layer;
    if (!keep_layer) next_layer++;
    return l;
}

template <typename Inside>
static void paint(Canvas& c, Inside inside) {
    int layer = take_layer();
    for (int y = 0; y < c.h; y++)
        for (int x = 0; x < c.w; x++) {
            double mx, my;
            to_model(x + 0.5, y + 0.5, mx, my);
            ColorId col = inside(mx, my);
            if (col != NO_COLOR) set_px(c, x, y, col, layer);
        }
}

static ColorId ellipse_px(double mx, double my, double cx, double cy, double rx, double ry, double tilt, const Ramp* r,
                          ColorId flat, double bias) {
    double dx = mx - cx, dy = my - cy;
    double c = std::cos(-tilt), s = std::sin(-tilt);
    double ex = (dx * c - dy * s) / rx, ey = (dx * s + dy * c) / ry;
    double d2 = ex * ex + ey * ey;
    if (d2 > 1.0) return NO_COLOR;
    if (!r) return flat;
    // Normal of the ellipsoid, turned back into model space.
    double nx = ex * std::cos(tilt) - ey * std::sin(tilt);
    double ny = ex * std::sin(tilt) + ey * std::cos(tilt);
    double nz = std::sqrt(std::max(0.0, 1.0 - d2));
    double lx, ly, lz;
    model_light(lx, ly, lz);
    return pick_shade(*r, nx * lx + ny * ly + nz * lz + bias);
}

void shade_ellipse(Canvas& c, double cx, double cy, double rx, double ry, double tilt, const Ramp& r, double bias) {
    paint(c, [&](double mx, double my) { return ellipse_px(mx, my, cx, cy, rx, ry, tilt, &r, NO_COLOR, bias); });
}

void flat_ellipse(Canvas& c, double cx, double cy, double rx, double ry, double tilt, ColorId col) {
    paint(c, [&](double mx, double my) { return ellipse_px(mx, my, cx, cy, rx, ry, tilt, nullptr, col, 0); });
}

static ColorId capsule_px(double mx, double my, double x0, double y0, double r0, double x1, double y1, double r1,
                          const Ramp* r, ColorId flat, double bias) {
    double vx = x1 - x0, vy = y1 - y0;
    double len2 = vx * vx + vy * vy;
    double t = len2 > 0 ? ((mx - x0) * vx + (my - y0) * vy) / len2 : 0;
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    double qx = x0 + vx * t, qy = y0 + vy * t, rad = r0 + (r1 - r0) * t;
    double dx = mx - qx, dy = my - qy;
    double d2 = (dx * dx + dy * dy) / (rad * rad);
    if (d2 > 1.0) return NO_COLOR;
    if (!r) return flat;
    double nx = dx / rad, ny = dy / rad, nz = std::sqrt(std::max(0.0, 1.0 - d2));
    double lx, ly, lz;
    model_light(lx, ly, lz);
    return pick_shade(*r, nx * lx + ny * ly + nz * lz + bias);
}

void shade_capsule(Canvas& c, double x0, double y0, double r0, double x1, double y1, double r1, const Ramp& r,
                   double bias) {
    paint(c, [&](double mx, double my) { return capsule_px(mx, my, x0, y0, r0, x1, y1, r1, &r, NO_COLOR, bias); });
}

void flat_capsule(Canvas& c, double x0, double y0, double r0, double x1, double y1, double r1, ColorId col) {
    paint(c, [&](double mx, double my) { return capsule_px(mx, my, x0, y0, r0, x1, y1, r1, nullptr, col, 0); });
}

static bool inside_convex(double mx, double my, int n, const double* xs, const double* ys) {
    int sign = 0;
    for (int i = 0; i < n; i++) {
        int j = (i + 1) % n;
        double cross = (xs[j] - xs[i]) * (my - ys[i]) - (ys[j] - ys[i]) * (mx - xs[i]);
        int s = cross > 0 ? 1 : (cross < 0 ? -1 : 0);
        if (s == 0) continue;
        if (sign == 0)
            sign = s;
        else if (s != sign)
            return false;
    }
    return true;
}

static void poly(Canvas& c, int n, const double* xs, const double* ys, const Ramp* r, ColorId flat, double bias) {
    double ymin = ys[0], ymax = ys[0];
    for (int i = 1; i < n; i++) {
        ymin = std::min(ymin, ys[i]);
        ymax = std::max(ymax, ys[i]);
    }
    paint(c, [&](double mx, double my) {
        if (!inside_convex(mx, my, n, xs, ys)) return NO_COLOR;
        if (!r) return flat;
        double t = ymax > ymin ? (my - ymin) / (ymax - ymin) : 0.5;
        return pick_shade(*r, 0.95 - 0.8 * t + bias);
    });
}

void shade_triangle(Canvas& c, double x0, double y0, double x1, double y1, double x2, double y2, const Ramp& r,
                    double bias) {
    double xs[3] = {x0, x1, x2}, ys[3] = {y0, y1, y2};
    poly(c, 3, xs, ys, &r, NO_COLOR, bias);
}

void flat_triangle(Canvas& c, double x0, double y0, double x1, double y1, double x2, double y2, ColorId col) {
    double xs[3] = {x0, x1, x2}, ys[3] = {y0, y1, y2};
    poly(c, 3, xs, ys, nullptr, col, 0);
}

void flat_quad(Canvas& c, const double* xs, const double* ys, ColorId col) { poly(c, 4, xs, ys, nullptr, col, 0); }

void shade_quad(Canvas& c, const double* xs, const double* ys, const Ramp& r, double bias) {
    poly(c, 4, xs, ys, &r, NO_COLOR, bias);
}

// Model point to canvas pixel.
static void to_canvas(double mx, double my, int& x, int& y) {
    double qx = mx - xf.px, qy = my - xf.py;
    if (xf.mirror) qx = -qx;
    double c = std::cos(xf.turn), s = std::sin(xf.turn);
    double rx = qx * c - qy * s, ry = qx * s + qy * c;
    x = static_cast<int>(std::floor(rx + xf.px + xf.ox));
    y = static_cast<int>(std::floor(ry + xf.py + xf.oy));
}

void line(Canvas& c, double x0, double y0, double x1, double y1, ColorId col) {
    int ax, ay, bx, by;
    to_canvas(x0, y0, ax, ay);
    to_canvas(x1, y1, bx, by);
    int layer = take_layer();
    int dx = std::abs(bx - ax), dy = -std::abs(by - ay);
    int sx = ax < bx ? 1 : -1, sy = ay < by ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        set_px(c, ax, ay, col, layer);
        if (ax == bx && ay == by) break;
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            ax += sx;
        }
        if (e2 <= dx) {
            err += dx;
            ay += sy;
        }
    }
}

void dot(Canvas& c, double x, double y, ColorId col) {
    int px, py;
    to_canvas(x, y, px, py);
    set_px(c, px, py, col, take_layer());
}

void outline(Canvas& c, ColorId ink, bool corners) {
    std::vector<ColorId> out = c.px;
    for (int y = 0; y < c.h; y++)
        for (int x = 0; x < c.w; x++) {
            if (get_px(c, x, y) != NO_COLOR) continue;
            bool near = get_px(c, x - 1, y) != NO_COLOR || get_px(c, x + 1, y) != NO_COLOR ||
                        get_px(c, x, y - 1) != NO_COLOR || get_px(c, x, y + 1) != NO_COLOR;
            if (corners && !near)
                near = get_px(c, x - 1, y - 1) != NO_COLOR || get_px(c, x + 1, y - 1) != NO_COLOR ||
                       get_px(c, x - 1, y + 1) != NO_COLOR || get_px(c, x + 1, y + 1) != NO_COLOR;
            if (near) out[static_cast<size_t>(y) * c.w + x] = ink;
        }
    for (size_t i = 0; i < out.size(); i++)
        if (out[i] != c.px[i]) {
            c.px[i] = out[i];
            c.layer[i] = 1 << 20;
        }
}

void inner_contour(Canvas& c, ColorId dark, int min_gap) {
    std::vector<ColorId> out = c.px;
    for (int y = 0; y < c.h; y++)
        for (int x = 0; x < c.w; x++) {
            ColorId col = get_px(c, x, y);
            if (col == NO_COLOR) continue;
            int l = get_layer(c, x, y);
            const int nx[4] = {x - 1, x + 1, x, x};
            const int ny[4] = {y, y, y - 1, y + 1};
            for (int k = 0; k < 4; k++) {
                int nl = get_layer(c, nx[k], ny[k]);
                if (get_px(c, nx[k], ny[k]) != NO_COLOR && nl >= l + min_gap && nl < (1 << 20)) {
                    out[static_cast<size_t>(y) * c.w + x] = dark;
                    break;
                }
            }
        }
    c.px = out;
}

void write_xpm(const Canvas& c, const std::string& path, const char* name) {
    // Keys in order of first use; the transparent key first so the XPM reads naturally.
    std::vector<ColorId> used;
    std::map<ColorId, int> slot;
    slot[NO_COLOR] = 0;
    used.push_back(NO_COLOR);
    for (ColorId col : c.px)
        if (!slot.count(col)) {
            slot[col] = static_cast<int>(used.size());
            used.push_back(col);
        }
    static const char KEYS[] =
        ".#abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+@$%&*=-;:,<>!?~^/|()[]{}'`_";
    const int nkeys = static_cast<int>(std::strlen(KEYS));
    int cpp = static_cast<int>(used.size()) <= nkeys ? 1 : 2;
    auto key = [&](int i) {
        std::string k;
        if (cpp == 1)
            k += KEYS[i];
        else {
            k += KEYS[i / nkeys];
            k += KEYS[i % nkeys];
        }
        return k;
    };
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f) {
        std::fprintf(stderr, "%s:0: cannot create file\n", path.c_str());
        std::exit(1);
    }
    std::fprintf(f, "/* XPM */\n/* written by spritegen from the master palette; do not edit */\n");
    std::fprintf(f, "static char *%s[] = {\n\"%d %d %d %d\",\n", name, c.w, c.h, static_cast<int>(used.size()), cpp);
    for (size_t i = 0; i < used.size(); i++) {
        if (used[i] == NO_COLOR)
            std::fprintf(f, "\"%s c None\",\n", key(static_cast<int>(i)).c_str());
        else
            std::fprintf(f, "\"%s s %s c %s\",\n", key(static_cast<int>(i)).c_str(), g_colors[used[i]].name.c_str(),
                         g_colors[used[i]].hex.c_str());
    }
    for (int y = 0; y < c.h; y++) {
        std::string row;
        for (int x = 0; x < c.w; x++) row += key(slot[get_px(c, x, y)]);
        std::fprintf(f, "\"%s\"%s\n", row.c_str(), y + 1 < c.h ? "," : "");
    }
    std::fprintf(f, "};\n");
    std::fclose(f);
}
