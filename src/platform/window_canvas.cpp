// The window's canvas. Software GL (llvmpipe) pays for every fragment it
// shades: drawing the game's 150 to 200 quads at the logical size shades a
// quarter of the pixels that drawing them into the 640 x 480 window would.
// The one textured quad that scales the canvas up is itself a window full of
// fragments (on llvmpipe about as much CPU as the whole logical picture), so
// the drawing costs about a fifth less CPU in all, not three quarters less.
// Nearest filtering at exactly 2:1 gives each logical pixel its 2 x 2 window
// pixels, so the window shows the off-screen test picture doubled.
//
// On a software GL the scaling quad is the costliest draw of the frame, so
// there the canvas is read back (0.3 MB) and doubled into the window's
// surface on the CPU, a plain copy, which costs less than llvmpipe shading a
// window of fragments and waking its threads for it.
//
// Framebuffer objects are past GL 1.1: the entry points are looked up at run
// time (the core names from GL 3.0 or ARB_framebuffer_object, else the EXT
// ones), and the canvas needs a texture of 320 x 240, not a power of two.
#include "platform/window_canvas.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <SDL.h>
#include <EGL/egl.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include "platform/gl_offscreen.h"
#include "platform/view_scale.h"

int window_canvas_active = 0;
int present_path_wanted = PRESENT_BY_RENDERER;
int window_software_active = 0;

static GLuint canvas_framebuffer = 0;
static GLuint canvas_texture = 0;
static GLint window_framebuffer = 0;  // what was bound when the canvas opened: the window's
static GLint window_viewport[4] = {0, 0, 0, 0};
static int window_bands = 0;  // 1: clear the window around the canvas's rectangle

static PFNGLGENFRAMEBUFFERSPROC gen_framebuffers;
static PFNGLBINDFRAMEBUFFERPROC bind_framebuffer;
static PFNGLFRAMEBUFFERTEXTURE2DPROC framebuffer_texture_2d;
static PFNGLCHECKFRAMEBUFFERSTATUSPROC check_framebuffer_status;
static PFNGLDELETEFRAMEBUFFERSPROC delete_framebuffers;

// The window's context comes from SDL; the off-screen one (tests) from EGL.
static void* gl_proc(const char* name) {
    if (gl_offscreen_active) return (void*)eglGetProcAddress(name);
    return SDL_GL_GetProcAddress(name);
}

static void* gl_proc_suffixed(const char* base, const char* suffix) {
    char name[64];
    snprintf(name, sizeof name, "%s%s", base, suffix);
    return gl_proc(name);
}

// 1 if the space-separated extension list holds exactly this name.
static int has_extension(const char* list, const char* name) {
    size_t n = strlen(name);
    for (const char* p = list; p && (p = strstr(p, name)) != 0; p += n)
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == 0)) return 1;
    return 0;
}

static int load_framebuffer_calls() {
    const char* version = (const char*)glGetString(GL_VERSION);
    const char* extensions = (const char*)glGetString(GL_EXTENSIONS);
    int major = version ? atoi(version) : 0;
    if (major < 2 && !has_extension(extensions, "GL_ARB_texture_non_power_of_two")) return 0;
    // A GL lookup may hand out an address for any name, so the version and the
    // extension list decide which names exist.
    const char* suffix;
    if (major >= 3 || has_extension(extensions, "GL_ARB_framebuffer_object"))
        suffix = "";
    else if (has_extension(extensions, "GL_EXT_framebuffer_object"))
        suffix = "EXT";
    else
        return 0;
    gen_framebuffers = (PFNGLGENFRAMEBUFFERSPROC)gl_proc_suffixed("glGenFramebuffers", suffix);
    bind_framebuffer = (PFNGLBINDFRAMEBUFFERPROC)gl_proc_suffixed("glBindFramebuffer", suffix);
    framebuffer_texture_2d = (PFNGLFRAMEBUFFERTEXTURE2DPROC)gl_proc_suffixed("glFramebufferTexture2D", suffix);
    check_framebuffer_status = (PFNGLCHECKFRAMEBUFFERSTATUSPROC)gl_proc_suffixed("glCheckFramebufferStatus", suffix);
    delete_framebuffers = (PFNGLDELETEFRAMEBUFFERSPROC)gl_proc_suffixed("glDeleteFramebuffers", suffix);
    return gen_framebuffers && bind_framebuffer && framebuffer_texture_2d && check_framebuffer_status &&
           delete_framebuffers;
}

