/* Frame-event probe, preloaded into the real game (LD_PRELOAD): writes one
 * byte to the file named by KV_FRAME_EVENTS as each of these happens, so a
 * test can count them instead of waiting for time:
 *   d  a pass of the main loop (the frame wait's first sleep, SDL_Delay(2))
 *   s  a picture put on the screen (SDL_Flip or SDL_GL_SwapBuffers)
 *   q  the start-up question's picture put on the screen (SDL_UpdateRect)
 *   P  the sound output held (the pause begins), R  released again
 * and, one line each, to the file named by KV_KEY_EVENTS, what the game made
 * of the keyboard (NAME as SDL_GetKeyName spells it: z, return, f11, up):
 *   took down NAME / took up NAME   the event drain handed over the key event
 *   saw down NAME / saw up NAME     a sampling of the key state (once a frame
 *                                   of play) found the key changed since the last
 * so a test can hold a key until the game has seen it rather than for a time.
 * With KV_STOP_AT_PASS=N the probe stops the game (SIGSTOP) as pass N of the
 * main loop begins, when the picture of the pass before is on the screen; a
 * test looks at it and lets the game go on with SIGCONT.
 * The game itself reads no environment; only this probe does. */
#ifndef _GNU_SOURCE
#define _GNU_SOURCE
#endif
#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

static int log_fd = -2;
static int key_fd = -2;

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

static void note_key(const char* what, int key) {
    if (key_fd == -2) {
        const char* path = getenv("KV_KEY_EVENTS");
        key_fd = path ? open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644) : -1;
    }
    if (key_fd < 0) return;
    char line[96];
    int n = snprintf(line, sizeof line, "%s %s\n", what, SDL_GetKeyName((SDLKey)key));
    if (n > 0 && n < (int)sizeof line) {
        ssize_t w = write(key_fd, line, (size_t)n);
        (void)w;
    }
}

int SDL_PollEvent(SDL_Event* event) {
    static int (*real)(SDL_Event*);
    if (!real) real = (int (*)(SDL_Event*))dlsym(RTLD_NEXT, "SDL_PollEvent");
    int got = real(event);
    if (got && event && (event->type == SDL_KEYDOWN || event->type == SDL_KEYUP))
        note_key(event->type == SDL_KEYDOWN ? "took down" : "took up", event->key.keysym.sym);
    return got;
}

Uint8* SDL_GetKeyState(int* numkeys) {
    static Uint8* (*real)(int*);
    static Uint8 last[SDLK_LAST];
    if (!real) real = (Uint8 * (*)(int*)) dlsym(RTLD_NEXT, "SDL_GetKeyState");
    int count = 0;
    Uint8* keys = real(&count);
    if (numkeys) *numkeys = count;
    if (keys)
        for (int k = 0; k < count && k < SDLK_LAST; k++)
            if ((keys[k] != 0) != (last[k] != 0)) {
                last[k] = keys[k];
                note_key(keys[k] ? "saw down" : "saw up", k);
            }
    return keys;
}

void SDL_Delay(Uint32 ms) {
    static void (*real)(Uint32);
    if (!real) real = (void (*)(Uint32))dlsym(RTLD_NEXT, "SDL_Delay");
    if (ms == 2) {
        static long passes = 0, stop_at = -1;
        if (stop_at == -1) {
            const char* at = getenv("KV_STOP_AT_PASS");
            stop_at = at ? atol(at) : 0;
        }
        note('d');
        if (++passes == stop_at) raise(SIGSTOP);
    }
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

void SDL_UpdateRect(SDL_Surface* screen, Sint32 x, Sint32 y, Uint32 w, Uint32 h) {
    static void (*real)(SDL_Surface*, Sint32, Sint32, Uint32, Uint32);
    if (!real) real = (void (*)(SDL_Surface*, Sint32, Sint32, Uint32, Uint32))dlsym(RTLD_NEXT, "SDL_UpdateRect");
    note('q');
    real(screen, x, y, w, h);
}

void SDL_PauseAudio(int pause_on) {
    static void (*real)(int);
    if (!real) real = (void (*)(int))dlsym(RTLD_NEXT, "SDL_PauseAudio");
    note(pause_on ? 'P' : 'R');
    real(pause_on);
}
