// Stage flow: stage start, one frame of stage logic, the stage clock and the
// run's counters, plus the four small verbs the actors use (combo end,
// hit-stop, flash, gauge refill).
#pragma once

// Run counters (together the run state). All 32-bit, 0 at program start, live
// for the whole program. Written by the run start (begin_run in game/game.h),
// by the mode switch (the next stage, the score taken back after a lost
// life), by stage start, by the stage clock, by the player's sequences and by
// scoring actors.
extern int stage_index;        // stage of the run, 0..2 (3 hands over to the ending)
extern int score;              // the run's score
extern int stage_start_score;  // score as it was when the current stage started
extern int time_left;          // frames left on the stage clock (4200 at start)
extern int hit_stop;           // frames for which the world stays frozen
extern int flash_alpha;        // full-screen flash opacity, 0..255, -32 per frame
extern int flash_dark;         // flash colour: 0 white, otherwise dark grey

// Difficulty of the current (or last) run; set by the run start (begin_run).
enum { DIFF_EASY = 0, DIFF_NORMAL = 1, DIFF_HARD = 2, DIFFICULTY_COUNT = 3 };
extern int difficulty;

// The difficulties' names as every screen shows them, by DIFF_ value.
inline constexpr const char* difficulty_names[DIFFICULTY_COUNT] = {"EASY", "NORMAL", "HARD"};

enum {
    STAGES_PER_RUN = 3,
    STAGE_TIME = 4200,  // frames: 70 seconds at 60 frames per second
};

// The stage music (a TuneId) of a stage; difficulty and index 0..2, else 0.
int stage_tune_number(int diff, int index);

// Entry step: loads "data/stg_<difficulty><stage_index>", resets the pools and
// the player, places the cat and the actors, sets clock, fade and music.
// Only stage_frame (screens/stage_screen.h) calls it (tests and the benchmark may too).
void start_stage();

// One stage frame without the entry step and without drawing: clock, flash,
// hit-stop or simulation, fade.
void stage_logic();

// Closes the player's combo chain; a chain of 10 or more shows the banner.
void end_combo();

// Freezes the world for at least `frames` frames; never shortens a running stop.
void request_hit_stop(int frames);

// Starts a full-screen flash: dark 0 white, otherwise dark grey.
void start_flash(int dark);

// Refills the shot gauge after a shot of `shot_kind` hit or defeated an actor.
void gauge_from_shot(int shot_kind);
