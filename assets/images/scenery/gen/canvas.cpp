// canvas: the drawing surface, named colours, noise, dithering and the XPM writer of the scenery
// generator (see canvas.h).
#include "canvas.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

// Supplies the sheet painters with colours, patterns and a pixel array, and saves the result.
// Palette lines fill a map of names, ramps are drawn from that map, and noise or dither thresholds
// choose a step of a ramp. Fill, blit and stamp go through canvas_get and canvas_put, whose bounds
// checks let shapes hang over the edge. canvas_init has to come before drawing. Nothing is
// remembered between calls, so equal arguments give equal pictures.
bool load_named_colors(const std::string& path, NamedColors& colors) {
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "%s:0: cannot open palette file\n", path.c_str());
        return false;
    }
    std::string line;
    int line_no = 0;
    while (std::getline(in, line)) {
        ++line_no;
        // A '#' at the start or after whitespace opens a comment; the one in "#RRGGBB" follows a space
        // too, so comments are recognised only before the name or after the colour.
        std::istringstream words(line);
        std::string name, value, rest;
        if (!(words >> name) || name[0] == '#') continue;
        // Seven characters are the '#' and six digits; short forms such as "#fff" are refused.
        if (!(words >> value) || value.size() != 7 || value[0] != '#') {
            std::fprintf(stderr, "%s:%d: expected \"name #RRGGBB\"\n", path.c_str(), line_no);
            return false;
        }
        char* end = nullptr;
        unsigned long rgb = std::strtoul(value.c_str() + 1, &end, 16);
        // strtoul stops at the first character that is not hexadecimal: "#12g456" leaves end on
        // the 'g'.
        if (*end != '\0') {
            std::fprintf(stderr, "%s:%d: bad colour \"%s\"\n", path.c_str(), line_no, value.c_str());
            return false;
        }
        if ((words >> rest) && rest[0] != '#') {
            std::fprintf(stderr, "%s:%d: unexpected text after the colour\n", path.c_str(), line_no);
            return false;
        }
        // A name given again replaces the earlier colour, so the order in which palette files are
        // loaded matters.
        colors.by_name[name] = (Rgb)rgb;
    }
    return true;
}

Rgb color_of(const NamedColors& colors, const std::string& name) {
    auto it = colors.by_name.find(name);
    if (it == colors.by_name.end()) {
        std::fprintf(stderr, "scenery_gen: the palette has no colour \"%s\"\n", name.c_str());
        std::exit(1);
    }
    return it->second;
}

Ramp ramp_of(const NamedColors& colors, const std::string& prefix) {
    Ramp r;
    for (int i = 1; i < 10; ++i) {
        auto it = colors.by_name.find(prefix + std::to_string(i));
        // The first gap ends the ramp: with steps 1, 2 and 4 in the palette only 1 and 2 are
        // taken.
        if (it == colors.by_name.end()) break;
        r.steps.push_back(it->second);
    }
    if (r.steps.empty()) {
        std::fprintf(stderr, "scenery_gen: the palette has no ramp \"%s1..\"\n", prefix.c_str());
        std::exit(1);
    }
    return r;
}

Ramp ramp_list(const NamedColors& colors, const std::vector<std::string>& names) {
    Ramp r;
    for (const std::string& n : names) r.steps.push_back(color_of(colors, n));
    return r;
}

void canvas_init(Canvas& c, int width, int height, uint32_t fill) {
    c.width = width;
    c.height = height;
    // assign replaces all old pixels, so a used canvas can be initialised again.
    c.pixels.assign((size_t)width * height, fill);
}

uint32_t canvas_get(const Canvas& c, int x, int y) {
    if (x < 0 || y < 0 || x >= c.width || y >= c.height) return CANVAS_CLEAR;
    return c.pixels[(size_t)y * c.width + x];
}

void canvas_put(Canvas& c, int x, int y, uint32_t value) {
    if (x < 0 || y < 0 || x >= c.width || y >= c.height) return;
    c.pixels[(size_t)y * c.width + x] = value;
}

