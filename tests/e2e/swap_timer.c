/* Frame-period probe, preloaded into the real game (LD_PRELOAD): timestamps
 * every SDL_GL_SwapBuffers with the monotonic clock and, at exit, writes the
 * stamps (microseconds, one per line) to the file named by KV_SWAP_LOG.
 * The game itself reads no environment; only this probe does. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

enum { MAX_STAMPS = 1 << 16 };
static long long stamps[MAX_STAMPS];
static int stamp_count;

void SDL_GL_SwapBuffers(void) {
    static void (*real_swap)(void);
    if (!real_swap) real_swap = (void (*)(void))dlsym(RTLD_NEXT, "SDL_GL_SwapBuffers");
    real_swap();
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    if (stamp_count < MAX_STAMPS) stamps[stamp_count++] = (long long)t.tv_sec * 1000000 + t.tv_nsec / 1000;
}

__attribute__((destructor)) static void write_stamps(void) {
    const char* path = getenv("KV_SWAP_LOG");
    if (!path) return;
    FILE* f = fopen(path, "w");
    if (!f) return;
    for (int i = 0; i < stamp_count; i++) fprintf(f, "%lld\n", stamps[i]);
    fclose(f);
}
