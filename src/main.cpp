// KESTAVIM's entry: read the command line and the player's settings.ini
// (which the command line overrides for the run), take the seed, ask about
// full screen (unless told), set up the desktop platform, start the game, then one
// game frame per pass of the loop until Escape, a window close, a quit signal
// or the loss of the display. The process then ends with status 1 (the exit
// handlers release the tune library, then SDL); a bad command line or a demo
// that cannot be read or written ends it at once with status 2 and one line.
//
// The frame itself is the game's (game/frame.h); this entry chooses the
// buttons (the keyboard and game pads, or the demo played back, which then
// reads only Escape from the keyboard) and the pacing (60 frames a second,
// or none with --fast). The volume keys and the window's size are the
// player's settings (platform/player_settings.h), never game state.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "game/demo.h"
#include "game/frame.h"
#include "game/game.h"
#include "platform/dialog.h"
#include "platform/draw.h"
#include "platform/escaped_text.h"
#include "platform/main_loop.h"
#include "platform/options.h"
#include "platform/outside_quit.h"
#include "platform/player_settings.h"
#include "platform/tune.h"
#include "platform/view_scale.h"

#ifndef KV_VERSION
#define KV_VERSION "unknown"
#endif

// Outside input quoted in the message is shown with its control bytes escaped.
[[noreturn]] static void refuse(const char* message) {
    char shown[1024];
    escape_unprintable(message, strlen(message), shown, sizeof shown);
    fprintf(stderr, "kestavim: %s\n", shown);
    exit(2);
}

int main(int argc, char** argv) {
    GameOptions options;
    char error[512];
    if (parse_game_options(argc, argv, &options, error, sizeof error) != 0) refuse(error);
    if (options.help) {
        fputs(game_usage, stdout);
        return 0;
    }
    if (options.version) {
        printf("kestavim %s\n", KV_VERSION);
        return 0;
    }
    // First, so that a file written past the file size limit (a demo, the
    // settings) fails like any other write, rather than ending the process.
    catch_quit_signals();
    // settings.ini, under the command line; a demo played back changes nothing in it.
    load_player_settings(&options, options.play_path == 0);
    if (options.settings) {
        print_settings(&player_settings, stdout);
        return 0;
    }
    // Buttons from the keyboard and pads, or from the demo played back.
    open_session(INPUT_DEVICES, DEVICES_WINDOW);
    if (options.record_path && open_demo_record(options.record_path, error, sizeof error) != 0) refuse(error);
    if (options.play_path &&
        open_demo_play(options.play_path, DEMO_NEED_HEADER | DEMO_REGULAR_ONLY, 1, error, sizeof error) != 0)
        refuse(error);
    // The play's save record goes to a file of its own, never the player's.
    const char* refusal = options.demo_save_path ? demo_output_refusal(options.demo_save_path) : 0;
    if (refusal) {
        snprintf(error, sizeof error, "cannot write the save record to %s: %s", options.demo_save_path, refusal);
        refuse(error);
    }

    const uint32_t seed = session_seed((uint32_t)time(0));
    int fullscreen = options.fullscreen;
    if (fullscreen == ASK_FULLSCREEN) fullscreen = ask_fullscreen();
    if (fullscreen == DIALOG_QUIT) end_process();
    init_platform("KESTAVIM", options.scale * LOGICAL_WIDTH, options.scale * LOGICAL_HEIGHT, fullscreen, 1);
    apply_player_settings();
    if (game_begin(seed, 1, 0, error, sizeof error) != 0) refuse(error);

    // Paced at 60 frames a second; --fast plays the demo as fast as the
    // frames can be drawn, every one of them.
    struct timespec t0, t1;
    clock_gettime(CLOCK_MONOTONIC, &t0);
    while (!game_over()) {
        if (game_frame(0, error, sizeof error) == FRAME_FAILED) refuse(error);
        if (options.fast)
            show_presented_frame();
        else
            wait_frame(1);
        take_events();
        // The volume keys (not while a demo plays back) and a resized window.
        settle_view_change(step_player_settings(options.play_path == 0));
    }
    finish_player_settings();
    if (game_finish(error, sizeof error) != 0) refuse(error);
    if (options.fast) {
        clock_gettime(CLOCK_MONOTONIC, &t1);
        const double seconds = (double)(t1.tv_sec - t0.tv_sec) + (double)(t1.tv_nsec - t0.tv_nsec) / 1e9;
        printf("%ld frames in %.2f s, %.0f frames a second\n", session.frames, seconds,
               seconds > 0 ? (double)session.frames / seconds : 0.0);
        fflush(stdout);
    }
    if (options.demo_save_path && memory_save_count > 0) {
        FILE* f = fopen(options.demo_save_path, "wb");
        if (!f || fwrite(&memory_save, sizeof memory_save, 1, f) != 1 || fclose(f) != 0)
            fprintf(stderr, "kestavim: cannot write %s\n", options.demo_save_path);
    }
    silence_tune();
    end_process();
}
