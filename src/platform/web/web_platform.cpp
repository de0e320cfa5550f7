// The browser's platform pieces: the key state in SDL 1.2's numbering, the
// channel placement of sound effects, the GL calls that the browser's GL
// emulation lacks, and the canvas. The page's canvas is itself the 320 x 240
// logical screen (the page scales it), so there is no off-screen canvas to
// draw into and scale, and no EGL context.
#include "platform/web/web_platform.h"

#include <string.h>
#include <sys/stat.h>
#include <SDL.h>
#include <GL/gl.h>

#include "platform/gl_offscreen.h"
#include "platform/window_canvas.h"

extern "C" {
// From kestavim_web.js.
void kv_place_channel(int channel, int left, int right);
void kv_hold_sound(int held);
}

enum { SDL12_KEYS = 512, WEB_SCAN_BASE = 1024 };

// SDL 1.2 key number and the browser SDL's index for it (1024 + scan code).
// clang-format off
static const int cursor_keys[4][2] = {
    {273, WEB_SCAN_BASE + 82},  // up
    {274, WEB_SCAN_BASE + 81},  // down
    {275, WEB_SCAN_BASE + 79},  // right
    {276, WEB_SCAN_BASE + 80},  // left
};
// clang-format on

const uint8_t* web_key_state(int* count) {
    static uint8_t keys[SDL12_KEYS];
    int n = 0;
    const uint8_t* web = SDL_GetKeyboardState(&n);
    memset(keys, 0, sizeof keys);
    if (web) {
        // Letters, digits and the other keys with a character: the same numbers.
        memcpy(keys, web, n < SDL12_KEYS ? (size_t)n : sizeof keys);
        for (const auto& k : cursor_keys) keys[k[0]] = k[1] < n ? web[k[1]] : 0;
    }
    *count = SDL12_KEYS;
    return keys;
}

void place_web_channel(int channel, int left, int right) { kv_place_channel(channel, left, right); }

void hold_web_sound(int held) { kv_hold_sound(held); }

// GL works in single precision whatever it is given, as desktop GL does with
// these calls.
extern "C" {
void glVertex2d(GLdouble x, GLdouble y) { glVertex2f((GLfloat)x, (GLfloat)y); }

void glTexCoord2d(GLdouble s, GLdouble t) { glTexCoord2f((GLfloat)s, (GLfloat)t); }
}

int gl_offscreen_active = 0;
int window_canvas_active = 0;

int open_window_canvas() { return -1; }

void show_window_canvas() {}
void bind_window_canvas() {}
void close_window_canvas() {}
void set_window_canvas_view(int, int, int, int, int) {}
void forget_window_canvas() {}

// The page's canvas is the screen itself: there is no software window to copy into.
int window_software_active = 0;
void copy_canvas_to_window() {}
void flip_window() {}

SDL_Surface* open_game_window(int width, int height, Uint32 fullscreen_flag) {
    return SDL_SetVideoMode(width, height, 32, SDL_OPENGL | SDL_ANYFORMAT | fullscreen_flag);
}

// The browser's C library answers every umask call with 0777 and keeps
// nothing, so a save written with "the mode a new file would get" would have
// no permission bits, could not be read back and would refuse the next
// write. A real mask, starting as a desktop's usually does.
static mode_t file_mode_mask = 022;

extern "C" mode_t umask(mode_t mask) {
    mode_t old = file_mode_mask;
    file_mode_mask = mask & 0777;
    return old;
}
