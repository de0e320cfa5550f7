// The window's canvas. Software GL (llvmpipe) pays for every fragment it
// shades: drawing the game's 150 to 200 quads at the logical size shades a
// quarter of the pixels that drawing them into the 640 x 480 window would.
// The one textured quad that scales the canvas up is itself a window full of
// fragments (on llvmpipe about as much CPU as the whole logical picture), so
// the drawing costs about a fifth less CPU in all, not three quarters less.
// Nearest filtering at exactly 2:1 gives each logical pixel its 2 x 2 window
// pixels, so the window shows the off-screen test picture doubled.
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

int window_canvas_active = 0;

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
static void* gl_proc(const char* name)
{
    if (gl_offscreen_active)
        return (void*)eglGetProcAddress(name);
    return SDL_GL_GetProcAddress(name);
}

static void* gl_proc_suffixed(const char* base, const char* suffix)
{
    char name[64];
    snprintf(name, sizeof name, "%s%s", base, suffix);
    return gl_proc(name);
}

// 1 if the space-separated extension list holds exactly this name.
static int has_extension(const char* list, const char* name)
{
    size_t n = strlen(name);
    for (const char* p = list; p && (p = strstr(p, name)) != 0; p += n)
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == 0))
            return 1;
    return 0;
}

static int load_framebuffer_calls()
{
    const char* version = (const char*)glGetString(GL_VERSION);
    const char* extensions = (const char*)glGetString(GL_EXTENSIONS);
    int major = version ? atoi(version) : 0;
    if (major < 2 && !has_extension(extensions, "GL_ARB_texture_non_power_of_two"))
        return 0;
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

int open_window_canvas()
{
    if (window_canvas_active)
        return 0;
    if (!load_framebuffer_calls())
        return -1;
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

void show_window_canvas()
{
    bind_framebuffer(GL_FRAMEBUFFER, (GLuint)window_framebuffer);
    // glClear ignores the viewport: the whole window, bands included.
    if (window_bands)
        glClear(GL_COLOR_BUFFER_BIT);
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

void bind_window_canvas()
{
    bind_framebuffer(GL_FRAMEBUFFER, canvas_framebuffer);
    glViewport(0, 0, CANVAS_WIDTH, CANVAS_HEIGHT);
}

void close_window_canvas()
{
    if (!window_canvas_active)
        return;
    bind_framebuffer(GL_FRAMEBUFFER, (GLuint)window_framebuffer);
    glViewport(window_viewport[0], window_viewport[1], window_viewport[2], window_viewport[3]);
    if (canvas_framebuffer)
        delete_framebuffers(1, &canvas_framebuffer);
    if (canvas_texture)
        glDeleteTextures(1, &canvas_texture);
    canvas_framebuffer = 0;
    canvas_texture = 0;
    window_canvas_active = 0;
}

void set_window_canvas_view(int x, int y, int width, int height, int bands)
{
    window_viewport[0] = x;
    window_viewport[1] = y;
    window_viewport[2] = width;
    window_viewport[3] = height;
    window_bands = bands;
}

void forget_window_canvas()
{
    canvas_framebuffer = 0;
    canvas_texture = 0;
    window_canvas_active = 0;
}
