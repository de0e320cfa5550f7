// The contract between the modes and the game's mode switch (game/game.h):
// which mode's frame function runs, whether it runs its entry step, and what
// a mode asks for when it is done. A mode never changes game_mode itself: it
// raises a request during its frame, and the mode switch acts on it once the
// frame function has returned, so every change of mode is made in one place.
#pragma once
#include <stdint.h>

// Which frame function runs. Values outside 0..3 select none (the frame then
// only samples input, flushes sounds and waits).
enum GameMode : int32_t {
    MODE_STAGE = 0,    // stage_frame
    MODE_TITLE = 1,    // title_frame
    MODE_OPENING = 2,  // opening_frame, entered at start
    MODE_ENDING = 3,   // ending_frame
};

// Frame contract globals; whole program. Written by the mode switch and by
// start-up (which sets both); a mode clears mode_enter_pending in its entry step.
extern GameMode game_mode;      // mode whose frame function runs (0 at load)
extern int mode_enter_pending;  // 1: the mode runs its entry step this frame (1 at load)

// What a mode asks of the mode switch.
enum ModeRequestKind {
    REQUEST_NONE = 0,
    REQUEST_STAGE_CLEARED,  // the clear sequence has faded out
    REQUEST_LIFE_LOST,      // the death sequence has faded out
    REQUEST_RUN_START,      // the title's menu chose a difficulty and faded out
    REQUEST_ENDING_LEFT,    // the ending has faded out
    REQUEST_OPENING_DONE,   // the opening has ended
};

// The request of the current frame; REQUEST_NONE again once the switch acted.
struct ModeRequest {
    int kind;        // ModeRequestKind
    int difficulty;  // REQUEST_RUN_START: the difficulty chosen
};
extern ModeRequest mode_request;

// Raises `kind` for this frame (a later request of the same frame replaces it).
void request_mode(int kind);

// Raises REQUEST_RUN_START on difficulty `diff`.
void request_run_start(int diff);
