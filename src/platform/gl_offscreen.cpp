// Off-screen rendering with the game's own GL code: Mesa's surfaceless EGL
// platform gives a desktop-GL compatibility context (llvmpipe) without any X
// server; drawing goes into a 320 x 240 RGBA framebuffer object, one texel per
// logical pixel, with the same projection, culling and blending as the window.
#include "platform/gl_offscreen.h"

#include <stdio.h>
#include <string.h>
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>
#include <png.h>

#include "platform/main_loop.h"
#include "platform/texture.h"

// gl_offscreen_close returns at once while this is 0, so the flag also decides whether there is a
// context to tear down.
int gl_offscreen_active = 0;

static EGLDisplay egl_display = EGL_NO_DISPLAY;
static EGLContext egl_context = EGL_NO_CONTEXT;
// Starts zeroed as a static, and a name of 0 means there is nothing to delete.
static OffscreenTarget picture;  // the 320 x 240 buffer the game draws into

// Framebuffer objects are past GL 1.1, so their entry points come from EGL.
static PFNGLGENFRAMEBUFFERSPROC gen_framebuffers;
static PFNGLBINDFRAMEBUFFERPROC bind_framebuffer;
static PFNGLGENRENDERBUFFERSPROC gen_renderbuffers;
static PFNGLBINDRENDERBUFFERPROC bind_renderbuffer;
static PFNGLRENDERBUFFERSTORAGEPROC renderbuffer_storage;
static PFNGLFRAMEBUFFERRENDERBUFFERPROC framebuffer_renderbuffer;
static PFNGLCHECKFRAMEBUFFERSTATUSPROC check_framebuffer_status;
static PFNGLDELETEFRAMEBUFFERSPROC delete_framebuffers;
static PFNGLDELETERENDERBUFFERSPROC delete_renderbuffers;

// Returns 1 only when all nine pointers were found. The target functions below call through them
// unchecked, so this has to succeed before any of those run.
static int load_fbo_calls() {
    gen_framebuffers = (PFNGLGENFRAMEBUFFERSPROC)eglGetProcAddress("glGenFramebuffers");
    bind_framebuffer = (PFNGLBINDFRAMEBUFFERPROC)eglGetProcAddress("glBindFramebuffer");
    gen_renderbuffers = (PFNGLGENRENDERBUFFERSPROC)eglGetProcAddress("glGenRenderbuffers");
    bind_renderbuffer = (PFNGLBINDRENDERBUFFERPROC)eglGetProcAddress("glBindRenderbuffer");
    renderbuffer_storage = (PFNGLRENDERBUFFERSTORAGEPROC)eglGetProcAddress("glRenderbufferStorage");
    framebuffer_renderbuffer = (PFNGLFRAMEBUFFERRENDERBUFFERPROC)eglGetProcAddress("glFramebufferRenderbuffer");
    check_framebuffer_status = (PFNGLCHECKFRAMEBUFFERSTATUSPROC)eglGetProcAddress("glCheckFramebufferStatus");
    delete_framebuffers = (PFNGLDELETEFRAMEBUFFERSPROC)eglGetProcAddress("glDeleteFramebuffers");
    delete_renderbuffers = (PFNGLDELETERENDERBUFFERSPROC)eglGetProcAddress("glDeleteRenderbuffers");
    return gen_framebuffers && bind_framebuffer && gen_renderbuffers && bind_renderbuffer && renderbuffer_storage &&
           framebuffer_renderbuffer && check_framebuffer_status && delete_framebuffers && delete_renderbuffers;
}

// Builds up in order: display, API, config, context, entry points, target, GL state. A call while
// the context is already open returns 0 and leaves the picture as it is.
int gl_offscreen_open() {
    if (gl_offscreen_active) return 0;
    egl_display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, (void*)EGL_DEFAULT_DISPLAY, 0);
    if (egl_display == EGL_NO_DISPLAY) return -1;
    if (!eglInitialize(egl_display, 0, 0)) return -1;
    // EGL creates OpenGL ES contexts unless told otherwise. The binding must come before
    // eglCreateContext, which makes a context for the API bound at that moment.
    if (!eglBindAPI(EGL_OPENGL_API)) {
        eglTerminate(egl_display);
        return -1;
    }
    // The surface type is given as 0 because EGL's default asks for window support; drawing goes
    // to a framebuffer object, so no kind of surface is required.
    static const EGLint config_attribs[] = {
        EGL_RED_SIZE,
        8,
        EGL_GREEN_SIZE,
        8,
        EGL_BLUE_SIZE,
        8,
        EGL_ALPHA_SIZE,
        8,
        EGL_RENDERABLE_TYPE,
        EGL_OPENGL_BIT,
        EGL_SURFACE_TYPE,
        0,
        EGL_NONE,
    };
    EGLConfig config;
    EGLint config_count = 0;
    // eglChooseConfig can succeed with no match at all, so the count is tested too before config
    // is used.
    if (!eglChooseConfig(egl_display, config_attribs, &config, 1, &config_count) || config_count < 1) {
        eglTerminate(egl_display);
        return -1;
    }
    // The compatibility profile keeps glBegin and glEnd, which the drawing primitives are built
    // on.
    static const EGLint context_attribs[] = {
        EGL_CONTEXT_OPENGL_PROFILE_MASK,
        EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT,
        EGL_NONE,
    };
    egl_context = eglCreateContext(egl_display, config, EGL_NO_CONTEXT, context_attribs);
    // The order of the tests matters: the context is made current, with no surface, before the
    // entry points are fetched.
    if (egl_context == EGL_NO_CONTEXT || !eglMakeCurrent(egl_display, EGL_NO_SURFACE, EGL_NO_SURFACE, egl_context) ||
        !load_fbo_calls()) {
        if (egl_context != EGL_NO_CONTEXT) eglDestroyContext(egl_display, egl_context);
        egl_context = EGL_NO_CONTEXT;
        eglTerminate(egl_display);
        return -1;
    }
    // The flag is raised only so that gl_offscreen_close does its work, and that call sets it back
    // to 0. The failed target has already zeroed its names, so it is not deleted twice.
    if (gl_offscreen_target_open(&picture, OFFSCREEN_WIDTH, OFFSCREEN_HEIGHT) != 0) {
        gl_offscreen_active = 1;
        gl_offscreen_close();
        return -1;
    }
    setup_gl_state();
    // The target is bound by now, so this clear gives the picture a defined start: black with
    // alpha 0.
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    memset(texture_slots, 0, sizeof texture_slots);
    gl_offscreen_active = 1;
    return 0;
}

