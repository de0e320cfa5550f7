// Music: the thin layer between the game and the tune library (src/tunelib).
// One tune plays at a time; tune_playing says whether one is loaded and started.
#pragma once

// 1 while a tune is loaded and started; read and written by every music change.
extern int tune_playing;

// Record of the last music change, for the simulator's trace: the count goes up
// by one per change_tune or silencing; the path is the tune's file, "" for a
// silencing (at most 63 bytes kept).
extern int tune_change_count;
extern char tune_change_path[64];

// Readies the library (2 channels, 44100 Hz, 8 bits, 0.1 s buffer) with the
// window handle, and registers its release at exit. Once, after the window exists.
void tune_library_start();

// The player's music volume, 0..100 percent of the tunes' own level (100, the
// default, plays them as they are), kept across tune changes. Not game state.
void set_music_volume(int percent);

// Library calls; results are ignored by the game.
void tune_load(const char* path);
void tune_start();
void tune_stop();
void tune_release();

// Stops and releases the playing tune (if any), then loads and starts `path`
// from its beginning. tune_playing is 1 afterwards, also if loading failed.
void change_tune(const char* path);

// Stops and releases the playing tune (if any); tune_playing becomes 0.
void silence_tune();
