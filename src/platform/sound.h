// Sound effects: WAV samples in 256 slots, and the per-frame request table.
// Game code only requests; the frame's requests play together, once each,
// with their pan, at the end of the frame. Which sound is in which slot is the
// game's (data/content.h).
#pragma once

struct Mix_Chunk;

typedef int SoundId;  // slot / request index

enum {
    SOUND_SLOTS = 256,
    SOUND_REQUESTS = 32,
};

// Loaded samples, whole program; written by load_sound at start.
extern Mix_Chunk* sound_chunk[SOUND_SLOTS];
extern int sound_loaded[SOUND_SLOTS];

// Requests of the current frame: flags cleared at the frame's start, pans kept.
extern int sound_request[SOUND_REQUESTS];
extern int sound_pan[SOUND_REQUESTS];  // half the world-pixel distance from the view centre

// Loads a WAV into a slot (freeing an older sample); the slot stays empty on failure.
void load_sound(int slot, const char* path);

// Marks id for this frame with pan x / 2 (truncating); the last request of an id wins.
// Ids outside 0..31 are ignored.
void request_sound(SoundId id, int x);

// Clears all 32 request flags (start of every frame).
void clear_sound_requests();

// Plays every requested id once, in increasing order (end of every frame).
void flush_sound_requests();

// Stereo volumes 0..255 of pan p: 255 -/+ p folded above 511, clamped.
void pan_volumes(int pan, int* left, int* right);

// Starts one sample on the first free mixer channel with the pan's volumes.
void play_sound_panned(int slot, int pan);

// Holds (1) or resumes (0) all sound output, effects and music alike, where
// it stands; the game's pause. Without audio it does nothing.
void hold_sound_output(int held);

// The player's effects volume, 0..100 percent of the samples' own level (100,
// the default, leaves them as they are); kept for every channel. Without
// audio it does nothing. Not game state: requests and traces are unchanged.
void set_effects_volume(int percent);
