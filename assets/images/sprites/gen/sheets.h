// sheets: the sprite sheets that the generator paints, one function per game image. Each fills a
// canvas of the sheet's size; the top-left pixel of every sheet stays transparent because the game
// uses that pixel's colour as the colour key.
#pragma once

#include "canvas.h"

// img_neko: the cat, 24 x 24 cells, 8 per row, frames 0 to 23, drawn facing left. 192 x 72.
void paint_neko_sheet(Canvas& sheet);
// img_enemy: every actor kind at its place in the actor sheet, drawn facing left. 256 x 400.
void paint_enemy_sheet(Canvas& sheet);
// img_effect: shot bodies, particles, dust, pops, the blast flash and the two digit rows. 256 x 256.
void paint_effect_sheet(Canvas& sheet);
// img_heart: heart, gauge frame and the three gauge fill strips. 96 x 80.
void paint_heart_sheet(Canvas& sheet);
// The window icon: a 32 x 32 cat head on an opaque badge (no transparency in the icon).
void paint_icon(Canvas& icon);
