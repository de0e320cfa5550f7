#include "sheets.h"
void paint_back0(Canvas& c, const NamedColors&) { canvas_init(c, 128, 128, 0); }
void paint_back1(Canvas& c, const NamedColors&) { canvas_init(c, 256, 224, CANVAS_CLEAR); }
