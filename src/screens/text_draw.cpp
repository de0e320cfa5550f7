// Text in the game's font (text_draw.h).
#include "screens/text_draw.h"

#include "data/content.h"
#include "platform/draw.h"
#include "platform/texture.h"

void draw_text(int x, int y, const char* text) {
    bind_texture(TEX_FONT0);
    for (int i = 0; text[i] != 0; i++) {
        // Cells count from the space: 'A' is 65 - 32 = 33, so column 1, row 4, read from texel
        // (16, 96).
        int n = (signed char)text[i] - 32;
        int column = n % 8, row = n / 8;
        draw_sprite(x + 16 * i, y, 16, 24, 16 * column, 24 * row, 16, 24, 0);
    }
}
