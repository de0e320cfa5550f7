// KESTAVIM's entry: read the command line and the player's settings.ini
// (which the command line overrides for the run), take the seed, ask about
// full screen (unless told), set up the desktop platform, start the game, then one
// game frame per pass of the loop until Escape, a window close, a quit signal
// or the loss of the display. The process then ends with status 1 (the exit
// handlers release the tune library, then SDL); a bad command line or a demo
// that cannot be read or written ends it at once with status 2 and one line.
//
// Frames of play are the passes that run the game's frame. A paused pass
// (game/pause.h) runs none: it samples no input, records nothing and only
// shows the paused picture, so a recording and the simulator never see a pause. Buttons come
// from the keyboard and game pad, or from the demo being played back (which
// then reads only Escape from the keyboard). The volume keys and the
// window's size are the player's settings, never game state.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "game/demo.h"
#include "game/game.h"
#include "game/pause.h"
#include "platform/dialog.h"
#include "platform/input.h"
#include "platform/main_loop.h"
#include "platform/options.h"
#include "platform/outside_quit.h"
#include "platform/player_settings.h"
#include "platform/tune.h"
#include "platform/view_mode.h"
#include "platform/view_scale.h"
#include "screens/pause_draw.h"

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
    static DemoRecorder recorder;
    static DemoPlayback playback;
    const int playing = options.play_path != 0;
    // settings.ini, under the command line; a demo played back changes nothing in it.
    load_player_settings(&options, !playing);
    if (options.settings) {
        print_settings(&player_settings, stdout);
        return 0;
    }
    if (options.record_path && demo_record_open(&recorder, options.record_path, error, sizeof error) != 0)
        refuse(error);
    if (playing && demo_load(options.play_path, &playback, error, sizeof error) != 0) refuse(error);
    // A demo plays against its own save record: the player's is not touched.
    save_in_memory = playing;

    catch_quit_signals();
    const uint32_t seed = playing ? playback.header.seed : (uint32_t)time(0);
    int fullscreen = options.fullscreen;
    if (fullscreen == ASK_FULLSCREEN) fullscreen = ask_fullscreen();
    if (fullscreen == DIALOG_QUIT) end_process();
    init_platform("KESTAVIM", options.scale * LOGICAL_WIDTH, options.scale * LOGICAL_HEIGHT, fullscreen, 1);
    apply_player_settings();
    game_startup(seed, 1);
    if (playing) demo_apply_start(&playback.header);
    if (demo_record_begin(&recorder, seed, error, sizeof error) != 0) refuse(error);

    long frame = 0;
    while (!quit_requested) {
        if (update_pause()) {
            draw_paused_stage();
        } else {
            if (playing)
                count_held_buttons(demo_held_at(&playback, frame));
            else
                update_buttons();
            update_mouse();
            if (demo_record_frame(&recorder, held_button_mask(), error, sizeof error) != 0) refuse(error);
            run_mode_frame();
            frame += 1;
        }
        wait_frame(1);
        if (poll_events()) quit_requested = 1;
        const int resized = step_player_settings(!playing);
        if (resized == 2) reload_textures();
        if (resized < 0) {
            fprintf(stderr, "kestavim: cannot set the video mode\n");
            quit_requested = 1;
        }
        if (playing) {
            if (playback.end_frame >= 0 && frame >= playback.end_frame) quit_requested = 1;
            continue;
        }
        if (view_key_seen) {
            int kept = toggle_view_mode();
            if (kept == 2) reload_textures();
            if (kept < 0) {
                // Neither mode could be set: nothing can be shown any more.
                fprintf(stderr, "kestavim: cannot set the video mode\n");
                quit_requested = 1;
            }
        }
        if (pause_key_seen) pause_key_pressed();
        if (focus_lost_seen) focus_lost();
    }
    finish_player_settings();
    if (demo_record_end(&recorder, error, sizeof error) != 0) refuse(error);
    if (options.demo_save_path && memory_save_count > 0) {
        FILE* f = fopen(options.demo_save_path, "wb");
        if (!f || fwrite(&memory_save, sizeof memory_save, 1, f) != 1 || fclose(f) != 0)
            fprintf(stderr, "kestavim: cannot write %s\n", options.demo_save_path);
    }
    silence_tune();
    end_process();
}
