// Text in the game's font: img_font0 (TEX_FONT0), printable ASCII from the
// space on, eight 16 x 24 cells a row.
#pragma once

// One 16 x 24 font cell per byte, left to right, no line breaks or clipping.
void draw_text(int x, int y, const char* text);
