// Pausing stage play. A pause key (P, Return, the game pad's pause button)
// or the window's loss of focus asks for a pause; the pause begins before the
// next frame, once the stage has run its entry step (so the frozen picture is
// a stage's), and a pause key ends it. While paused the entry runs no game
// frame at all: no input is sampled, nothing moves, the sound output is held,
// and a recording or the simulator never sees the paused time. Only stage
// play pauses; a request made elsewhere is dropped.
#pragma once

// 1 while paused; whole program, written by the calls below.
extern int game_paused;

// A pause key was pressed: ends a pause, or asks for one in stage play.
void pause_key_pressed();

// The window lost the focus: asks for a pause in stage play.
void focus_lost();

// Before each pass of the main loop: starts a pause asked for once stage play
// can be frozen, forgets one asked for when the game has left stage play.
// Returns game_paused.
int update_pause();
