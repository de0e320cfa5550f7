// Drawing of the stage's actors: every live slot of the enemy pool as its
// sprite from TEX_ENEMY. Reads the pool; writes nothing of the stage.
#pragma once

// Draws all live actors, the slot after the pool's cursor first and the
// newest last, each from the sprite rectangle its kind's look gave it and
// its animation frame, rotated by its angle and mirrored by its facing.
// (view_x, view_y) is the world pixel at the screen's top-left. Called by the
// stage picture between clear_screen and present_frame.
void draw_enemies(int view_x, int view_y);
