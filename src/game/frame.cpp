// The whole frame and the session around it.
#include "game/frame.h"

#include <stdio.h>
#include <string.h>

#include "data/save_file.h"
#include "game/game.h"
#include "game/pause.h"
#include "platform/input.h"
#include "platform/main_loop.h"
#include "platform/view_mode.h"
#include "screens/pause_draw.h"

// Drives play one frame at a time around a single shared session, which holds the input source,
// the demo playback, the recorder and the frame count. The open calls fill it first, because
// game_begin reads the demo header from it when entering the start. After that, take_events and
// game_frame turn events and held buttons into play until game_over is true, and game_finish
// closes the recording.
GameSession session = {INPUT_GIVEN, DEVICES_NONE, {}, 0, {}, 0, 0};

void open_session(int input, int devices) {
    session.input = input;
    session.devices = devices;
}

int open_demo_play(const char* path, int flags, int stop_at_end, char* error, size_t error_size) {
    // Read straight into the session; on failure the input source stays as it was.
    if (demo_read(path, flags, &session.playback, error, error_size) != 0) return -1;
    session.input = INPUT_DEMO;
    session.stop_at_demo_end = stop_at_end;
    // A demo watched plays against its own save record.
    save_in_memory = stop_at_end;
    return 0;
}

int open_demo_record(const char* path, char* error, size_t error_size) {
    return demo_record_open(&session.recorder, path, error, error_size);
}

uint32_t session_seed(uint32_t otherwise) {
    // A plain input script carries no seed, so it gets the caller's.
    return session.input == INPUT_DEMO && session.playback.has_header ? session.playback.header.seed : otherwise;
}

int game_begin(uint32_t seed, int textures, const GameStart* start, char* error, size_t error_size) {
    game_startup(seed, textures);
    if (start)
        enter_start(start);
    else if (session.input == INPUT_DEMO && session.playback.has_header)
        demo_apply_start(&session.playback.header);
    session.frames = 0;
    session.demo_ended = 0;
    return demo_record_begin(&session.recorder, seed, start, error, error_size);
}

int game_frame(unsigned given, char* error, size_t error_size) {
    // A paused frame returns before buttons are counted or recorded, so demo frame numbers stand
    // still meanwhile.
    if (update_pause()) {
        draw_paused_stage();
        return FRAME_PAUSED;
    }
    if (session.input == INPUT_DEVICES)
        update_buttons();
    else
        count_held_buttons(session.input == INPUT_DEMO ? demo_held_at(&session.playback, session.frames) : given);
    if (session.devices != DEVICES_NONE) update_mouse();
    // Recorded before the mode runs: a failed write leaves this frame neither played nor counted.
    if (demo_record_frame(&session.recorder, held_button_mask(), error, error_size) != 0) return FRAME_FAILED;
    run_mode_frame();
    session.frames += 1;
    const long end = session.playback.end_frame;
    // Tested after the increment: with end 3, frames 0, 1 and 2 play, then the flag is set. An end
    // of -1 never stops play.
    if (session.input == INPUT_DEMO && session.stop_at_demo_end && end >= 0 && session.frames >= end)
        session.demo_ended = 1;
    return FRAME_PLAYED;
}

void settle_view_change(int kept) {
    if (kept == 2) reload_textures();
    if (kept < 0) {
        // Neither mode could be set: nothing can be shown any more.
        fprintf(stderr, "kestavim: cannot set the video mode\n");
        quit_requested = 1;
    }
}

void take_events() {
    // Polled during a demo too, so a quit request still ends it.
    if (poll_events()) quit_requested = 1;
    // A demo played back reads nothing else from the player.
    if (session.input == INPUT_DEMO) return;
    if (view_key_seen && session.devices == DEVICES_WINDOW) settle_view_change(toggle_view_mode());
    if (pause_key_seen) pause_key_pressed();
    if (focus_lost_seen) focus_lost();
}

int game_over() { return quit_requested || session.demo_ended; }

int game_finish(char* error, size_t error_size) { return demo_record_end(&session.recorder, error, error_size); }
