// The picture of the background (kind and counter in stage/camera.h), drawn
// first by the stage, the title and the ending.
#pragma once

// Draws the current kind over the whole screen (kinds without a look draw nothing).
void draw_background();
