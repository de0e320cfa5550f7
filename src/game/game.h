// The game above the screens: its one start-up, its one frame, the mode
// switch that acts on the modes' requests (mode/mode_request.h) and the list
// of data files loaded at start. The entry points go through game/frame.h
// (game_begin, then game_frame once per frame), which calls game_startup and
// run_mode_frame; the benchmarks and unit tests call run_mode_frame alone to
// time or test a mode's frame.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "data/save_file.h"

// Where the save record lives; whole program, set by the entry before
// game_startup. 0: the file "save" in the working directory, read at
// start-up and written at each save point (the game, the simulator). 1: in
// memory only, for a demo played back: the player's save is never read,
// written or created, and each save point copies save_data to memory_save.
extern int save_in_memory;
extern SaveData memory_save;   // with save_in_memory: the record of the last save point
extern int memory_save_count;  // with save_in_memory: save points passed

// A save point: save_data goes to where the save lives.
void save_point();

// Loads the eleven textures, the twenty sounds and the save file, applies the
// key swap and enters MODE_OPENING.
void load_resources();

// Loads the eleven textures again, after the GL context that held them was
// lost (a new video mode); nothing else changes.
void reload_textures();

// load_resources without the textures (a headless run that draws nothing).
void load_resources_without_textures();

// Start-up after the platform is up (init_platform, or init_platform_tables
// for a headless run): seeds the generator with `seed` (and its discarded
// draw), frees the effect, shot and actor pools,
// readies the tune library, then loads the resources, the textures
// only when `textures` is 1. The game is then in MODE_OPENING.
void game_startup(uint32_t seed, int textures);

// Sets game_mode and mode_enter_pending: `mode` runs its entry step next frame.
void enter_mode(int mode);

// Where a play starts: the game's own start (the opening), the title, or a
// stage begun as the title's run start begins one (without its save). The
// words name them in options and in a demo's header.
enum StartPoint { START_OPENING = 0, START_TITLE = 1, START_STAGE = 2 };
extern const char* const start_point_names[3];  // "opening", "title", "stage"

// The StartPoint that `word` (n bytes) names, or -1.
int start_point_named(const char* word, size_t n);

struct GameStart {
    int point;        // StartPoint
    int difficulty;   // with START_STAGE
    int stage_index;  // with START_STAGE
    int lives;        // with START_STAGE: spare lives
};

// After start-up: enters `start` (the opening needs nothing: start-up has
// entered it). The simulator's --start, a demo's header and the browser's
// ?start all begin here.
void enter_start(const GameStart* start);

// A run start: `lives` spare lives, score 0, on difficulty `diff` from stage
// `stage`, entering MODE_STAGE. The title's run start (stage 0, 3 lives) and
// the simulator's --start stage both come here; the title also saves.
void begin_run(int diff, int stage, int lives);

// The mode switch: acts on mode_request (if any) and clears it. What follows
// the end of every mode, the last stage and the last life is decided here.
void apply_mode_request();

// One game frame: clear the sound requests, run the frame function of
// game_mode, act on its request, play the requested sounds.
void run_mode_frame();
