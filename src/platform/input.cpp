// Input sampling. Each frame the keyboard state and four joysticks become
// the 64 virtual buttons' hold counters: -1 released, 0 the frame of the press,
// then 1, 2, ... up to 3600 frames. A button counts once per frame however
// many of its four bindings are active.
#include "platform/input.h"

#include <string.h>
#include <SDL.h>
#ifdef __EMSCRIPTEN__
#include "platform/web/web_platform.h"
#endif

int button_hold[BUTTON_COUNT];
int button_binding[BUTTON_COUNT][BINDINGS_PER_BUTTON];
JoystickSample joystick_sample[JOYSTICK_COUNT];
int mouse_x = 0;
int mouse_y = 0;
int mouse_left_hold = -1;
int mouse_right_hold = -1;

static SDL_Joystick* joystick_handle[JOYSTICK_COUNT];

// The bindings number keys as SDL 1.2 does. The browser's SDL headers carry
// SDL 2's numbers for the cursor keys, so there they are spelt out, and its
// key state is translated to SDL 1.2's numbering (web_key_state).
#ifdef __EMSCRIPTEN__
enum { KEY_UP = 273, KEY_DOWN = 274, KEY_RIGHT = 275, KEY_LEFT = 276 };
#else
enum { KEY_UP = SDLK_UP, KEY_DOWN = SDLK_DOWN, KEY_RIGHT = SDLK_RIGHT, KEY_LEFT = SDLK_LEFT };
#endif

// Defaults, one row per game button: the cursor keys and z/x, joystick 0's
// axes and buttons 0..3. Binding 3 stays empty.
const int default_button_bindings[GAME_BUTTONS][BINDINGS_PER_BUTTON] = {
    {KEY_LEFT, 512, BINDING_NONE, BINDING_NONE},
    {KEY_RIGHT, 513, BINDING_NONE, BINDING_NONE},
    {KEY_UP, 514, BINDING_NONE, BINDING_NONE},
    {KEY_DOWN, 515, BINDING_NONE, BINDING_NONE},
    {SDLK_z, 520, 523, BINDING_NONE},
    {SDLK_x, 521, 522, BINDING_NONE},
};

// The rows of jump and shot before the key swap: the defaults or the
// player's (set_game_bindings).
static int unswapped_jump[BINDINGS_PER_BUTTON] = {SDLK_z, 520, 523, BINDING_NONE};
static int unswapped_shot[BINDINGS_PER_BUTTON] = {SDLK_x, 521, 522, BINDING_NONE};

void open_joysticks() {
    for (int j = 0; j < JOYSTICK_COUNT; j++) joystick_handle[j] = SDL_JoystickOpen(j);
}

void set_default_bindings() {
    for (int i = 0; i < BUTTON_COUNT; i++) {
        button_hold[i] = -1;
        for (int k = 0; k < BINDINGS_PER_BUTTON; k++) button_binding[i][k] = BINDING_NONE;
    }
    for (int i = 0; i < GAME_BUTTONS; i++)
        for (int k = 0; k < BINDINGS_PER_BUTTON; k++) button_binding[i][k] = default_button_bindings[i][k];
    set_game_bindings(default_button_bindings);
}

void set_game_bindings(const int rows[GAME_BUTTONS][BINDINGS_PER_BUTTON]) {
    for (int i = 0; i < GAME_BUTTONS; i++)
        for (int k = 0; k < BINDINGS_PER_BUTTON; k++) button_binding[i][k] = rows[i][k];
    for (int k = 0; k < BINDINGS_PER_BUTTON; k++) {
        unswapped_jump[k] = rows[BUTTON_JUMP][k];
        unswapped_shot[k] = rows[BUTTON_SHOT][k];
    }
}

// `keys`'s keyboard bindings followed by `pads`'s joystick ones (at most four
// in all; the settings file refuses rows that would not fit).
static void keys_then_pads(const int* keys, const int* pads, int* out) {
    int n = 0;
    for (int k = 0; k < BINDINGS_PER_BUTTON; k++)
        if (keys[k] >= 0 && keys[k] < JOYSTICK_CODE_BASE && n < BINDINGS_PER_BUTTON) out[n++] = keys[k];
    for (int k = 0; k < BINDINGS_PER_BUTTON; k++)
        if (pads[k] >= JOYSTICK_CODE_BASE && n < BINDINGS_PER_BUTTON) out[n++] = pads[k];
    while (n < BINDINGS_PER_BUTTON) out[n++] = BINDING_NONE;
}

int key_bound_to_button(int code) {
    for (int i = 0; i < GAME_BUTTONS; i++)
        for (int k = 0; k < BINDINGS_PER_BUTTON; k++)
            if (button_binding[i][k] == code) return 1;
    return 0;
}

