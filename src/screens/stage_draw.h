// The picture of a stage frame (background, tiles, actors, cat, effects, HUD,
// flash) and the fade shared by the stage, the title and the ending.
#pragma once

enum {
    FADE_BARS = 0,  // two black bars close in from top and bottom
    FADE_FULL = 1,  // the whole screen darkens evenly
};
enum { FADE_END = 320 };

// Fade state, whole program; 0 at start. Screens set closing = 0, value = 320,
// kind = FADE_BARS at their entry and act once value reaches 320 when closing.
extern int fade_closing;  // 0 opening (value falls), 1 closing (value rises)
extern int fade_value;    // 0..320 in steps of 16; 0 draws nothing
extern int fade_kind;     // FADE_BARS or FADE_FULL

// One fade step: 16 towards 0 (opening) or 320 (closing).
void update_fade();

// The fade overlay; the last drawing call of a screen.
void draw_fade();

// The name of difficulty `diff` at y, right-aligned to x = 316 (16 px a
// letter); nothing for a value outside the DIFF_ range.
void draw_difficulty_label(int diff, int y);

// Draws one stage frame between clear_screen and present_frame.
void draw_stage();
