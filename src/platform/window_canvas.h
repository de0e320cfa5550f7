// The window's canvas: the game draws its 320 x 240 logical screen into an
// off-screen colour buffer of exactly that size (one texel per logical pixel),
// and presenting draws that buffer once over the window, 2 x 2 window pixels
// per logical pixel at 640 x 480 (in full screen over a centred whole
// multiple, black around it), by one of two paths:
// - the GL window: the buffer is a texture drawn over the window with nearest
//   filtering (a graphics card's GL); without framebuffer objects the game
//   draws straight into the window;
// - the software window: on a software GL the game draws through an
//   off-screen context, the buffer is read back and copied, each logical
//   pixel an n x n square, into an SDL software window surface. The window's
//   pixels are the same on both paths.
#pragma once
#include <SDL.h>

enum { CANVAS_WIDTH = 320, CANVAS_HEIGHT = 240 };

// 1 while the canvas is open and bound for the game's drawing; 0: direct drawing.
extern int window_canvas_active;

// Opens the canvas in the current GL context after the GL state is set up. The
// framebuffer and viewport bound now are taken as the window's. On success the
// canvas is bound (viewport 320 x 240, cleared to black) and 0 is returned; if
// the GL lacks framebuffer objects or the buffer is incomplete, nothing changes
// and -1 is returned.
int open_window_canvas();

// Draws the canvas over its rectangle of the window (the whole window unless
// set_window_canvas_view says otherwise; blending off, its own texture and
// texture matrix) and leaves the window's framebuffer bound; every other GL
// state the game's drawing relies on (colour, blending, texturing, the bound
// texture, matrices) is as it was. No swap.
void show_window_canvas();

// Binds the canvas again for the next picture (viewport 320 x 240).
void bind_window_canvas();

// Deletes the canvas and binds the window's framebuffer and viewport again.
void close_window_canvas();

// The two ways of presenting (present_path_wanted, window_software_active).
enum { PRESENT_BY_RENDERER = 0, PRESENT_GL_WINDOW = 1, PRESENT_SOFTWARE_WINDOW = 2 };

// Which path open_game_window takes: by the GL renderer (the game's choice),
// or one forced (the test that compares the two paths' pictures).
extern int present_path_wanted;

// 1 while the window is an SDL software surface fed from the off-screen canvas.
extern int window_software_active;

// 1 if a GL renderer string names a software rasterizer (Mesa's llvmpipe,
// softpipe or swrast); 0 for anything else, a null string included.
int gl_renderer_is_software(const char* renderer);

// Opens the window or changes its mode (the GL attributes and SDL's video set
// up by the caller). The first call chooses the path for the whole run: on a
// software GL, or when forced, the window is a software surface and the
// drawing goes to an off-screen GL context, whose state setup_gl_state has
// set; else it is a GL window and the caller sets the GL state up and opens
// the canvas. The window's surface, or 0 if no window could be opened.
SDL_Surface* open_game_window(int width, int height, Uint32 fullscreen_flag);

// Software window: reads the finished canvas back and copies it into the
// window's surface at the largest whole scale that fits (below 320 x 240
// shrunk to fit), centred, black around it (no flip yet).
void copy_canvas_to_window();

// Software window: puts the surface on the screen.
void flip_window();

// Where presenting puts the canvas in the window, in GL's window pixels (y
// from the bottom; see platform/view_scale.h). bands 1: the window is larger
// than that rectangle and is cleared to black around it at every present.
// Without the canvas the caller sets GL's viewport itself.
void set_window_canvas_view(int x, int y, int width, int height, int bands);

// After the GL context was lost (a new video mode): the canvas's GL names are
// gone with it, so it is marked closed without deleting anything.
void forget_window_canvas();