// Leaves the new target bound. After opening a second one, gl_offscreen_bind is needed before
// drawing to the game's picture again.
int gl_offscreen_target_open(OffscreenTarget* t, int width, int height) {
    GLuint names[2] = {0, 0};
    gen_framebuffers(1, &names[0]);
    bind_framebuffer(GL_FRAMEBUFFER, names[0]);
    gen_renderbuffers(1, &names[1]);
    bind_renderbuffer(GL_RENDERBUFFER, names[1]);
    renderbuffer_storage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    framebuffer_renderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, names[1]);
    // The names are stored before the completeness check so that gl_offscreen_target_close can
    // delete them if it fails.
    t->frame_buffer = names[0];
    t->colour_buffer = names[1];
    t->width = width;
    t->height = height;
    if (check_framebuffer_status(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        gl_offscreen_target_close(t);
        return -1;
    }
    // A window's default viewport is the whole window; here that is the buffer.
    glViewport(0, 0, width, height);
    return 0;
}

void gl_offscreen_target_bind(const OffscreenTarget* t) {
    bind_framebuffer(GL_FRAMEBUFFER, t->frame_buffer);
    glViewport(0, 0, t->width, t->height);
}

// Zeroing the names makes a second close harmless; width and height keep their old values.
void gl_offscreen_target_close(OffscreenTarget* t) {
    GLuint frame = t->frame_buffer, colour = t->colour_buffer;
    if (frame) delete_framebuffers(1, &frame);
    if (colour) delete_renderbuffers(1, &colour);
    t->frame_buffer = 0;
    t->colour_buffer = 0;
}

void gl_offscreen_bind() { gl_offscreen_target_bind(&picture); }

// Reads whichever framebuffer is bound, always 320 x 240 pixels, so the game's picture must be
// bound first.
void gl_offscreen_read(uint8_t* rgba) {
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // GL rows run bottom-up; the screen's top row goes first in the buffer.
    static uint8_t rows[OFFSCREEN_WIDTH * OFFSCREEN_HEIGHT * 4];
    glReadPixels(0, 0, OFFSCREEN_WIDTH, OFFSCREEN_HEIGHT, GL_RGBA, GL_UNSIGNED_BYTE, rows);
    const int stride = OFFSCREEN_WIDTH * 4;
    // Each row is 1280 bytes. For y = 0 the source is row 239, at byte 305920; for y = 239 it is
    // row 0.
    for (int y = 0; y < OFFSCREEN_HEIGHT; y++)
        memcpy(rgba + y * stride, rows + (OFFSCREEN_HEIGHT - 1 - y) * stride, stride);
}

void gl_offscreen_close() {
    if (!gl_offscreen_active) return;
    // The buffers go first, since deleting them needs the context current; the context is then
    // released before it is destroyed.
    gl_offscreen_target_close(&picture);
    eglMakeCurrent(egl_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(egl_display, egl_context);
    eglTerminate(egl_display);
    egl_context = EGL_NO_CONTEXT;
    egl_display = EGL_NO_DISPLAY;
    memset(texture_slots, 0, sizeof texture_slots);
    gl_offscreen_active = 0;
}

int write_png_rgba(const char* path, const uint8_t* rgba, int width, int height) {
    FILE* f = fopen(path, "wb");
    if (!f) return -1;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, 0, 0, 0);
    png_infop info = png ? png_create_info_struct(png) : 0;
    if (!png || !info) {
        // Also reached with png null, which libpng accepts and ignores.
        png_destroy_write_struct(&png, &info);
        fclose(f);
        return -1;
    }
    // libpng reports write errors by longjmp; this frame is the only one that needs it.
    if (setjmp(png_jmpbuf(png))) {
        // A libpng error in any call below lands here. f, png and info are not changed after
        // setjmp, so their values still hold after the jump.
        png_destroy_write_struct(&png, &info);
        fclose(f);
        return -1;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // The cast makes the offset a size_t product, so it cannot overflow int. At width 320, row 2
    // starts at byte 2560.
    for (int y = 0; y < height; y++) png_write_row(png, (png_const_bytep)(rgba + (size_t)y * width * 4));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // Buffered data may reach the disk only at fclose, so its result decides between success and
    // failure.
    return fclose(f) == 0 ? 0 : -1;
}
