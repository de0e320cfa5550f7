// The player's settings at work in the desktop game: settings.ini read at
// start and merged with the command line, the bindings and volumes applied,
// the volume keys (M mutes and unmutes; -, = and the keypad's minus and plus
// step both volumes by 10) with their overlay, and the window's size. None of
// it is game state: the frames, demos and traces are the same at any volume
// and with any window. The simulator and the tools never use this.
#pragma once
#include "platform/settings.h"

struct GameOptions;

// The settings in force; whole program, filled by load_player_settings.
extern Settings player_settings;

// Frames the volume overlay has still to show (0: none); set by a volume key,
// counted down by step_player_settings. The screens draw it
// (screens/overlay_draw.h); it is never set in the simulator or a demo played back.
extern int volume_overlay_frames;

enum { VOLUME_OVERLAY_FRAMES = 60 };  // one second

// Finds and reads settings.ini, prints its bad lines on standard error (one
// line each) and lets the command line override it for this run: `options`
// then holds the start's window choice and scale. `write_allowed` 0 (a demo
// being played back) keeps the file as it is whatever happens.
void load_player_settings(GameOptions* options, int write_allowed);

// After init_platform, before the game starts: binds the six buttons (the key
// swap then starts from them), sets the volumes, and says once on standard
// error which of P, Return, F11, M, -, =, the keypad's minus and plus and
// Escape a binding took.
void apply_player_settings();

// After each poll_events: acts on a volume key (`volume_keys` 1; a demo being
// played back reads none) and on a resize of the window; counts the overlay
// down and writes a volume change to the file once the overlay has gone.
// 2 when the GL context was renewed by a resize (the caller reloads the
// textures), -1 when no video mode could be set, else 0.
int step_player_settings(int volume_keys);

// At the end of the run: the scale the window was resized to, and any volume
// change not yet written, go to the file.
void finish_player_settings();

// The overlay's text for the levels in force ("MUSIC 70  SFX 70", or "MUTED",
// at most 18 letters of 16 pixels); at least 24 bytes.
void volume_overlay_text(const Settings* s, char* out, int out_size);

// The settings after one volume key (SDLK_m, SDLK_MINUS, SDLK_KP_MINUS,
// SDLK_EQUALS, SDLK_KP_PLUS): M flips the mute; the others step both volumes
// by 10 within 0..100 and unmute. Marks the changed settings.
void apply_volume_key(Settings* s, int key);
