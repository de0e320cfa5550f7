// The fade's state and its one step per frame.
#include "mode/fade.h"

int fade_closing = 0;
int fade_value = 0;
int fade_kind = FADE_BARS;

void fade_in() {
    fade_closing = 0;
    fade_value = FADE_END;
    fade_kind = FADE_BARS;
}

void fade_out(int kind) {
    fade_closing = 1;
    fade_kind = kind;
}

// A full fade takes 20 calls, 320 / 16. Further calls hold the value at its end, so a finished
// fade can go on being updated.
void update_fade() {
    if (fade_closing == 0) {
        fade_value -= 16;
        if (fade_value < 0) fade_value = 0;
    } else {
        fade_value += 16;
        if (fade_value > FADE_END) fade_value = FADE_END;
    }
}
