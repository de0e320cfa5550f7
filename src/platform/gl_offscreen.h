// Off-screen GL for tests, the simulator and tools: an EGL surfaceless
// context (Mesa llvmpipe, compatibility profile) drawing into a 320 x 240
// framebuffer object with the game's own GL state, and a PNG writer for the
// read-backs.
#pragma once
#include <stdint.h>

enum { OFFSCREEN_WIDTH = 320, OFFSCREEN_HEIGHT = 240 };

// 1 while the off-screen context is current (present_frame then only finishes GL).
extern int gl_offscreen_active;

// Creates the context and the framebuffer, makes them current and runs
// setup_gl_state. 0 on success, -1 if EGL or GL cannot give it.
int gl_offscreen_open();

// A framebuffer object with one RGBA8 colour buffer in the off-screen
// context: the game's picture, or a stand-in for a window in tests. Written by
// gl_offscreen_target_open and _close; lives from one to the other.
struct OffscreenTarget {
    unsigned frame_buffer, colour_buffer;  // GL names; 0 when closed
    int width, height;                     // pixels
};

// Makes a width x height target, binds it and sets the viewport to the whole
// of it. 0 on success, -1 (nothing left behind) if GL cannot complete it.
// Only while the context is open.
int gl_offscreen_target_open(OffscreenTarget* t, int width, int height);

// Binds the target for drawing and reading, the viewport on the whole of it.
void gl_offscreen_target_bind(const OffscreenTarget* t);

// Deletes the target's buffers.
void gl_offscreen_target_close(OffscreenTarget* t);

// Binds the game's 320 x 240 picture again, the viewport on the whole of it.
void gl_offscreen_bind();

// Reads the framebuffer into rgba (320 * 240 * 4 bytes), top screen row first.
void gl_offscreen_read(uint8_t* rgba);

// Destroys the context (texture slots are cleared, their names being gone).
void gl_offscreen_close();

// Writes an RGBA image (rows from the top) as an 8-bit RGBA PNG. 0 or -1.
int write_png_rgba(const char* path, const uint8_t* rgba, int width, int height);
