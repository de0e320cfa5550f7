// The picture of the background (kind and counter in stage/camera.h), drawn
// first by the stage, the title and the ending.
#pragma once

// Draws the current kind over the whole screen (kinds without a look draw nothing).
void draw_background();

// 1 when draw_background paints every pixel of the screen opaquely, so that a
// clear before it is drawn over: then the stage's picture skips the clear.
int background_covers_screen();