int open_window_canvas() {
    if (window_canvas_active) return 0;
    if (!load_framebuffer_calls()) return -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &window_framebuffer);
    glGetIntegerv(GL_VIEWPORT, window_viewport);
    GLint old_texture = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &old_texture);
    glGenTextures(1, &canvas_texture);
    glBindTexture(GL_TEXTURE_2D, canvas_texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, CANVAS_WIDTH, CANVAS_HEIGHT, 0, GL_RGBA, GL_UNSIGNED_BYTE, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, (GLuint)old_texture);
    gen_framebuffers(1, &canvas_framebuffer);
    bind_framebuffer(GL_FRAMEBUFFER, canvas_framebuffer);
    framebuffer_texture_2d(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, canvas_texture, 0);
    // A texture that could not be stored leaves the attachment, and so the
    // framebuffer, incomplete.
    if (check_framebuffer_status(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        window_canvas_active = 1;
        close_window_canvas();
        return -1;
    }
    window_canvas_active = 1;
    bind_window_canvas();
    glClear(GL_COLOR_BUFFER_BIT);
    return 0;
}

void show_window_canvas() {
    bind_framebuffer(GL_FRAMEBUFFER, (GLuint)window_framebuffer);
    // glClear ignores the viewport: the whole window, bands included.
    if (window_bands) glClear(GL_COLOR_BUFFER_BIT);
    glViewport(window_viewport[0], window_viewport[1], window_viewport[2], window_viewport[3]);
    // The game's colour, blending, texturing, bound texture, texture
    // environment and matrix mode come back with the pop.
    glPushAttrib(GL_CURRENT_BIT | GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_TEXTURE_BIT | GL_TRANSFORM_BIT);
    glDisable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, canvas_texture);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glLoadIdentity();
    // The logical screen's corners, clockwise on the screen like every quad of
    // the game (the same projection and culling). GL keeps the canvas's rows
    // bottom-up, so the top of the screen is t = 1.
    glBegin(GL_QUADS);
    glTexCoord2i(0, 0);
    glVertex2i(0, CANVAS_HEIGHT);
    glTexCoord2i(0, 1);
    glVertex2i(0, 0);
    glTexCoord2i(1, 1);
    glVertex2i(CANVAS_WIDTH, 0);
    glTexCoord2i(1, 0);
    glVertex2i(CANVAS_WIDTH, CANVAS_HEIGHT);
    glEnd();
    glPopMatrix();
    glPopAttrib();
}

void bind_window_canvas() {
    bind_framebuffer(GL_FRAMEBUFFER, canvas_framebuffer);
    glViewport(0, 0, CANVAS_WIDTH, CANVAS_HEIGHT);
}

void close_window_canvas() {
    if (!window_canvas_active) return;
    bind_framebuffer(GL_FRAMEBUFFER, (GLuint)window_framebuffer);
    glViewport(window_viewport[0], window_viewport[1], window_viewport[2], window_viewport[3]);
    if (canvas_framebuffer) delete_framebuffers(1, &canvas_framebuffer);
    if (canvas_texture) glDeleteTextures(1, &canvas_texture);
    canvas_framebuffer = 0;
    canvas_texture = 0;
    window_canvas_active = 0;
}

int gl_renderer_is_software(const char* renderer) {
    if (!renderer) return 0;
    static const char* const names[] = {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"};
    for (const char* name : names)
        if (strstr(renderer, name)) return 1;
    return 0;
}

SDL_Surface* open_game_window(int width, int height, Uint32 fullscreen_flag) {
    // The off-screen context answers which GL this machine has before any
    // window exists; on a graphics card it is closed again. A later mode
    // change keeps the path and, on the software window, the context.
    static int path_chosen = 0;
    const int first_open = !path_chosen;
    if (first_open) {
        path_chosen = 1;
        if (present_path_wanted != PRESENT_GL_WINDOW && gl_offscreen_open() == 0) {
            window_software_active = present_path_wanted == PRESENT_SOFTWARE_WINDOW ||
                                     gl_renderer_is_software((const char*)glGetString(GL_RENDERER));
            if (!window_software_active) gl_offscreen_close();
        }
        if (window_software_active) {
            // SDL 2 under sdl12-compat shows a software surface through a
            // renderer and a window framebuffer of its own, by default through
            // GL: that would shade the window again, and its GLX context cannot
            // be made current on a thread that holds the EGL one. The software
            // renderer on X11's own framebuffer is a plain copy (values the
            // user set are kept).
            setenv("SDL_RENDER_DRIVER", "software", 0);
            setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 0);
        }
    }
    if (window_software_active) {
        // The exact depth asked for (no SDL_ANYFORMAT): 4 bytes per pixel.
        SDL_Surface* screen = SDL_SetVideoMode(width, height, 32, SDL_SWSURFACE | fullscreen_flag);
        if (screen && screen->format->BytesPerPixel == 4) return screen;
        if (!first_open) return 0;
        // A first window that cannot be a 32-bit software surface falls back
        // to the GL window for the whole run.
        gl_offscreen_close();
        window_software_active = 0;
    }
    return SDL_SetVideoMode(width, height, 32, SDL_OPENGL | SDL_ANYFORMAT | fullscreen_flag);
}

