// kv_present_paths PATH READY_FILE: opens the game's window with one presenting
// path forced ("gl": the canvas scaled through GL; "software": read back and
// doubled into a software window), plays the first stage's first 150 frames
// with no key held (the logic is deterministic for a fixed seed), leaves the
// last picture on the screen, and writes the path it took to READY_FILE. Then
// it waits up to 60 s for Escape or a window close. present_paths.sh takes both
// windows' pictures and compares them pixel for pixel.
#include <stdio.h>
#include <string.h>
#include <SDL.h>

#include "game/frame.h"
#include "game/game.h"
#include "platform/draw.h"
#include "platform/main_loop.h"
#include "platform/random.h"
#include "platform/tune.h"
#include "platform/window_canvas.h"
#include "stage/flow.h"

int main(int argc, char** argv) {
    if (argc != 3 || (strcmp(argv[1], "gl") != 0 && strcmp(argv[1], "software") != 0)) {
        fprintf(stderr, "usage: kv_present_paths gl|software READY_FILE\n");
        return 2;
    }
    present_path_wanted = strcmp(argv[1], "gl") == 0 ? PRESENT_GL_WINDOW : PRESENT_SOFTWARE_WINDOW;
    init_platform("KESTAVIM-PATHS", 640, 480, 0, 1);
    open_session(INPUT_DEVICES, DEVICES_WINDOW);
    const GameStart start = {START_STAGE, DIFF_EASY, 0, 3};
    game_begin(12345, 1, &start, 0, 0);
    for (int frame = 0; frame < 150; frame++) {
        late_frame = 0;
        game_frame(0, 0, 0);
        show_presented_frame();
        poll_events();
    }
    FILE* ready = fopen(argv[2], "w");
    if (!ready) {
        fprintf(stderr, "kv_present_paths: %s: cannot write\n", argv[2]);
        return 1;
    }
    fprintf(ready, "%s\n", window_software_active ? "software" : "gl");
    fclose(ready);
    for (int waited = 0; waited < 6000 && !poll_events(); waited++) SDL_Delay(10);
    return 0;
}
