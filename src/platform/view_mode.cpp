// Video modes. sdl12-compat's own scaling of a GL picture is kept off (see
// init_platform), so the mode's surface is the window's real size and the
// picture's place in it is ours: a whole multiple of 320 x 240, centred.
// Switching modes calls SDL_SetVideoMode again; classic SDL 1.2 may then
// hand out a new GL context, which comes without the textures, the canvas
// or any GL state.
#include "platform/view_mode.h"

#include <stdio.h>
#include <SDL.h>
#include <GL/gl.h>

#include "platform/draw.h"
#include "platform/main_loop.h"
#include "platform/outside_quit.h"
#include "platform/view_scale.h"
#include "platform/window_canvas.h"

int view_fullscreen = 0;
int view_window_width = 640;
int view_window_height = 480;

static int desktop_width = 0;  // pixels; 0 while unknown
static int desktop_height = 0;
static int desktop_known = 0;

int set_video_mode(int fullscreen, int window_width, int window_height) {
    if (!desktop_known) {
        // Before the first mode this is the desktop's mode (SDL 1.2.10 on).
        const SDL_VideoInfo* info = SDL_GetVideoInfo();
        if (info) {
            desktop_width = info->current_w;
            desktop_height = info->current_h;
        }
        desktop_known = 1;
        // A window larger than the screen would open mostly off it: the
        // largest whole scale that fits is taken instead, and said.
        const int scale = window_width / LOGICAL_WIDTH;
        const int fitted = fit_window_scale(scale, desktop_width, desktop_height);
        if (fitted != scale && window_width == scale * LOGICAL_WIDTH && window_height == scale * LOGICAL_HEIGHT) {
            // Said when the window is what opens now; full screen only
            // keeps the smaller window for a later switch.
            if (!fullscreen)
                fprintf(stderr,
                        "kestavim: a x%d window (%d x %d) does not fit the %d x %d screen: x%d (%d x %d) instead\n",
                        scale, window_width, window_height, desktop_width, desktop_height, fitted,
                        fitted * LOGICAL_WIDTH, fitted * LOGICAL_HEIGHT);
            window_width = fitted * LOGICAL_WIDTH;
            window_height = fitted * LOGICAL_HEIGHT;
        }
    }
    view_window_width = window_width;
    view_window_height = window_height;
    int w = window_width, h = window_height;
    if (fullscreen && desktop_width > 0 && desktop_height > 0) {
        w = desktop_width;
        h = desktop_height;
    }
    window_needs_picture = 1;
    // The window may be resized; the picture then takes the largest whole
    // multiple that fits, centred (place_view, copy_canvas_to_window).
    if (!open_game_window(w, h, fullscreen ? SDL_FULLSCREEN : SDL_RESIZABLE)) return -1;
    view_fullscreen = fullscreen ? 1 : 0;
    return 0;
}

void place_view() {
    // The software window places the picture as it copies it in.
    if (window_software_active) return;
    const SDL_Surface* screen = SDL_GetVideoSurface();
    int w = screen ? screen->w : view_window_width;
    int h = screen ? screen->h : view_window_height;
    // A window at its first size is exactly a whole multiple of the picture;
    // full screen and a resized window centre the largest one that fits (a
    // screen below 320 x 240 a smaller picture).
    ViewRect v = fit_view(w, h);
    int bands = v.width != w || v.height != h;
    int gl_y = view_gl_y(&v, h);
    if (window_canvas_active)
        set_window_canvas_view(v.x, gl_y, v.width, v.height, bands);
    else
        glViewport(v.x, gl_y, v.width, v.height);
}

// Sets the mode and keeps the drawing going: 1 with the GL context kept, 2
// renewed (set up again here; the caller reloads the textures), -1 when
// neither this mode nor `fallback` (-1: none) could be set.
static int change_view_mode(int fullscreen, int width, int height, int fallback) {
    // A texture that the old context made (and bound, so that it exists) is
    // unknown to a new one.
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    GLuint probe = 0;
    glGenTextures(1, &probe);
    glBindTexture(GL_TEXTURE_2D, probe);
    glBindTexture(GL_TEXTURE_2D, (GLuint)bound);
    if (set_video_mode(fullscreen, width, height) != 0 &&
        (fallback < 0 || set_video_mode(fallback, view_window_width, view_window_height) != 0))
        return -1;
    watch_display();
    int renewed = probe == 0 || glIsTexture(probe) != GL_TRUE;
    if (renewed) {
        forget_window_canvas();
        setup_gl_state();
        open_window_canvas();
    } else {
        glDeleteTextures(1, &probe);
        if (window_canvas_active) bind_window_canvas();
    }
    place_view();
    return renewed ? 2 : 1;
}

int toggle_view_mode() {
    int want = view_fullscreen ? 0 : 1;
    return change_view_mode(want, view_window_width, view_window_height, !want);
}

int resize_view_window(int width, int height) {
    if (view_fullscreen || width <= 0 || height <= 0) return 0;
    const SDL_Surface* screen = SDL_GetVideoSurface();
    // SDL reports the size the game itself set too.
    if (screen && screen->w == width && screen->h == height) return 0;
    const int old_width = view_window_width, old_height = view_window_height;
    int kept = change_view_mode(0, width, height, -1);
    if (kept < 0) {
        view_window_width = old_width;
        view_window_height = old_height;
        kept = change_view_mode(0, old_width, old_height, -1);
    }
    return kept;
}
