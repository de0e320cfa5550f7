// The window's canvas: the game draws its 320 x 240 logical screen into an
// off-screen colour buffer of exactly that size (one texel per logical pixel),
// and presenting draws that buffer once over the window with nearest
// filtering (2 x 2 window pixels per logical pixel at 640 x 480; in full
// screen over a centred whole multiple, black around it). Without framebuffer
// objects the game draws straight into the window.
#pragma once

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

// Where presenting puts the canvas in the window, in GL's window pixels (y
// from the bottom; see platform/view_scale.h). bands 1: the window is larger
// than that rectangle and is cleared to black around it at every present.
// Without the canvas the caller sets GL's viewport itself.
void set_window_canvas_view(int x, int y, int width, int height, int bands);

// After the GL context was lost (a new video mode): the canvas's GL names are
// gone with it, so it is marked closed without deleting anything.
void forget_window_canvas();
