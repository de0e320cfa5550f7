// The picture of a paused stage: the stage as its last frame of play left it,
// dimmed, with "PAUSE" in the middle. Draws from the stage's state only and
// changes none of it, so it can be drawn any number of times.
#pragma once

// clear_screen, the stage, the dimming and the word, present_frame; but
// only once per pause, and again when the window needs it
// (window_needs_picture): the picture stands still, and a paused game should
// cost next to nothing.
void draw_paused_stage();

// A pause begins: its picture has not been drawn yet.
void forget_paused_picture();
