/*
 * A game pad for the end-to-end tests, preloaded into the real game. The
 * SDL 1.2 layer here is sdl12-compat over SDL 2, so before the game's first
 * SDL_Init the shim attaches one virtual joystick through SDL 2's own API
 * (2 axes, 12 buttons): the game then finds it as joystick 0 and reads it
 * through its ordinary path. A thread reads commands from the FIFO named by
 * KV_PAD_FIFO, one a line:
 *   a AXIS VALUE     axis 0 or 1 to VALUE (-32768..32767)
 *   b BUTTON VALUE   button 0..11 pressed (1) or released (0)
 * Bad lines are reported on standard error and skipped. Without SDL 2 or its
 * virtual joysticks the shim says so and the game starts without a pad.
 * With KV_KEY_EVENTS (the frame-event probe's key log, appended to beside it)
 * the shim logs, one line each, what the game's reading of pad 0 found
 * changed since its last reading:
 *   saw down button N / saw up button N   a button's state
 *   saw axis N VALUE                      an axis's value
 * so a test holds a button until the game has read it, not for a time.
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

typedef struct SDL2Joystick SDL2Joystick;

static int (*sdl2_init_subsystem)(uint32_t);
static int (*sdl2_attach_virtual)(int, int, int, int);
static SDL2Joystick* (*sdl2_joystick_open)(int);
static int (*sdl2_set_axis)(SDL2Joystick*, int, int16_t);
static int (*sdl2_set_button)(SDL2Joystick*, int, uint8_t);
static SDL2Joystick* pad;

enum { SDL2_INIT_JOYSTICK = 0x200, PAD_AXES = 2, PAD_BUTTONS = 12 };

static void* read_commands(void* unused) {
    (void)unused;
    const char* path = getenv("KV_PAD_FIFO");
    FILE* f = path ? fopen(path, "r") : 0;
    if (!f) {
        fprintf(stderr, "virtual_pad: cannot open KV_PAD_FIFO '%s'\n", path ? path : "");
        return 0;
    }
    char line[128];
    int number = 0;
    while (fgets(line, sizeof line, f)) {
        number++;
        char kind = 0;
        int index = 0, value = 0;
        if (sscanf(line, " %c %d %d", &kind, &index, &value) != 3 ||
            !((kind == 'a' && index >= 0 && index < PAD_AXES && value >= -32768 && value <= 32767) ||
              (kind == 'b' && index >= 0 && index < PAD_BUTTONS && (value == 0 || value == 1)))) {
            fprintf(stderr, "virtual_pad: %s:%d: not \"a AXIS VALUE\" nor \"b BUTTON 0|1\"\n", path, number);
            continue;
        }
        if (kind == 'a')
            sdl2_set_axis(pad, index, (int16_t)value);
        else
            sdl2_set_button(pad, index, (uint8_t)value);
    }
    fclose(f);
    return 0;
}

static void attach_pad(void) {
    static int done = 0;
    if (done) return;
    done = 1;
    void* sdl2 = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_GLOBAL);
    if (!sdl2) {
        fprintf(stderr, "virtual_pad: no SDL 2: %s\n", dlerror());
        return;
    }
    sdl2_init_subsystem = (int (*)(uint32_t))dlsym(sdl2, "SDL_InitSubSystem");
    sdl2_attach_virtual = (int (*)(int, int, int, int))dlsym(sdl2, "SDL_JoystickAttachVirtual");
    sdl2_joystick_open = (SDL2Joystick * (*)(int)) dlsym(sdl2, "SDL_JoystickOpen");
    sdl2_set_axis = (int (*)(SDL2Joystick*, int, int16_t))dlsym(sdl2, "SDL_JoystickSetVirtualAxis");
    sdl2_set_button = (int (*)(SDL2Joystick*, int, uint8_t))dlsym(sdl2, "SDL_JoystickSetVirtualButton");
    if (!sdl2_init_subsystem || !sdl2_attach_virtual || !sdl2_joystick_open || !sdl2_set_axis || !sdl2_set_button) {
        fprintf(stderr, "virtual_pad: this SDL 2 has no virtual joysticks\n");
        return;
    }
    int index = -1;
    if (sdl2_init_subsystem(SDL2_INIT_JOYSTICK) != 0 || (index = sdl2_attach_virtual(0, PAD_AXES, PAD_BUTTONS, 0)) < 0 ||
        !(pad = sdl2_joystick_open(index))) {
        fprintf(stderr, "virtual_pad: the virtual joystick could not be attached\n");
        return;
    }
    pthread_t thread;
    if (pthread_create(&thread, 0, read_commands, 0) == 0) pthread_detach(thread);
    fprintf(stderr, "virtual_pad: attached as SDL 2 joystick %d\n", index);
}

/* The SDL 1.2 entry points the game starts SDL with. */
int SDL_Init(uint32_t flags) {
    attach_pad();
    int (*real)(uint32_t) = (int (*)(uint32_t))dlsym(RTLD_NEXT, "SDL_Init");
    return real ? real(flags) : -1;
}

int SDL_InitSubSystem(uint32_t flags) {
    attach_pad();
    int (*real)(uint32_t) = (int (*)(uint32_t))dlsym(RTLD_NEXT, "SDL_InitSubSystem");
    return real ? real(flags) : -1;
}

/* The game's readings of the pad, logged when they change (KV_KEY_EVENTS). */
static int log_fd = -2;

static void note_reading(const char* what, int index, int value) {
    if (log_fd == -2) {
        const char* path = getenv("KV_KEY_EVENTS");
        log_fd = path ? open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644) : -1;
    }
    if (log_fd < 0) return;
    char line[64];
    int n = what[0] == 'a' ? snprintf(line, sizeof line, "saw axis %d %d\n", index, value)
                           : snprintf(line, sizeof line, "saw %s button %d\n", value ? "down" : "up", index);
    if (n > 0 && n < (int)sizeof line) {
        ssize_t w = write(log_fd, line, (size_t)n);
        (void)w;
    }
}

/* Only pad 0 is logged: a real pad on the machine would be another. */
static int is_pad_zero(void* joystick) {
    static int (*index_of)(void*);
    if (!index_of) index_of = (int (*)(void*))dlsym(RTLD_NEXT, "SDL_JoystickIndex");
    return index_of && index_of(joystick) == 0;
}

uint8_t SDL_JoystickGetButton(void* joystick, int button) {
    static uint8_t (*real)(void*, int);
    static uint8_t last[PAD_BUTTONS];
    if (!real) real = (uint8_t(*)(void*, int))dlsym(RTLD_NEXT, "SDL_JoystickGetButton");
    uint8_t got = real ? real(joystick, button) : 0;
    if (button >= 0 && button < PAD_BUTTONS && (got != 0) != (last[button] != 0) && is_pad_zero(joystick)) {
        last[button] = got;
        note_reading("button", button, got != 0);
    }
    return got;
}

int16_t SDL_JoystickGetAxis(void* joystick, int axis) {
    static int16_t (*real)(void*, int);
    static int16_t last[PAD_AXES];
    if (!real) real = (int16_t(*)(void*, int))dlsym(RTLD_NEXT, "SDL_JoystickGetAxis");
    int16_t got = real ? real(joystick, axis) : 0;
    if (axis >= 0 && axis < PAD_AXES && got != last[axis] && is_pad_zero(joystick)) {
        last[axis] = got;
        note_reading("axis", axis, got);
    }
    return got;
}
