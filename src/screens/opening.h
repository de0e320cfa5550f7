// The opening: black brightens to white, the logo fades in, stays, and all
// fades to black; then the title starts. Takes no input, plays no music.
#pragma once

// Opening state; reset by its entry step, live while MODE_OPENING runs.
extern int opening_phase;  // 0 white-in, 1 logo fade-in, 2 hold and fade-out
extern int opening_level;  // 0..255: grey, logo alpha or black alpha of the phase
extern int opening_wait;   // frames before the level moves on

// Frame function of MODE_OPENING: entry step when mode_enter_pending is set,
// logic, picture unless late_frame.
void opening_frame();
