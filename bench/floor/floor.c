/*
 * kv-floor: the least program that shows a full picture the way the game does, the yardstick the game's cost is
 * measured against. The game's window (640 x 480, the same GL attributes, the same sdl12-compat setting, no
 * cursor), the game's 17, 17, 16 ms frame schedule, four llvmpipe threads, and every frame: one 320 x 240 textured
 * quad drawn into a 320 x 240 canvas (a framebuffer object), the canvas drawn over the whole window with nearest
 * filtering, a flush, and the swap as the frame's wait ends. No audio, no data, no game. It stays as it is
 * whatever the game does. Escape or closing the window ends it (status 1, as the game).
 */
#include <SDL.h>
#include <GL/gl.h>
#include <GL/glext.h>
#include <stdlib.h>

enum { W = 320, H = 240 };

static uint32_t schedule_tick;
static int pace_phase;

/* The game's frame wait: periods of 17, 17 and 16 ms in turn, the schedule advanced by the period, at least
 * 2 ms of sleep, and a reset to the clock when more than 50 ms behind. */
static void wait_frame(void) {
    pace_phase = pace_phase == 2 ? 0 : pace_phase + 1;
    uint32_t period = pace_phase == 0 ? 16 : 17;
    SDL_Delay(2);
    uint32_t now;
    for (;;) {
        now = SDL_GetTicks();
        if (now >= schedule_tick + period || now < schedule_tick) break;
        SDL_Delay(1);
    }
    if (now < schedule_tick) schedule_tick = SDL_GetTicks();
    schedule_tick += period;
    if (now > schedule_tick + 50) schedule_tick = SDL_GetTicks();
}

static GLuint make_texture(int w, int h, const void* pixels) {
    GLuint t;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    return t;
}

/* One quad over the 320 x 240 logical screen (y down), the texture's rows as GL keeps them (bottom-up if flip). */
static void screen_quad(int flip) {
    glBegin(GL_QUADS);
    glTexCoord2i(0, flip ? 0 : 1);
    glVertex2i(0, H);
    glTexCoord2i(0, flip ? 1 : 0);
    glVertex2i(0, 0);
    glTexCoord2i(1, flip ? 1 : 0);
    glVertex2i(W, 0);
    glTexCoord2i(1, flip ? 0 : 1);
    glVertex2i(W, H);
    glEnd();
}

int main(int argc, char** argv) {
    (void)argc;
    (void)argv;
    setenv("SDL12COMPAT_OPENGL_SCALING", "0", 0);
    setenv("LP_NUM_THREADS", "4", 0);
    if (SDL_Init(SDL_INIT_VIDEO) < 0) return 1;
    atexit(SDL_Quit);
    SDL_WM_SetCaption("KESTAVIM-FLOOR", "");
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 5);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 5);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 5);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    if (!SDL_SetVideoMode(640, 480, 32, SDL_OPENGL | SDL_ANYFORMAT)) return 1;
    SDL_ShowCursor(SDL_DISABLE);
    PFNGLGENFRAMEBUFFERSPROC gen_framebuffers = (PFNGLGENFRAMEBUFFERSPROC)SDL_GL_GetProcAddress("glGenFramebuffers");
    PFNGLBINDFRAMEBUFFERPROC bind_framebuffer = (PFNGLBINDFRAMEBUFFERPROC)SDL_GL_GetProcAddress("glBindFramebuffer");
    PFNGLFRAMEBUFFERTEXTURE2DPROC framebuffer_texture_2d =
        (PFNGLFRAMEBUFFERTEXTURE2DPROC)SDL_GL_GetProcAddress("glFramebufferTexture2D");
    if (!gen_framebuffers || !bind_framebuffer || !framebuffer_texture_2d) return 1;

    /* the picture: a fixed pattern of 320 x 240 opaque texels */
    static uint8_t picture[W * H * 4];
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            uint8_t* p = picture + (y * W + x) * 4;
            p[0] = (uint8_t)(x * 255 / W);
            p[1] = (uint8_t)(y * 255 / H);
            p[2] = (uint8_t)(((x / 16 + y / 16) & 1) * 255);
            p[3] = 255;
        }
    GLuint picture_texture = make_texture(W, H, picture);
    GLuint canvas_texture = make_texture(W, H, 0);
    GLuint canvas;
    gen_framebuffers(1, &canvas);
    bind_framebuffer(GL_FRAMEBUFFER, canvas);
    framebuffer_texture_2d(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, canvas_texture, 0);

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, W, H, 0, 0, 1);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    for (;;) {
        bind_framebuffer(GL_FRAMEBUFFER, canvas);
        glViewport(0, 0, W, H);
        glBindTexture(GL_TEXTURE_2D, picture_texture);
        screen_quad(0);
        bind_framebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, 640, 480);
        glBindTexture(GL_TEXTURE_2D, canvas_texture);
        screen_quad(1);
        /* as the game: the picture is started, then shown when the frame's wait ends */
        glFlush();
        wait_frame();
        SDL_GL_SwapBuffers();
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (e.type == SDL_QUIT || (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE)) exit(1);
    }
}
