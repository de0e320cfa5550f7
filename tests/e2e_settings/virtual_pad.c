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
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <pthread.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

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
