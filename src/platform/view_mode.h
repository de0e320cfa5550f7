// The video mode: a window of a whole multiple of 320 x 240, or full screen
// at the desktop's size with the picture integer-scaled and centred in black
// (platform/view_scale.h); and the switch between the two while the game runs.
#pragma once

// Whole program, written by set_view_mode.
extern int view_fullscreen;    // 1 while full screen
extern int view_window_width;  // the window's size when not full screen, pixels
extern int view_window_height;

// Sets the video mode (GL, double-buffered): full screen at the desktop's
// size, or a window_width x window_height window, and places the picture in
// it. The desktop's size is read at the first call, before any mode is set;
// a window that would not fit on it then gets the largest whole scale that
// does, with one line on standard error.
// 0 on success; -1 if SDL gave no surface.
int set_video_mode(int fullscreen, int window_width, int window_height);

// Puts the picture where the current mode wants it: the canvas's rectangle,
// or GL's viewport when drawing goes straight to the window. Call after the
// mode is set and the canvas (if any) is open.
void place_view();

// Switches between window and full screen. Returns 1 when the GL context
// survived, 2 when it was renewed: then the GL state and the canvas are set
// up again here and the caller must load the textures again (their GL names
// died with the context); -1 when neither mode could be set (the process
// then ends as at start-up).
int toggle_view_mode();

// The window was resized to width x height (SDL_VIDEORESIZE): the mode is set
// at that size, the picture at the largest whole multiple that fits, centred
// in black. 0 when nothing changed (full screen, the size the window has
// already); else as toggle_view_mode (a size that cannot be set goes back to
// the one before).
int resize_view_window(int width, int height);
