// Ending screen: shown after the third stage of a run is cleared. Records the run in the save data
// at entry, shows "COMPLETE !!" with the score, and on a button press fades out and asks to be
// left (the mode switch then writes the save and enters the opening).
#pragma once

extern int ending_anim;       // 0..15, +1 per frame, kept across entries
extern int ending_cat_frame;  // ending_anim / 2 + 8: the running cat's frame

// The frame function of MODE_ENDING.
void ending_frame();