void canvas_fill(Canvas& c, int x, int y, int w, int h, uint32_t value) {
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) canvas_put(c, i, j, value);
}

void canvas_blit(Canvas& dst, int dx, int dy, const Canvas& src, int sx, int sy, int w, int h) {
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            // A source position outside src reads as clear and is therefore skipped too.
            uint32_t v = canvas_get(src, sx + i, sy + j);
            if (v != CANVAS_CLEAR) canvas_put(dst, dx + i, dy + j, v);
        }
}

uint32_t hash3(int x, int y, int seed) {
    // The casts let negative coordinates wrap as unsigned values. Different multipliers keep (x,
    // y) and (y, x) apart.
    uint32_t h = (uint32_t)x * 0x8da6b343u ^ (uint32_t)y * 0xd8163841u ^ (uint32_t)seed * 0xcb1ab31fu;
    // Multiplication carries bits only upwards; the shifts bring the high bits back down between
    // the steps.
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    h *= 0x297a2d39u;
    h ^= h >> 15;
    return h;
}

// Keeps the top 24 bits and divides by 2^24, so the largest result is 16777215 / 16777216, just
// below 1.
double hash01(int x, int y, int seed) { return (hash3(x, y, seed) >> 8) / 16777216.0; }

static int wrap_index(int i, int n) {
    if (n <= 0) return i;
    // In C++ the remainder takes the sign of i: -1 % 4 is -1, which becomes 3 below. An n of 0
    // means no wrapping.
    int r = i % n;
    return r < 0 ? r + n : r;
}

double smooth_noise(double x, double y, int period, int wrap, int seed) {
    double gx = x / period, gy = y / period;
    // With wrap 64 and period 16 there are 4 cells, and lattice point 4 reads the value of point
    // 0. The seam closes only if period divides wrap.
    int cells = wrap > 0 ? wrap / period : 0;  // lattice points per wrap
    // floor, not a plain cast, keeps the fraction in 0..1 left of zero: -0.25 gives cell -1 and
    // fraction 0.75.
    int x0 = (int)std::floor(gx), y0 = (int)std::floor(gy);
    double fx = gx - x0, fy = gy - y0;
    // Smoothstep weights keep the lattice from showing as creases.
    double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    double v00 = hash01(wrap_index(x0, cells), wrap_index(y0, cells), seed);
    double v10 = hash01(wrap_index(x0 + 1, cells), wrap_index(y0, cells), seed);
    double v01 = hash01(wrap_index(x0, cells), wrap_index(y0 + 1, cells), seed);
    double v11 = hash01(wrap_index(x0 + 1, cells), wrap_index(y0 + 1, cells), seed);
    double a = v00 + (v10 - v00) * sx, b = v01 + (v11 - v01) * sx;
    return a + (b - a) * sy;
}

double fractal_noise(double x, double y, int period, int octaves, int wrap, int seed) {
    double sum = 0, weight = 0, amp = 1;
    // The period test stops the halving before it reaches 0: from period 4, at most 4, 2 and 1 are
    // used.
    for (int o = 0; o < octaves && period >= 1; ++o) {
        // Each octave gets its own seed; otherwise the finer layers would repeat the values of the
        // coarse one.
        sum += amp * smooth_noise(x, y, period, wrap, seed + o * 101);
        weight += amp;
        amp *= 0.5;
        period /= 2;
    }
    // Dividing by the summed weights, 1.75 for three octaves, brings the result back to 0..1. At
    // least one octave must have run.
    return sum / weight;
}

