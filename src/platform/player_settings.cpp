// The settings at work in the desktop game. A volume key changes the levels
// at once and shows them for a second over the picture; the file is written
// when the overlay goes (one write for a run of presses), and at the end of
// the run. A resize of the window is kept as the scale it reached when the
// game ends.
#include "platform/player_settings.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <SDL.h>

#include "platform/draw.h"
#include "platform/input.h"
#include "platform/main_loop.h"
#include "platform/options.h"
#include "platform/sound.h"
#include "platform/tune.h"
#include "platform/view_mode.h"
#include "platform/view_scale.h"

Settings player_settings;
int volume_overlay_frames = 0;

static int writes_allowed = 0;
static int volume_write_pending = 0;
static int window_resized = 0;

void load_player_settings(GameOptions* options, int write_allowed) {
    Settings* s = &player_settings;
    char path[SETTINGS_PATH_MAX];
    find_settings_path(path, sizeof path);
    read_settings(s, path);
    for (int i = 0; i < s->message_count && i < SETTINGS_MESSAGE_MAX; i++)
        fprintf(stderr, "kestavim: %s\n", s->message[i]);
    if (s->message_count > SETTINGS_MESSAGE_MAX)
        fprintf(stderr, "kestavim: %s: %d more bad lines ignored\n", s->path, s->message_count - SETTINGS_MESSAGE_MAX);
    // The command line wins for this run, and is never written to the file.
    if (options->fullscreen != ASK_FULLSCREEN) {
        s->window = options->fullscreen;
        s->source[SETTING_WINDOW] = FROM_COMMAND_LINE;
    } else {
        options->fullscreen = s->window;
    }
    if (options->scale_given) {
        s->scale = options->scale;
        s->source[SETTING_SCALE] = FROM_COMMAND_LINE;
    } else {
        options->scale = s->scale;
    }
    writes_allowed = write_allowed;
}

// The reserved keys a binding can take, and what they then no longer do.
struct ReservedKey {
    int code;
    const char* meaning;
};
static const ReservedKey reserved_keys[] = {
    {SDLK_p, "pauses"},
    {SDLK_RETURN, "pauses"},
    {SDLK_F11, "switches full screen"},
    {SDLK_m, "mutes"},
    {SDLK_MINUS, "turns the volume down"},
    {SDLK_EQUALS, "turns the volume up"},
    {SDLK_KP_MINUS, "turns the volume down"},
    {SDLK_KP_PLUS, "turns the volume up"},
    {SDLK_ESCAPE, "quits"},
};

static void apply_volumes() {
    const Settings* s = &player_settings;
    set_effects_volume(s->mute ? 0 : s->effects_volume);
    set_music_volume(s->mute ? 0 : s->music_volume);
}

void apply_player_settings() {
    const Settings* s = &player_settings;
    set_game_bindings(s->binding);
    for (const ReservedKey& r : reserved_keys)
        for (int b = 0; b < SETTINGS_BUTTONS; b++)
            for (int k = 0; k < SETTINGS_BINDINGS; k++)
                if (s->binding[b][k] == r.code)
                    fprintf(stderr, "kestavim: %s:%d: %s is bound to %s, so it no longer %s\n", s->path,
                            s->line[SETTING_LEFT + b], key_name_of(r.code), setting_name(SETTING_LEFT + b), r.meaning);
    apply_volumes();
}

void apply_volume_key(Settings* s, int key) {
    if (key == SDLK_m) {
        s->mute = !s->mute;
        s->changed[SETTING_MUTE] = 1;
        s->source[SETTING_MUTE] = FROM_GAME;
        return;
    }
    int step = key == SDLK_MINUS || key == SDLK_KP_MINUS   ? -VOLUME_STEP
               : key == SDLK_EQUALS || key == SDLK_KP_PLUS ? VOLUME_STEP
                                                           : 0;
    if (step == 0) return;
    int* levels[2] = {&s->music_volume, &s->effects_volume};
    const int keys[2] = {SETTING_MUSIC_VOLUME, SETTING_EFFECTS_VOLUME};
    for (int i = 0; i < 2; i++) {
        int v = *levels[i] + step;
        v = v < 0 ? 0 : v > VOLUME_MAX ? VOLUME_MAX : v;
        if (v != *levels[i]) {
            *levels[i] = v;
            s->changed[keys[i]] = 1;
            s->source[keys[i]] = FROM_GAME;
        }
    }
    // Turning the volume while muted means to hear it.
    if (s->mute) {
        s->mute = 0;
        s->changed[SETTING_MUTE] = 1;
        s->source[SETTING_MUTE] = FROM_GAME;
    }
}

void volume_overlay_text(const Settings* s, char* out, int out_size) {
    if (s->mute)
        snprintf(out, (size_t)out_size, "MUTED");
    else
        snprintf(out, (size_t)out_size, "MUSIC %d  SFX %d", s->music_volume, s->effects_volume);
}

static void write_player_settings() {
    if (!writes_allowed) return;
    if (write_settings(&player_settings) != 0)
        fprintf(stderr, "kestavim: %s: cannot write the settings; they stay as they were\n", player_settings.path);
}

int step_player_settings(int volume_keys) {
    int result = 0;
    if (volume_keys && volume_key_seen) {
        apply_volume_key(&player_settings, volume_key_seen);
        apply_volumes();
        volume_overlay_frames = VOLUME_OVERLAY_FRAMES;
        volume_write_pending = 1;
        // A paused game draws only a picture that changed: the overlay is a change.
        window_needs_picture = 1;
    } else if (volume_overlay_frames > 0) {
        volume_overlay_frames -= 1;
        if (volume_overlay_frames == 0) window_needs_picture = 1;
        if (volume_overlay_frames == 0 && volume_write_pending) {
            volume_write_pending = 0;
            write_player_settings();
        }
    }
    if (resize_seen) {
        int kept = resize_view_window(resize_width, resize_height);
        if (kept != 0) window_resized = 1;
        result = kept;
    }
    return result;
}

void finish_player_settings() {
    Settings* s = &player_settings;
    if (window_resized) {
        // A window below 320 x 240 shows a smaller picture (scale 0): kept as 1.
        const ViewRect v = fit_view(view_window_width, view_window_height);
        const int scale = v.scale < WINDOW_SCALE_MIN ? WINDOW_SCALE_MIN : v.scale;
        // A scale given on the command line was not the file's: what the
        // window reached goes to the file even when it is the same.
        if (scale != s->scale || s->source[SETTING_SCALE] == FROM_COMMAND_LINE) {
            s->scale = scale;
            s->changed[SETTING_SCALE] = 1;
            s->source[SETTING_SCALE] = FROM_GAME;
        }
    }
    volume_write_pending = 0;
    write_player_settings();
}
