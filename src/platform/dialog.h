// The start-up question "full screen?": a small window with the question in
// Unifont glyphs (taken from the font at build time) and Yes / No buttons.
// The key and mouse rules are plain functions of a DialogState so they can be
// tested without a window.
#pragma once
#include <stdint.h>

// One Unifont glyph, 16 rows; width 8 uses the high byte of each row only.
struct DialogGlyph {
    uint32_t code;      // Unicode code point
    int width;          // 8 or 16 pixels
    uint16_t rows[16];  // bit 15 = leftmost pixel
};

// The glyphs the dialog needs, sorted by code; generated at build time.
extern const DialogGlyph dialog_glyphs[];
extern const int dialog_glyph_count;

enum {
    DIALOG_WIDTH = 320,  // window pixels
    DIALOG_HEIGHT = 120,
    DIALOG_NO_ANSWER = -1,
    DIALOG_FOCUS_YES = 0,
    DIALOG_FOCUS_NO = 1,
    DIALOG_QUIT = 2,  // ask_fullscreen: a quit signal or a lost display came first
};

// The dialog's state while it is open.
struct DialogState {
    int focus;   // DIALOG_FOCUS_YES or DIALOG_FOCUS_NO (Yes at first)
    int answer;  // DIALOG_NO_ANSWER, 1 (Yes) or 0 (No)
};

// Button rectangles in window pixels.
struct DialogRect {
    int x, y, w, h;
};
extern const DialogRect dialog_yes_button;
extern const DialogRect dialog_no_button;

// The question's window title (the game's name) and the question, UTF-8.
extern const char dialog_title[];
extern const char dialog_question[];

// Focus on Yes, no answer.
void dialog_reset(DialogState* state);

// A key press (SDL 1.2 key code): y / n answer, Left / Right / Tab move the
// focus, Return / Space answer the focused button, Escape answers No.
void dialog_key(DialogState* state, int sym);

// A left click at window pixel (x, y): a button answers; elsewhere nothing.
void dialog_click(DialogState* state, int x, int y);

// The window closed: answers No.
void dialog_close(DialogState* state);

// Glyph of a code point, or 0 when the generated table lacks it.
const DialogGlyph* dialog_find_glyph(uint32_t code);

// Paints the dialog into 32-bit pixels (0x00RRGGBB) of DIALOG_WIDTH x
// DIALOG_HEIGHT, `pitch` pixels per row.
void dialog_paint(uint32_t* pixels, int pitch, const DialogState* state);

// Shows the dialog and waits for the answer: 1 full screen, 0 window, or
// DIALOG_QUIT when a quit signal arrived or the display was lost first (video
// is then left as it is; the caller ends the process). Runs before the game
// window exists; answers 0 if no window can be made, and ends the process
// (status 1, one line on standard error) if video would show nothing. On a
// window answer SDL's video stays up with the question's window still open,
// for init_platform's video mode to replace; on a full-screen answer video is
// shut down again (unless the user set SDL12COMPAT_OPENGL_SCALING). Leaves
// SDL12COMPAT_OPENGL_SCALING=0 in the environment while video stays up.
int ask_fullscreen();
