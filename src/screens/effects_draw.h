// The picture of the effect pool (stage/effects.h).
#pragma once

// Draws all live effects, back pass then front pass, oldest first along the
// ring from the slot after the cursor; (view_x, view_y) is the world pixel at
// the screen's top-left corner.
void draw_effects(int view_x, int view_y);
