// The fade between screens: a value that runs from 320 (black) to 0 as a
// screen opens and back to 320 as it closes, 16 a frame. The stage, the title
// and the ending open with it at their entry and act once it has closed; the
// screens draw it last (screens/fade_draw.h).
#pragma once

enum {
    FADE_BARS = 0,  // two black bars close in from top and bottom
    FADE_FULL = 1,  // the whole screen darkens evenly
};
enum { FADE_END = 320 };

// Fade state, whole program; 0 at start. Written by fade_in, fade_out and
// update_fade (tests set it directly).
extern int fade_closing;  // 0 opening (value falls), 1 closing (value rises)
extern int fade_value;    // 0..320 in steps of 16; 0 draws nothing
extern int fade_kind;     // FADE_BARS or FADE_FULL

// A screen's entry: black, opening with bars.
void fade_in();

// Starts closing with `kind`, from the value it has now.
void fade_out(int kind);

// One fade step: 16 towards 0 (opening) or 320 (closing).
void update_fade();