// Fills the part of the surface outside `v` with black.
static void clear_bands(SDL_Surface* screen, const ViewRect& v) {
    const Uint32 black = SDL_MapRGB(screen->format, 0, 0, 0);
    SDL_Rect bands[4] = {
        {0, 0, (Uint16)screen->w, (Uint16)(v.y > 0 ? v.y : 0)},
        {0, (Sint16)(v.y + v.height), (Uint16)screen->w,
         (Uint16)(screen->h > v.y + v.height ? screen->h - v.y - v.height : 0)},
        {0, (Sint16)v.y, (Uint16)(v.x > 0 ? v.x : 0), (Uint16)v.height},
        {(Sint16)(v.x + v.width), (Sint16)v.y, (Uint16)(screen->w > v.x + v.width ? screen->w - v.x - v.width : 0),
         (Uint16)v.height},
    };
    for (SDL_Rect& r : bands)
        if (r.w > 0 && r.h > 0) SDL_FillRect(screen, &r, black);
}

// The window's pixel for one RGBA texel of the canvas.
static inline Uint32 pixel_value(const SDL_PixelFormat* f, const uint8_t* p) {
    return (Uint32)(p[0] >> f->Rloss) << f->Rshift | (Uint32)(p[1] >> f->Gloss) << f->Gshift |
           (Uint32)(p[2] >> f->Bloss) << f->Bshift | f->Amask;
}

void copy_canvas_to_window() {
    SDL_Surface* screen = SDL_GetVideoSurface();
    if (!screen) return;
    // GL keeps rows bottom-up; the read waits for the drawing to end.
    static uint8_t rows[CANVAS_WIDTH * CANVAS_HEIGHT * 4];
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, CANVAS_WIDTH, CANVAS_HEIGHT, GL_RGBA, GL_UNSIGNED_BYTE, rows);
    const ViewRect v = fit_view(screen->w, screen->h);
    const int bands = v.width != screen->w || v.height != screen->h;
    if (bands) clear_bands(screen, v);
    if (SDL_MUSTLOCK(screen) && SDL_LockSurface(screen) < 0) return;
    const SDL_PixelFormat* f = screen->format;
    const int n = v.scale;
    if (n < 1) {
        // A screen below 320 x 240 shows the picture shrunk: each window
        // pixel takes the nearest logical one.
        for (int y = 0; y < v.height; y++) {
            const uint8_t* src = rows + (CANVAS_HEIGHT - 1 - y * CANVAS_HEIGHT / v.height) * CANVAS_WIDTH * 4;
            Uint32* out = (Uint32*)((uint8_t*)screen->pixels + (v.y + y) * screen->pitch) + v.x;
            for (int x = 0; x < v.width; x++) out[x] = pixel_value(f, src + 4 * (x * CANVAS_WIDTH / v.width));
        }
        if (SDL_MUSTLOCK(screen)) SDL_UnlockSurface(screen);
        return;
    }
    // A window always holds the whole picture; a check keeps a surface of
    // another size from being written outside.
    const int inside = v.x >= 0 && v.y >= 0 && v.x + v.width <= screen->w && v.y + v.height <= screen->h;
    for (int y = 0; y < CANVAS_HEIGHT; y++) {
        const uint8_t* src = rows + (CANVAS_HEIGHT - 1 - y) * CANVAS_WIDTH * 4;
        const int top = v.y + n * y;
        // Each logical pixel becomes an n x n square: one window row is
        // filled, the other n - 1 are copies of it.
        for (int dy = 0; dy < n; dy++) {
            const int sy = top + dy;
            if (sy < 0 || sy >= screen->h) continue;
            Uint32* row = (Uint32*)((uint8_t*)screen->pixels + sy * screen->pitch);
            if (inside && dy > 0) {
                memcpy(row + v.x, (uint8_t*)screen->pixels + top * screen->pitch + 4 * v.x, 4 * (size_t)v.width);
                continue;
            }
            const uint8_t* p = src;
            if (inside) {
                Uint32* out = row + v.x;
                for (int x = 0; x < CANVAS_WIDTH; x++, p += 4) {
                    const Uint32 c = pixel_value(f, p);
                    for (int dx = 0; dx < n; dx++) *out++ = c;
                }
                continue;
            }
            for (int x = 0; x < CANVAS_WIDTH; x++, p += 4) {
                const Uint32 c = pixel_value(f, p);
                for (int dx = 0; dx < n; dx++) {
                    const int sx = v.x + n * x + dx;
                    if (sx >= 0 && sx < screen->w) row[sx] = c;
                }
            }
        }
    }
    if (SDL_MUSTLOCK(screen)) SDL_UnlockSurface(screen);
}

void flip_window() {
    SDL_Surface* screen = SDL_GetVideoSurface();
    if (screen) SDL_Flip(screen);
}

void set_window_canvas_view(int x, int y, int width, int height, int bands) {
    window_viewport[0] = x;
    window_viewport[1] = y;
    window_viewport[2] = width;
    window_viewport[3] = height;
    window_bands = bands;
}

void forget_window_canvas() {
    canvas_framebuffer = 0;
    canvas_texture = 0;
    window_canvas_active = 0;
}