void apply_key_swap(int flag) {
    // The swap trades the keys and keeps each button's pad inputs: with the
    // defaults, binding 0 becomes x for jump and z for shot.
    const int* jump_keys = flag == 0 ? unswapped_jump : unswapped_shot;
    const int* shot_keys = flag == 0 ? unswapped_shot : unswapped_jump;
    keys_then_pads(jump_keys, unswapped_jump, button_binding[BUTTON_JUMP]);
    keys_then_pads(shot_keys, unswapped_shot, button_binding[BUTTON_SHOT]);
    // 1, not 0: the key that chose the swap is not a fresh press of its new button.
    button_hold[BUTTON_JUMP] = 1;
    button_hold[BUTTON_SHOT] = 1;
}

int next_hold(int hold, int down) {
    hold = down ? hold + 1 : -1;
    return hold > HOLD_MAX ? HOLD_MAX : hold;
}

int binding_active(int code, const uint8_t* keys, int key_count, const JoystickSample* joysticks) {
    if (code < 0) return 0;
    if (code < JOYSTICK_CODE_BASE) return code < key_count && keys[code] == 1;
    if (code >= JOYSTICK_CODE_BASE + 64 * JOYSTICK_COUNT) return 0;
    const JoystickSample* js = &joysticks[(code - JOYSTICK_CODE_BASE) / 64];
    int e = (code - JOYSTICK_CODE_BASE) % 64;
    switch (e) {
    case 0: return js->axis_x <= -AXIS_THRESHOLD;
    case 1: return js->axis_x >= AXIS_THRESHOLD;
    case 2: return js->axis_y <= -AXIS_THRESHOLD;
    case 3: return js->axis_y >= AXIS_THRESHOLD;
    default: break;
    }
    if (e >= 8 && e < 8 + JOYSTICK_BUTTONS) return js->buttons[e - 8] == 1;
    return 0;
}

void count_buttons(const uint8_t* keys, int key_count, const JoystickSample* joysticks) {
    int active[BUTTON_COUNT];
    memset(active, 0, sizeof active);
    for (int i = 0; i < BUTTON_COUNT; i++)
        for (int k = 0; k < BINDINGS_PER_BUTTON; k++)
            if (binding_active(button_binding[i][k], keys, key_count, joysticks)) active[i] = 1;
    for (int i = 0; i < BUTTON_COUNT; i++) button_hold[i] = next_hold(button_hold[i], active[i]);
}

void count_held_buttons(unsigned held) {
    for (int i = 0; i < BUTTON_COUNT; i++)
        button_hold[i] = next_hold(button_hold[i], i < GAME_BUTTONS && (held & (1u << i)) != 0);
}

unsigned held_button_mask() {
    unsigned held = 0;
    for (int i = 0; i < GAME_BUTTONS; i++)
        if (button_hold[i] >= 0) held |= 1u << i;
    return held;
}

void update_buttons() {
    int key_count = 0;
#ifdef __EMSCRIPTEN__
    const uint8_t* keys = web_key_state(&key_count);
#else
    const uint8_t* keys = SDL_GetKeyState(&key_count);
#endif
    for (int j = 0; j < JOYSTICK_COUNT; j++) {
        JoystickSample* js = &joystick_sample[j];
        memset(js, 0, sizeof *js);
        if (joystick_handle[j] && SDL_JoystickOpened(j)) {
            js->axis_x = SDL_JoystickGetAxis(joystick_handle[j], 0);
            js->axis_y = SDL_JoystickGetAxis(joystick_handle[j], 1);
            for (int b = 0; b < JOYSTICK_BUTTONS; b++) js->buttons[b] = SDL_JoystickGetButton(joystick_handle[j], b);
        }
    }
    count_buttons(keys, keys ? key_count : 0, joystick_sample);
}

void reset_mouse() {
    mouse_x = 0;
    mouse_y = 0;
    mouse_left_hold = -1;
    mouse_right_hold = -1;
}

void count_mouse(int x, int y, uint32_t button_mask) {
    mouse_x = x;
    mouse_y = y;
    if ((button_mask & 0xff) == 0) {
        mouse_left_hold = -1;
        mouse_right_hold = -1;
        return;
    }
    mouse_left_hold = next_hold(mouse_left_hold, (button_mask & 1) != 0);
    mouse_right_hold = next_hold(mouse_right_hold, (button_mask & 4) != 0);
}

void update_mouse() {
    int x = 0, y = 0;
    uint32_t mask = SDL_GetMouseState(&x, &y);
    count_mouse(x, y, mask);
}
