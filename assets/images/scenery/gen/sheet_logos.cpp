#include "sheets.h"
void paint_title(Canvas& c, const NamedColors&) { canvas_init(c, 320, 128, CANVAS_CLEAR); }
void paint_vestril(Canvas& c, const NamedColors&) { canvas_init(c, 128, 42, CANVAS_CLEAR); }
