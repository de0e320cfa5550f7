// Title screen: the hub between runs. Shows the wobbling logo over background 0, the menu of
// difficulties offered by the save data plus the key-swap row, best scores and treasure icons,
// and drifting sparkles; starts a run or flips the key swap.
#pragma once

// One row of the menu table. Colour channels keep only their low 8 bits when drawn.
struct MenuEntry {
    int r, g, b;
    const char* label;  // a difficulty's name, or the key-swap row's label
    int action;         // 0..2: start a run on that difficulty; ACTION_KEY_SWAP: flip the keys
};

enum { ACTION_KEY_SWAP = 11 };
enum { MENU_ENTRY_COUNT = 4, SPARKLER_COUNT = 8 };

// A sparkle emitter: drops a twinkle every 6 frames at a point running round two circles.
// Angles in radians (never wrapped), spins in radians per frame, times in frames.
struct Sparkler {
    double centre_x, centre_y;
    double angle1, angle2;
    double spin1, spin2;
    double life;
    double emit_delay;
};

// Screen state, reset at every title entry and kept while the screen runs.
extern MenuEntry menu_entries[MENU_ENTRY_COUNT];       // row 3's label follows the key swap
extern int menu_list[MENU_ENTRY_COUNT];                // rows shown, as indices into menu_entries
extern int menu_count;                                 // 2..4
extern int menu_cursor;                                // selected row
extern int menu_scroll;                                // first row of the three-row window
extern int cursor_anim;                                // 0..15, +1 per frame
extern int cursor_frame;                               // the running cat's frame, 8..15
extern double logo_phase_a, logo_phase_b, icon_phase;  // radians, wrapped at 6.2832
extern double logo_x, logo_y;                          // the logo's wobble offset in pixels
extern Sparkler sparklers[SPARKLER_COUNT];

// The key-swap row's labels, indexed by a key_swap of 0 or 1.
extern const char* const key_swap_labels[2];

// The frame function of MODE_TITLE: entry step when mode_enter_pending is set, logic, then the
// picture unless late_frame is set.
void title_frame();

// The label for a stored key_swap value; any non-zero value (a foreign save) reads as swapped, as the keys do.
const char* key_swap_label(int key_swap);
