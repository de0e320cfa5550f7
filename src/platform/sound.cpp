// Sound effects. A frame only marks ids (with the pan of the last request);
// flush_sound_requests starts each marked id once at the end of the frame.
// Pan p is half the world-pixel distance from the view centre: each side's
// volume falls from 255 as the source moves away, and beyond 511 it is silent.
#include "platform/sound.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include "platform/data_file.h"
#ifdef __EMSCRIPTEN__
#include "platform/web/web_platform.h"
#endif

Mix_Chunk* sound_chunk[SOUND_SLOTS];
int sound_loaded[SOUND_SLOTS];
int sound_request[SOUND_REQUESTS];
int sound_pan[SOUND_REQUESTS];

void load_sound(int slot, const char* path) {
    if (slot < 0 || slot >= SOUND_SLOTS) return;
    if (sound_loaded[slot]) {
        Mix_FreeChunk(sound_chunk[slot]);
        sound_chunk[slot] = 0;
        sound_loaded[slot] = 0;
    }
    SDL_RWops* rw = open_data_stream(path);
    if (!rw) return;
    sound_chunk[slot] = Mix_LoadWAV_RW(rw, 1);
    sound_loaded[slot] = sound_chunk[slot] != 0;
}

void request_sound(SoundId id, int x) {
    if (id < 0 || id >= SOUND_REQUESTS) return;
    sound_request[id] = 1;
    sound_pan[id] = x / 2;
}

void clear_sound_requests() {
    for (int i = 0; i < SOUND_REQUESTS; i++) sound_request[i] = 0;
}

void flush_sound_requests() {
    for (int id = 0; id < SOUND_REQUESTS; id++)
        if (sound_request[id] == 1) play_sound_panned(id, sound_pan[id]);
}

static int clamp_volume(long long v) { return v < 0 ? 0 : v > 255 ? 255 : (int)v; }

void pan_volumes(int pan, int* left, int* right) {
    // Wide arithmetic so that no int pan overflows; the fold above 511 makes
    // a source beyond 512 pixels fade on its own side.
    long long l = 255LL - pan, r = 255LL + pan;
    if (l > 511) l = 766 - l;
    if (r > 511) r = 766 - r;
    *left = clamp_volume(l);
    *right = clamp_volume(r);
}

void play_sound_panned(int slot, int pan) {
    if (slot < 0 || slot >= SOUND_SLOTS || !sound_loaded[slot]) return;
    int left = 0, right = 0;
    pan_volumes(pan, &left, &right);
    int channel = Mix_PlayChannelTimed(-1, sound_chunk[slot], 0, -1);
    if (channel < 0) return;
#ifdef __EMSCRIPTEN__
    // The browser's mixer only turns a 3-D panner towards a side; the web
    // layer sets both sides' gains itself.
    place_web_channel(channel, left, right);
#else
    Mix_SetPanning(channel, (Uint8)left, (Uint8)right);
#endif
}

void hold_sound_output(int held) {
    // The tune library mixes inside the mixer's callback, so holding the
    // device holds the music too.
#ifdef __EMSCRIPTEN__
    // The page's audio context carries the effects and the music alike.
    hold_web_sound(held);
#else
    if (SDL_GetAudioStatus() != SDL_AUDIO_STOPPED) SDL_PauseAudio(held ? 1 : 0);
#endif
}

void set_effects_volume(int percent) {
    if (percent < 0) percent = 0;
    if (percent > 100) percent = 100;
    // -1: every channel the mixer has.
    Mix_Volume(-1, percent * MIX_MAX_VOLUME / 100);
}
