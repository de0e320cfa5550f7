// Quit signals, the display connection and the refusal of invisible video.
//
// SDL installs its own SIGINT and SIGTERM handlers, which turn a signal into a
// window-close event, but only where the handler is still the default one:
// installed first, ours keep the signals. A handler only sets a flag; the main
// loop and the start-up question read it between frames.
//
// Xlib's default reaction to a lost connection prints a line and calls exit
// from inside the failing call (usually the buffer swap); the exit handlers
// then ask SDL to close its window on the dead connection, and SDL waits for
// an answer that never comes, spinning for ever. libX11 1.7 and later let a
// program replace that exit: ours marks the display lost and returns, Xlib
// then fails every further call on the connection at once, and the main loop
// takes the normal quit path, which ends the process past the exit handlers
// (SDL's teardown would spin the same way). Xlib's calls are looked up in the
// already loaded library (SDL loads it when it uses X11), so the game needs
// no link to it and runs the same where SDL uses another display system.
#include "platform/outside_quit.h"

#include <dlfcn.h>
#include <signal.h>
#include <sys/stat.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#include <SDL.h>
#include <SDL_syswm.h>

static volatile sig_atomic_t quit_signal_arrived = 0;
static volatile sig_atomic_t display_lost = 0;

static void on_quit_signal(int sig) {
    (void)sig;
    quit_signal_arrived = 1;
}

void catch_quit_signals() {
    static const int signals[] = {SIGTERM, SIGINT, SIGHUP};
    for (int sig : signals) {
        struct sigaction old;
        if (sigaction(sig, 0, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        struct sigaction action;
        memset(&action, 0, sizeof action);
        action.sa_handler = on_quit_signal;
        sigemptyset(&action.sa_mask);
        // Interrupted reads and writes (the save) carry on rather than fail.
        action.sa_flags = SA_RESTART;
        sigaction(sig, &action, 0);
    }
    // A write past the file size limit (ulimit -f) then fails with EFBIG like
    // any other failed save, instead of ending the game.
    signal(SIGXFSZ, SIG_IGN);
}

#if defined(SDL_VIDEO_DRIVER_X11)
typedef void (*XIOErrorExitHandlerCall)(Display*, void*);
typedef XIOErrorHandler (*SetIOErrorHandlerCall)(XIOErrorHandler);
typedef void (*SetIOErrorExitHandlerCall)(Display*, XIOErrorExitHandlerCall, void*);

// Called by Xlib first on a lost connection. Returning hands over to the
// exit handler below.
static int on_io_error(Display* display) {
    (void)display;
    display_lost = 1;
    return 0;
}

// Called by Xlib in place of exit; returning lets the program go on.
static void on_io_error_exit(Display* display, void* data) {
    (void)display;
    (void)data;
    display_lost = 1;
}

// Where libX11 is older than 1.7 there is no way to go on: the process ends
// here, with the quit's status and without the exit handlers that would hang.
// Nothing has been written that a quit would have written.
static int on_io_error_final(Display* display) {
    (void)display;
    _exit(1);
}
#endif

void watch_display() {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    memset(&info, 0, sizeof info);
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) <= 0 || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display) return;
    // RTLD_NOLOAD: only the copy SDL already loaded, never a new one.
    void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (!xlib) return;
    SetIOErrorHandlerCall set_handler = (SetIOErrorHandlerCall)dlsym(xlib, "XSetIOErrorHandler");
    SetIOErrorExitHandlerCall set_exit = (SetIOErrorExitHandlerCall)dlsym(xlib, "XSetIOErrorExitHandler");
    if (set_handler && set_exit) {
        // Xlib goes on writing to the dead connection's socket until the
        // loop ends; that must fail, not raise SIGPIPE, which would end the
        // process with a signal.
        signal(SIGPIPE, SIG_IGN);
        set_handler(on_io_error);
        set_exit(info.info.x11.display, on_io_error_exit, 0);
        if (info.info.x11.gfxdisplay && info.info.x11.gfxdisplay != info.info.x11.display)
            set_exit(info.info.x11.gfxdisplay, on_io_error_exit, 0);
    } else if (set_handler) {
        set_handler(on_io_error_final);
    }
    dlclose(xlib);
#endif
}

