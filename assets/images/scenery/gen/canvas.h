// canvas: the drawing surface of the scenery generator. It owns the true-colour picture record that
// every sheet painter draws into, the named colours read from the palette files, the deterministic
// noise and dithering helpers, the signed-distance shapes used by the lettering, and the XPM writer.
//
// All drawing is in whole pixels of the sheet; colours are 0xRRGGBB. A pixel is either transparent
// (written as `None`, the colour key of keyed sheets) or one opaque palette colour: there is no
// partial alpha in the game's sheets, so painters blend only between palette colours (by dithering).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

typedef uint32_t Rgb;  // 0xRRGGBB

// Marks a transparent pixel in a Canvas; never a colour of the palette (those have the top byte 0).
static const uint32_t CANVAS_CLEAR = 0xff000000u;

// One sheet being painted. Lives for one sheet's painting and writing.
struct Canvas {
    int width = 0;                 // pixels
    int height = 0;                // pixels
    std::vector<uint32_t> pixels;  // width * height, rows from the top; CANVAS_CLEAR or an Rgb
};

// The named colours of the palette family: the master file plus the scenery extension.
struct NamedColors {
    std::map<std::string, Rgb> by_name;  // "grass3" -> 0x3f9a3e
};

// A colour ramp: palette colours ordered from dark to light.
struct Ramp {
    std::vector<Rgb> steps;
};

// Reads "name #RRGGBB" lines (comments start with '#' at the line start or after whitespace) and adds
// them to `colors`. On a bad line prints "FILE:LINE: message" and returns false.
bool load_named_colors(const std::string& path, NamedColors& colors);

// The colour of a palette name; a missing name is a programming error of the generator: it prints the
// name and exits with status 1, so a renamed palette entry can never silently turn black.
Rgb color_of(const NamedColors& colors, const std::string& name);

// The ramp of names prefix1..prefixN that exist (for example "green" gives green1..green5).
Ramp ramp_of(const NamedColors& colors, const std::string& prefix);

// A ramp from an explicit list of names, dark to light.
Ramp ramp_list(const NamedColors& colors, const std::vector<std::string>& names);

void canvas_init(Canvas& c, int width, int height, uint32_t fill);
uint32_t canvas_get(const Canvas& c, int x, int y);        // CANVAS_CLEAR outside the canvas
void canvas_put(Canvas& c, int x, int y, uint32_t value);  // ignored outside the canvas
void canvas_fill(Canvas& c, int x, int y, int w, int h, uint32_t value);
// Copies a w x h block from (sx, sy) of `src` to (dx, dy) of `dst`; clear source pixels are skipped.
void canvas_blit(Canvas& dst, int dx, int dy, const Canvas& src, int sx, int sy, int w, int h);

// Deterministic value noise: the same arguments give the same result on every build.
uint32_t hash3(int x, int y, int seed);  // a well-mixed 32-bit value
double hash01(int x, int y, int seed);   // 0 <= value < 1
// Smooth noise 0..1 with the given period in pixels; wraps with `wrap` pixels (0 = no wrap), so that
// 64 x 64 tiles built from it repeat without seams.
double smooth_noise(double x, double y, int period, int wrap, int seed);
// Sum of octaves of smooth_noise (periods halving from `period`), 0..1.
double fractal_noise(double x, double y, int period, int octaves, int wrap, int seed);

// The 4 x 4 ordered-dither threshold at (x, y): (0.5 .. 15.5) / 16.
double bayer4(int x, int y);
// A colour from a ramp at position t (0 = darkest step, 1 = lightest), dithered between the two
// nearest steps by the ordered-dither pattern at (x, y).
Rgb ramp_dither(const Ramp& ramp, double t, int x, int y);
// The nearest ramp step to t without dithering.
Rgb ramp_pick(const Ramp& ramp, double t);

// Distance from (px, py) to the segment (ax, ay)-(bx, by).
double segment_distance(double px, double py, double ax, double ay, double bx, double by);

// Writes the canvas as an XPM 3 file with two characters per pixel and `None` for clear pixels.
// Colours are written in order of first use, so the file reads top-left first. False on a write error.
bool write_xpm(const std::string& path, const Canvas& c, const std::string& name);

// Counts the distinct values of the canvas (clear counts as one). The game's sheets take at most 256.
int count_colors(const Canvas& c);

// One letter of a pixel stamp and the colour it paints.
struct StampInk {
    char key;
    Rgb color;
};

// Paints rows of letters at (x, y): each letter found in `inks` paints its colour, any other letter
// ('.' by convention) leaves the canvas as it is. With `mirror` the rows are read right to left.
void stamp(Canvas& c, int x, int y, const std::vector<const char*>& rows, const std::vector<StampInk>& inks,
           bool mirror = false);
