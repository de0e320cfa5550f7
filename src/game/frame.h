// The whole frame, the same for every entry. An entry (the desktop main,
// the browser's, the simulator, the stage bot, the fuzz targets) only says
// where a frame's buttons come from and how frames are paced; game_frame
// does the rest: the pause and its picture, the demo being played back or
// recorded, the game frame of the mode in force with its mode switch and
// save points. The events between frames (pause keys, a lost focus, the
// full-screen key) are acted on by take_events.
//
// The order of a session:
//   open_demo_play / open_demo_record   (any, before the window: a bad demo
//                                        refuses the start)
//   game_begin                          (start-up, then where the play starts)
//   game_frame, take_events, ...        (once per pass of the entry's loop)
//   game_finish                         (the recording's closing line)
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "game/demo.h"

// Where a frame's buttons come from.
enum FrameInput {
    INPUT_DEVICES = 0,  // the keyboard and the game pads, sampled at the frame (desktop, browser)
    INPUT_DEMO = 1,     // the demo being played back, or the simulator's input script
    INPUT_GIVEN = 2,    // the mask game_frame is given (the stage bot, the fuzz targets)
};

// What the entry's platform has besides the buttons.
enum FrameDevices {
    DEVICES_NONE = 0,    // headless: the simulator, the bot, the fuzz targets
    DEVICES_PAGE = 1,    // a browser page: a mouse; full screen is the page's
    DEVICES_WINDOW = 2,  // the desktop window: a mouse and the full-screen key
};

// How this run of the program plays; whole program, set up by the calls
// below before game_begin, then advanced by game_frame.
struct GameSession {
    int input;              // FrameInput
    int devices;            // FrameDevices
    DemoPlayback playback;  // with INPUT_DEMO: the demo or script
    int stop_at_demo_end;   // 1: the play ends with the demo's closing line (--play)
    DemoRecorder recorder;  // recorder.file 0: not recording
    long frames;            // frames of play so far; a paused pass runs none
    int demo_ended;         // 1 once the demo's closing line's frames have been played
};
extern GameSession session;

// What a pass of game_frame did.
enum FramePass {
    FRAME_FAILED = -1,  // the recording could not be written: the game ends (status 2)
    FRAME_PLAYED = 0,   // a frame of play
    FRAME_PAUSED = 1,   // the paused picture only: no input, no logic, nothing recorded
};

// A session whose buttons come from `input` (FrameInput), on a platform
// with `devices` (FrameDevices). The default, before any call, is
// INPUT_GIVEN with DEVICES_NONE.
void open_session(int input, int devices);

// --play: reads the demo at `path` (demo_read with `flags`) for INPUT_DEMO.
// `stop_at_end` 1: the play ends with its closing line and keeps its save
// record in memory (the player's save file is never read, written or
// created); 0 (the simulator): --frames decides, and the working directory's
// save is read and written as in any play. 0, or -1 with one line in `error`.
int open_demo_play(const char* path, int flags, int stop_at_end, char* error, size_t error_size);

// --record: opens the recording (demo_record_open). 0, or -1 with one line.
int open_demo_record(const char* path, char* error, size_t error_size);

// The seed a play begun now takes: the demo's, when one is played back with
// its header followed, else `otherwise`.
uint32_t session_seed(uint32_t otherwise);

// Start-up (game_startup with `seed` and `textures`), then the start: a
// demo's header (its save record and its start) when a demo with a header
// is played and `start` is 0; else `start` (0: the opening). A recording
// then writes its header. 0, or -1 with one line in `error`.
int game_begin(uint32_t seed, int textures, const GameStart* start, char* error, size_t error_size);

// One pass: starts or keeps a pause (game/pause.h); paused, draws the
// paused picture and returns FRAME_PAUSED. Else counts the buttons (from
// the devices, the demo, or `given`: bit b is button b, L R U D J S),
// records them, runs run_mode_frame and counts the frame.
int game_frame(unsigned given, char* error, size_t error_size);

// Between passes, after the entry's wait: drains the events (poll_events;
// a quit sets quit_requested) and acts on a pause key, a lost focus and the
// full-screen key, none of which a demo being played back heeds.
void take_events();

// After the window changed mode (the full-screen key, or the player's resize):
// `kept` as toggle_view_mode gives it. 2 (a new GL context) loads the
// textures again; below 0 nothing can be shown any more, so it says so and
// sets quit_requested.
void settle_view_change(int kept);

// 1 once the play is over: a quit was asked for, or the demo ended.
int game_over();

// The recording's closing line and close. 0, or -1 with one line in `error`.
int game_finish(char* error, size_t error_size);
