// Stage flow: stage start, one frame of stage logic, the stage clock and the
// run's counters, plus the four small verbs the actors use (combo end,
// hit-stop, flash, gauge refill).
#pragma once

#include "data/run_shape.h"

// Run counters (together the run state). All 32-bit, 0 at program start, live
// for the whole program. Written by the run start (begin_run in game/game.h),
// by the mode switch (the next stage, the score taken back after a lost
// life), by stage start, by the stage clock, by the player's sequences and by
// scoring actors.
extern int stage_index;        // stage of the run, 0..STAGES_PER_RUN - 1 (STAGES_PER_RUN hands over to the ending)
extern int score;              // the run's score
extern int stage_start_score;  // score as it was when the current stage started
extern int time_left;          // frames left on the stage clock (4200 at start)
extern int hit_stop;           // frames for which the world stays frozen
extern int flash_alpha;        // full-screen flash opacity, 0..255, -32 per frame
extern int flash_dark;         // flash colour: 0 white, otherwise dark grey

// Difficulty (DIFF_ in data/run_shape.h) of the current (or last) run; set by
// the run start (begin_run).
extern int difficulty;

enum {
    STAGE_TIME = 4200,  // frames: 70 seconds at 60 frames per second
};

// The stage music (a TuneId) of a stage; 0 for a difficulty or index outside
// the run's shape, or a stage left out of the tune table.
int stage_tune_number(int diff, int index);

// Entry step: loads the stage file of (difficulty, stage_index) (stage_file_name), resets the pools and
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
