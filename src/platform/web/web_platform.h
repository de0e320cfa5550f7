// The browser's pieces of the platform layer: what the browser's SDL 1.2
// lacks or does differently, for the two places in src/platform that call
// them behind __EMSCRIPTEN__ (the keyboard in input.cpp, the channel volumes
// in sound.cpp).
#pragma once
#include <stdint.h>

// The browser's keyboard state in SDL 1.2's key numbering (the cursor keys at
// 273..276 rather than 1024 + scan code); *count is set to 512.
const uint8_t* web_key_state(int* count);

// Gives a started mixer channel the stereo volumes (0..255 each side) of the
// game's pan rule: an equal-power direction and the loudness as its own gain.
void place_web_channel(int channel, int left, int right);

// Holds (1) or lets go (0) the page's sound while the game is paused.
void hold_web_sound(int held);
