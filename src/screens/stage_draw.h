// The picture of a stage frame: background, tiles, actors, the cat, effects,
// the HUD, the flash and the fade. It only reads the stage's state.
#pragma once

// The name of difficulty `diff` at y, right-aligned to x = 316 (16 px a
// letter); nothing for a value outside the DIFF_ range.
void draw_difficulty_label(int diff, int y);

// Draws one stage frame between clear_screen and present_frame.
void draw_stage();
