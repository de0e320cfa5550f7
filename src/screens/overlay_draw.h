// What goes over every finished picture: the volume keys' overlay, the levels
// in the game's font for a second after a key (platform/player_settings.h).
// Only the desktop game sets it going; the simulator's and a played demo's
// pictures never have it.
#pragma once

// Draws the overlay if it is showing, then present_frame. Every screen ends
// its picture with this.
void present_screen();
