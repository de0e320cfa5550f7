// The picture of the fade (mode/fade.h): black bars or an even darkening.
#pragma once

// The fade overlay; the last drawing call of a screen.
void draw_fade();
