/*
 * Swap probe, preloaded (LD_PRELOAD) into the game, the floor or the baseline under Xvfb: timestamps, on the
 * monotonic clock in microseconds, every presented frame (SDL_GL_SwapBuffers, or SDL_Flip of a software window),
 * every end of a picture's drawing as the program hands it on (glFlush, or the glReadPixels that copies it out),
 * every key press as the program takes it from SDL's queue (SDL_PollEvent returning SDL_KEYDOWN), the first
 * SDL_UpdateRect (the start-up question on screen) and the question's answer: the last return of SDL_WaitEvent
 * (only the question waits for events), or else the first SDL_Quit (the one at exit comes later). At exit it
 * writes "swap T", "drawn T", "key T", "question_shown T", "question_closed T" lines to the file named by
 * KV_PROBE_LOG. The programs themselves read no environment; only this probe does.
 */
#ifndef _GNU_SOURCE
#define _GNU_SOURCE
#endif
#include <SDL.h>
#include <GL/gl.h>
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

enum { MAX_STAMPS = 1 << 17, MAX_KEYS = 1 << 12 };
static long long stamps[MAX_STAMPS], drawn[MAX_STAMPS], keys[MAX_KEYS];
static int stamp_count, drawn_count, key_count;
static long long question_shown, question_closed, question_answered;

static long long now_us(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1000000 + t.tv_nsec / 1000;
}

void SDL_GL_SwapBuffers(void) {
    static void (*real)(void);
    if (!real) real = (void (*)(void))dlsym(RTLD_NEXT, "SDL_GL_SwapBuffers");
    real();
    if (stamp_count < MAX_STAMPS) stamps[stamp_count++] = now_us();
}

int SDL_Flip(SDL_Surface* screen) {
    static int (*real)(SDL_Surface*);
    if (!real) real = (int (*)(SDL_Surface*))dlsym(RTLD_NEXT, "SDL_Flip");
    int r = real(screen);
    if (stamp_count < MAX_STAMPS) stamps[stamp_count++] = now_us();
    return r;
}

void glFlush(void) {
    static void (*real)(void);
    if (!real) real = (void (*)(void))dlsym(RTLD_NEXT, "glFlush");
    real();
    if (drawn_count < MAX_STAMPS) drawn[drawn_count++] = now_us();
}

void glReadPixels(GLint x, GLint y, GLsizei w, GLsizei h, GLenum format, GLenum type, void* pixels) {
    static void (*real)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*);
    if (!real) real = (void (*)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*))dlsym(RTLD_NEXT, "glReadPixels");
    real(x, y, w, h, format, type, pixels);
    if (drawn_count < MAX_STAMPS) drawn[drawn_count++] = now_us();
}

int SDL_PollEvent(SDL_Event* event) {
    static int (*real)(SDL_Event*);
    if (!real) real = (int (*)(SDL_Event*))dlsym(RTLD_NEXT, "SDL_PollEvent");
    int got = real(event);
    if (got && event && event->type == SDL_KEYDOWN && key_count < MAX_KEYS) keys[key_count++] = now_us();
    return got;
}

void SDL_UpdateRect(SDL_Surface* screen, Sint32 x, Sint32 y, Uint32 w, Uint32 h) {
    static void (*real)(SDL_Surface*, Sint32, Sint32, Uint32, Uint32);
    if (!real) real = (void (*)(SDL_Surface*, Sint32, Sint32, Uint32, Uint32))dlsym(RTLD_NEXT, "SDL_UpdateRect");
    real(screen, x, y, w, h);
    if (!question_shown) question_shown = now_us();
}

int SDL_WaitEvent(SDL_Event* event) {
    static int (*real)(SDL_Event*);
    if (!real) real = (int (*)(SDL_Event*))dlsym(RTLD_NEXT, "SDL_WaitEvent");
    int got = real(event);
    question_answered = now_us();
    return got;
}

void SDL_Quit(void) {
    static void (*real)(void);
    if (!real) real = (void (*)(void))dlsym(RTLD_NEXT, "SDL_Quit");
    if (!question_closed) question_closed = now_us();
    real();
}

__attribute__((destructor)) static void write_stamps(void) {
    const char* path = getenv("KV_PROBE_LOG");
    if (!path) return;
    FILE* f = fopen(path, "w");
    if (!f) return;
    if (question_shown) fprintf(f, "question_shown %lld\n", question_shown);
    if (question_answered) question_closed = question_answered;
    if (question_closed) fprintf(f, "question_closed %lld\n", question_closed);
    for (int i = 0; i < stamp_count; i++) fprintf(f, "swap %lld\n", stamps[i]);
    for (int i = 0; i < drawn_count; i++) fprintf(f, "drawn %lld\n", drawn[i]);
    for (int i = 0; i < key_count; i++) fprintf(f, "key %lld\n", keys[i]);
    fclose(f);
}
