// The frame contract's state and the raising of requests.
#include "mode/mode_request.h"

GameMode game_mode = MODE_STAGE;
int mode_enter_pending = 1;
ModeRequest mode_request = {REQUEST_NONE, 0};

void request_mode(int kind) {
    mode_request.kind = kind;
    mode_request.difficulty = 0;
}

void request_run_start(int diff) {
    mode_request.kind = REQUEST_RUN_START;
    mode_request.difficulty = diff;
}
