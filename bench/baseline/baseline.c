/*
 * kv-baseline: the least SDL 1.2 + OpenGL program of the game's kind, to measure the game against. It opens the
 * same 640 x 480 OpenGL window the same way (same attributes, same sdl12-compat setting, no cursor), keeps the
 * same 17, 17, 16 ms frame schedule on SDL_GetTicks, and clears the screen every frame and presents it as the
 * frame's wait ends, as the game does. No audio, no data, no game. Escape or closing the window ends it (status 1,
 * as the game).
 */
#include <SDL.h>
#include <GL/gl.h>
#include <stdlib.h>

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

int main(int argc, char** argv) {
    (void)argc;
    (void)argv;
    setenv("SDL12COMPAT_OPENGL_SCALING", "0", 0);
    if (SDL_Init(SDL_INIT_VIDEO) < 0) return 1;
    atexit(SDL_Quit);
    SDL_WM_SetCaption("KESTAVIM-BASELINE", "");
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 5);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 5);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 5);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    if (!SDL_SetVideoMode(640, 480, 32, SDL_OPENGL | SDL_ANYFORMAT)) return 1;
    SDL_ShowCursor(SDL_DISABLE);
    glClearColor(0, 0, 0, 1);
    for (;;) {
        /* as the game: the picture is started, then shown when the frame's wait ends */
        glClear(GL_COLOR_BUFFER_BIT);
        glFlush();
        wait_frame();
        SDL_GL_SwapBuffers();
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (e.type == SDL_QUIT || (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE)) exit(1);
    }
}
