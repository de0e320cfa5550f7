// Input: keyboard and up to four joysticks sampled once per frame into 64
// virtual buttons with hold counters; the mouse likewise. The six game
// buttons are bound by default or by the player's settings; the key swap
// trades the keys of jump and shot (z and x by default).
#pragma once
#include <stdint.h>

// Virtual buttons the game reads (6..63 exist but are bound to nothing).
enum VirtualButton {
    BUTTON_LEFT = 0,
    BUTTON_RIGHT = 1,
    BUTTON_UP = 2,
    BUTTON_DOWN = 3,
    BUTTON_JUMP = 4,
    BUTTON_SHOT = 5,
};

// The buttons the game reads, 0..GAME_BUTTONS - 1, as one mask of the buttons
// held in a frame (bit b for button b): what count_held_buttons takes, and
// what demos, input scripts, the simulator and the stage bot pass around.
enum { GAME_BUTTONS = 6 };
enum {
    HELD_LEFT = 1 << BUTTON_LEFT,
    HELD_RIGHT = 1 << BUTTON_RIGHT,
    HELD_UP = 1 << BUTTON_UP,
    HELD_DOWN = 1 << BUTTON_DOWN,
    HELD_JUMP = 1 << BUTTON_JUMP,
    HELD_SHOT = 1 << BUTTON_SHOT,
};

enum {
    BUTTON_COUNT = 64,
    BINDINGS_PER_BUTTON = 4,
    BINDING_NONE = -1,
    HOLD_MAX = 3600,  // frames: a hold counter stops here (one minute)
    JOYSTICK_COUNT = 4,
    JOYSTICK_BUTTONS = 12,
    JOYSTICK_CODE_BASE = 512,  // 512 + 64 j + e names an axis direction or button of joystick j
    AXIS_THRESHOLD = 16384,
};

// Hold counters, whole program, written by update_buttons / apply_key_swap:
// -1 released, 0 pressed this frame, n held n more frames (max 3600).
extern int button_hold[BUTTON_COUNT];

// Binding codes (-1 none, 0..511 SDL key, 512 + 64 j + e joystick j); set at
// start and by apply_key_swap.
extern int button_binding[BUTTON_COUNT][BINDINGS_PER_BUTTON];

// One joystick's readings for a frame; zero when the device is missing.
struct JoystickSample {
    int axis_x;                     // -32768..32767
    int axis_y;                     // -32768..32767
    int buttons[JOYSTICK_BUTTONS];  // 0 or 1
};

// This frame's joystick readings, written by update_buttons.
extern JoystickSample joystick_sample[JOYSTICK_COUNT];

// Mouse in window pixels and its two hold counters (same rule as buttons).
extern int mouse_x;
extern int mouse_y;
extern int mouse_left_hold;
extern int mouse_right_hold;

// Opens joysticks 0..3 (missing ones stay closed). Once, at start.
void open_joysticks();

// The default bindings of buttons 0..5 (L R U D J S), four codes each.
extern const int default_button_bindings[GAME_BUTTONS][BINDINGS_PER_BUTTON];

// All counters -1, all bindings -1, then the default bindings.
void set_default_bindings();

// Binds buttons 0..5 to `rows` (the player's settings) and takes the jump
// and shot rows as the ones the key swap starts from. Counters unchanged.
void set_game_bindings(const int rows[GAME_BUTTONS][BINDINGS_PER_BUTTON]);

// flag 0: jump and shot as bound (z jumps, x shoots by default); any other
// flag: their keyboard keys traded, each keeping its pad inputs (keys first,
// then pad inputs). Then the jump and shot counters become 1, so a key held
// across the swap is no fresh press.
void apply_key_swap(int flag);

// 1 if keyboard code `code` is one of buttons 0..5's bindings (it then is no
// pause, full-screen, volume or quit key).
int key_bound_to_button(int code);

// 1 if binding `code` is active given the key-state array (key_count entries)
// and this frame's joystick samples.
int binding_active(int code, const uint8_t* keys, int key_count, const JoystickSample* joysticks);

// The counting rule of every hold counter, one frame: -1 when not held,
// otherwise one more (so a press reads 0), stopping at HOLD_MAX.
int next_hold(int hold, int down);

// Steps the 64 hold counters from a mask of held game buttons (bit b is
// button b: L R U D J S); the other buttons read released. Scripted input
// (the simulator, the stage bot, the fuzz targets) comes in this way.
void count_held_buttons(unsigned held);

// Steps the 64 hold counters from a key-state array and joystick samples.
void count_buttons(const uint8_t* keys, int key_count, const JoystickSample* joysticks);

// The game buttons held in this frame as a mask for count_held_buttons (bit b
// is button b: L R U D J S), read from the counters after they were stepped.
unsigned held_button_mask();

// Samples SDL's keyboard state and the joysticks, then count_buttons.
void update_buttons();

// Mouse position 0, 0 and both counters -1.
void reset_mouse();

// Steps the mouse counters from a position and SDL button mask.
void count_mouse(int x, int y, uint32_t button_mask);

// Samples SDL's mouse state, then count_mouse.
void update_mouse();