void fail_start(const char* what, const char* why) {
    fprintf(stderr, "kestavim: %s: %s\n", what, why && why[0] ? why : "no reason given");
    exit(1);
}

// An X server resets when its last client leaves, and a connection made
// while it does so fails: SDL then takes X for absent and falls back to a
// driver that draws off screen. That met 6 of 800 starts on a server that
// resets, among other clients that came and went, and none of 500 on one
// that does not (tests/e2e/start_count.sh); the game's own question, which
// closes video before the game window opens, is such a client too. So the game asks the server itself, a few times
// over a moment, and keeps that connection open until its window is up.
#if defined(SDL_VIDEO_DRIVER_X11)
typedef Display* (*OpenDisplayCall)(const char*);
typedef int (*CloseDisplayCall)(Display*);
static void* held_xlib = 0;
static Display* held_display = 0;
static CloseDisplayCall close_held_display = 0;

// 1 once a connection to DISPLAY is held.
static int hold_x_display() {
    const char* name = getenv("DISPLAY");
    if (!name || !name[0]) return 0;
    void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!xlib) return 0;
    OpenDisplayCall open_display = (OpenDisplayCall)dlsym(xlib, "XOpenDisplay");
    CloseDisplayCall close_display = (CloseDisplayCall)dlsym(xlib, "XCloseDisplay");
    if (open_display && close_display) {
        // A reset takes a few milliseconds; a missing server answers at once,
        // so five tries 50 ms apart delay only a start that fails anyway.
        for (int attempt = 0; attempt < 5 && !quit_signal_arrived; attempt++) {
            if (attempt > 0) usleep(50 * 1000);
            held_display = open_display(name);
            if (held_display) {
                held_xlib = xlib;
                close_held_display = close_display;
                return 1;
            }
        }
    }
    dlclose(xlib);
    return 0;
}
#endif

// 1 if a Wayland compositor's socket is where the Wayland library looks.
static int wayland_socket_present() {
    const char* name = getenv("WAYLAND_DISPLAY");
    if (!name || !name[0]) name = "wayland-0";
    char path[512];
    if (name[0] == '/') {
        snprintf(path, sizeof path, "%s", name);
    } else {
        const char* dir = getenv("XDG_RUNTIME_DIR");
        if (!dir || !dir[0]) return 0;
        snprintf(path, sizeof path, "%s/%s", dir, name);
    }
    struct stat st;
    return stat(path, &st) == 0 && S_ISSOCK(st.st_mode);
}

static const char no_display_reason[] = "SDL would draw off screen (set DISPLAY, or SDL_VIDEODRIVER to insist)";

void require_display() {
#ifdef __EMSCRIPTEN__
    return;  // the page's canvas
#endif
    const char* asked = getenv("SDL_VIDEODRIVER");
    if (asked && asked[0]) return;
#if defined(SDL_VIDEO_DRIVER_X11)
    if (held_display || hold_x_display()) return;
#endif
    if (wayland_socket_present()) return;
    fail_start("no display", no_display_reason);
}

void release_display_hold() {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (!held_display) return;
    close_held_display(held_display);
    held_display = 0;
    dlclose(held_xlib);
    held_xlib = 0;
#endif
}

// SDL 2's fallbacks and classic SDL's dummy: video that nobody sees.
static const char* const invisible_drivers[] = {"offscreen", "dummy", "evdev"};

void require_visible_video() {
    const char* asked = getenv("SDL_VIDEODRIVER");
    if (asked && asked[0]) return;
    char name[32];
    if (!SDL_VideoDriverName(name, sizeof name)) return;
    for (const char* invisible : invisible_drivers)
        if (strcmp(name, invisible) == 0) {
            SDL_Quit();
            fail_start("no display", no_display_reason);
        }
}

int outside_quit_asked() { return quit_signal_arrived || display_lost; }

int display_was_lost() { return display_lost; }

void end_process() {
    if (display_lost) _exit(1);
    exit(1);
}
