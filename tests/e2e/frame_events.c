/* Frame-event probe, preloaded into the real game (LD_PRELOAD): writes one
 * byte to the file named by KV_FRAME_EVENTS as each of these happens, so a
 * test can count them instead of waiting for time:
 *   d  a pass of the main loop (the frame wait's first sleep, SDL_Delay(2))
 *   s  a picture put on the screen (SDL_Flip or SDL_GL_SwapBuffers)
 *   P  the sound output held (the pause begins), R  released again
 * The game itself reads no environment; only this probe does. */
#ifndef _GNU_SOURCE
#define _GNU_SOURCE
#endif
#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

static int log_fd = -2;

static void note(char c) {
    if (log_fd == -2) {
        const char* path = getenv("KV_FRAME_EVENTS");
        log_fd = path ? open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644) : -1;
    }
    if (log_fd >= 0) {
        ssize_t n = write(log_fd, &c, 1);
        (void)n;
    }
}

void SDL_Delay(Uint32 ms) {
    static void (*real)(Uint32);
    if (!real) real = (void (*)(Uint32))dlsym(RTLD_NEXT, "SDL_Delay");
    if (ms == 2) note('d');
    real(ms);
}

int SDL_Flip(SDL_Surface* screen) {
    static int (*real)(SDL_Surface*);
    if (!real) real = (int (*)(SDL_Surface*))dlsym(RTLD_NEXT, "SDL_Flip");
    note('s');
    return real(screen);
}

void SDL_GL_SwapBuffers(void) {
    static void (*real)(void);
    if (!real) real = (void (*)(void))dlsym(RTLD_NEXT, "SDL_GL_SwapBuffers");
    note('s');
    real();
}

void SDL_PauseAudio(int pause_on) {
    static void (*real)(int);
    if (!real) real = (void (*)(int))dlsym(RTLD_NEXT, "SDL_PauseAudio");
    note(pause_on ? 'P' : 'R');
    real(pause_on);
}
