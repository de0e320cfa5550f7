// Immediate-mode drawing on the 320 x 240 logical screen: clear/present,
// colour, flat and textured quads with flips and rotation, fixed 16 x 24 text,
// and the 256-step sine and cosine tables.
#pragma once

enum { ANGLE_STEPS = 256 };  // one full turn

// Sprite flags.
enum { FLIP_H = 1, FLIP_V = 2 };

// sin / cos of i * 6.2832 / 256; filled once by init_trig_tables, then read only.
extern double sin_table[ANGLE_STEPS];
extern double cos_table[ANGLE_STEPS];

// Fills sin_table and cos_table (6.2832 stands for a full turn, on purpose).
void init_trig_tables();

// r * sin_table[angle] / r * cos_table[angle], truncated toward zero; angle 0..255.
int scaled_sin(int angle, int r);
int scaled_cos(int angle, int r);

// Clears the colour buffer (to black): the canvas while the window has one.
void clear_screen();

// Ends the finished picture: scales the canvas to the window if there is one
// and sets GL to work on it; show_presented_frame puts it on the screen.
// Off-screen it only finishes GL.
void present_frame();

// 1 when the window may no longer show the last picture presented (it was
// uncovered, or its video mode changed); present_frame sets it to 0. Set by
// poll_events and the video mode; read by a screen that draws only when its
// picture changes (the pause).
extern int window_needs_picture;

// Swaps buffers if a picture was presented since the last call, then draws
// into the canvas again. The frame wait calls it as the wait ends, so every
// picture appears on the frame schedule, however long it took to draw.
void show_presented_frame();

// Sets the current colour; each value keeps its low 8 bits (-1 -> 255, 256 -> 0).
void set_color(int r, int g, int b, int a);

// Switches 2D texturing on (1) or off (0); fill_rect wants it off.
void set_texturing(int on);

// Flat quad, logical pixels.
void fill_rect(double x, double y, double w, double h);

// Textured quad: destination (x, y, w, h) in logical pixels, source
// (u, v, uw, vh) in texels of the bound texture.
void draw_quad(double x, double y, double w, double h, double u, double v, double uw, double vh);

// Textured quad with mirror flags (FLIP_H, FLIP_V), integer coordinates.
void draw_sprite(int x, int y, int w, int h, int u, int v, int uw, int vh, int flags);

// Textured quad turned clockwise by angle (0..255, 256 steps per turn) about
// the centre of its destination; sizes halved by truncating integer division.
void draw_sprite_rotated(int x, int y, int w, int h, int u, int v, int uw, int vh, int angle, int flags);

// Around drawing laid over a finished picture (the volume overlay): keeps
// the colour, texturing, blending, the bound texture and its texel scale, so
// the next picture starts from the state the screens left. Desktop GL only;
// in the browser both do nothing (its GL has no attribute stack).
void push_draw_state();
void pop_draw_state();