double bayer4(int x, int y) {
    static const int m[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    // The half keeps thresholds between 0.03125 and 0.96875, so a fraction of 0 never picks the
    // upper step.
    return (m[wrap_index(y, 4)][wrap_index(x, 4)] + 0.5) / 16.0;
}

Rgb ramp_dither(const Ramp& ramp, double t, int x, int y) {
    int n = (int)ramp.steps.size();
    if (t <= 0) return ramp.steps[0];
    if (t >= 1) return ramp.steps[n - 1];
    // With five steps and t = 0.6, p is 2.4: step 2 with fraction 0.4. At (0, 0) the threshold
    // 0.03125 gives step 3, at (1, 0) 0.53125 gives step 2.
    double p = t * (n - 1);
    int i = (int)p;
    double f = p - i;
    // Covers a ramp of one step, and a t so close to 1 that the product rounds up to the last
    // step.
    if (i >= n - 1) return ramp.steps[n - 1];
    return f > bayer4(x, y) ? ramp.steps[i + 1] : ramp.steps[i];
}

Rgb ramp_pick(const Ramp& ramp, double t) {
    int n = (int)ramp.steps.size();
    int i = (int)std::lround(t * (n - 1));
    if (i < 0) i = 0;
    if (i > n - 1) i = n - 1;
    return ramp.steps[i];
}

double segment_distance(double px, double py, double ax, double ay, double bx, double by) {
    double dx = bx - ax, dy = by - ay;
    double len2 = dx * dx + dy * dy;
    // The position of the nearest point along the segment, clamped below to its ends. A segment of
    // no length uses point a.
    double t = len2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0;
    if (t < 0) t = 0;
    if (t > 1) t = 1;
    double ex = ax + t * dx - px, ey = ay + t * dy - py;
    return std::sqrt(ex * ex + ey * ey);
}

int count_colors(const Canvas& c) {
    std::map<uint32_t, int> seen;
    for (uint32_t v : c.pixels) seen[v] = 1;
    return (int)seen.size();
}

bool write_xpm(const std::string& path, const Canvas& c, const std::string& name) {
    // Two characters per pixel from a fixed alphabet: 64 x 64 codes, more than the 256 allowed.
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+-";
    std::map<uint32_t, int> code_of;
    std::vector<uint32_t> order;
    // Codes are numbered by first appearance; order and code_of are inverses of each other.
    for (uint32_t v : c.pixels)
        if (code_of.find(v) == code_of.end()) {
            code_of[v] = (int)order.size();
            order.push_back(v);
        }
    std::string out;
    out += "/* XPM */\nstatic char *" + name + "[] = {\n";
    char buf[128];
    std::snprintf(buf, sizeof buf, "\"%d %d %d 2\",\n", c.width, c.height, (int)order.size());
    out += buf;
    // The code number in base 64: 70 is 1 * 64 + 6, written "bg".
    auto code = [&](int i) { return std::string(1, alphabet[i / 64]) + alphabet[i % 64]; };
    for (size_t i = 0; i < order.size(); ++i) {
        if (order[i] == CANVAS_CLEAR)
            std::snprintf(buf, sizeof buf, "\"%s c None\",\n", code((int)i).c_str());
        else
            std::snprintf(buf, sizeof buf, "\"%s c #%06x\",\n", code((int)i).c_str(), order[i]);
        out += buf;
    }
    for (int y = 0; y < c.height; ++y) {
        out += '"';
        for (int x = 0; x < c.width; ++x) out += code(code_of[c.pixels[(size_t)y * c.width + x]]);
        out += y + 1 < c.height ? "\",\n" : "\"\n";
    }
    out += "};\n";
    // Binary mode keeps line ends the same on every platform.
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "%s:0: cannot write\n", path.c_str());
        return false;
    }
    bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    // fclose stands first so that it runs even after a failed write. It also flushes, so a full
    // disk may only show up here.
    ok = std::fclose(f) == 0 && ok;
    if (!ok) std::fprintf(stderr, "%s:0: write failed\n", path.c_str());
    return ok;
}

void stamp(Canvas& c, int x, int y, const std::vector<const char*>& rows, const std::vector<StampInk>& inks,
           bool mirror) {
    for (size_t j = 0; j < rows.size(); ++j) {
        int len = (int)std::strlen(rows[j]);
        for (int i = 0; i < len; ++i) {
            char k = rows[j][mirror ? len - 1 - i : i];
            // The search does not stop at a match, so if a key is listed twice the later colour
            // stays.
            for (const StampInk& ink : inks)
                if (ink.key == k) canvas_put(c, x + i, y + (int)j, ink.color);
        }
    }
}
