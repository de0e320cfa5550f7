// Music changes over the tune library. change_tune always ends with a tune
// marked as playing, even one that failed to load (it then plays silence);
// silencing stops and releases. The library is released at exit, after the
// quit path has silenced the tune and before SDL_Quit closes the audio.
#include "platform/tune.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <SDL.h>
#ifndef __EMSCRIPTEN__
#include <SDL_syswm.h>
#endif

#include "tunelib/tunelib.h"

int tune_playing = 0;
int tune_change_count = 0;
char tune_change_path[64];

static void note_change(const char* path) {
    tune_change_count += 1;
    size_t n = strlen(path);
    if (n > sizeof tune_change_path - 1) n = sizeof tune_change_path - 1;
    memcpy(tune_change_path, path, n);
    tune_change_path[n] = 0;
}

static void release_tune_library() { tunelib_release(); }

void tune_library_start() {
    void* window = 0;
    // The browser's SDL has no window information; the library takes 0.
#ifndef __EMSCRIPTEN__
    SDL_SysWMinfo info;
    memset(&info, 0, sizeof info);
    info.version.major = 1;
    info.version.minor = 2;
    info.version.patch = 9;
    if (SDL_GetWMInfo(&info) > 0) {
#if defined(SDL_VIDEO_DRIVER_X11)
        window = (void*)(uintptr_t)info.info.x11.window;
#endif
    }
#endif
    tunelib_ready(window, 2, 44100, 8, 0.1f, 0, 0);
    atexit(release_tune_library);
}

void set_music_volume(int percent) {
    if (percent < 0) percent = 0;
    if (percent > 100) percent = 100;
    tunelib_set_gain(percent * TUNE_GAIN_FULL / 100);
}

void tune_load(const char* path) { tunelib_tune_load(0, 0, path); }

void tune_start() { tunelib_tune_start(0, 0); }

void tune_stop() { tunelib_tune_stop(); }

void tune_release() { tunelib_tune_release(); }

void silence_tune() {
    note_change("");
    if (tune_playing) {
        tune_stop();
        tune_release();
        tune_playing = 0;
    }
}

void change_tune(const char* path) {
    if (tune_playing) {
        tune_stop();
        tune_release();
        tune_playing = 0;
    }
    note_change(path);
    tune_load(path);
    tune_start();
    tune_playing = 1;
}
