// KESTAVIM's entry: take the seed, ask about full screen, set up the desktop
// platform, start the game, then one game frame per pass of the loop until
// Escape or a window close. The process always ends with status 1; the exit
// handlers release the tune library, then SDL.
#include <stdlib.h>
#include <time.h>

#include "game/game.h"
#include "platform/dialog.h"
#include "platform/input.h"
#include "platform/main_loop.h"
#include "platform/tune.h"

int main(int argc, char** argv)
{
    (void)argc;
    (void)argv;
    const uint32_t seed = (uint32_t)time(0);
    int fullscreen = ask_fullscreen();
    init_platform("KESTAVIM", 640, 480, fullscreen, 1);
    game_startup(seed, 1);
    while (!quit_requested) {
        update_buttons();
        update_mouse();
        run_mode_frame();
        wait_frame(1);
        if (poll_events())
            quit_requested = 1;
    }
    silence_tune();
    exit(1);
}
