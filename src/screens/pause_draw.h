// The picture of a paused stage: the stage as its last frame of play left it,
// dimmed, with "PAUSE" in the middle. Draws from the stage's state only and
// changes none of it, so it can be drawn any number of times.
#pragma once

// clear_screen, the stage, the dimming and the word, present_frame.
void draw_paused_stage();
