// kv_startup_steps: the game's start-up after the question, step by step, in milliseconds of the monotonic
// clock: SDL's video, audio and joystick set-up, the GL window, the mixer, the tune library, the eleven
// textures, the twenty sounds, the save, and the opening's first frame (its logic, its drawing, where llvmpipe
// compiles its first shaders, and the swap). The steps are those of init_platform and load_resources, taken
// apart so that each can be timed. Run it in the game's build directory (it reads data/) with a display, e.g.
// under Xvfb with SDL_AUDIODRIVER=dummy, several times: the first run also pays for a cold file cache.
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <SDL.h>
#include <SDL_mixer.h>

#include "data/content.h"
#include "data/save_file.h"
#include "game/game.h"
#include "mode/mode_request.h"
#include "platform/draw.h"
#include "platform/main_loop.h"
#include "platform/sound.h"
#include "platform/texture.h"
#include "platform/tune.h"
#include "stage/actors/enemy_pool.h"
#include "stage/effects.h"
#include "stage/shots.h"

static double now_ms() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static double last_ms;

static void step(const char* name) {
    const double t = now_ms();
    printf("%-34s %8.2f ms\n", name, t - last_ms);
    last_ms = t;
}

int main() {
    const double start = now_ms();
    last_ms = start;
    setenv("SDL12COMPAT_OPENGL_SCALING", "0", 0);
    if (SDL_Init(SDL_INIT_VIDEO) < 0) {
        fprintf(stderr, "kv_startup_steps: no video: %s\n", SDL_GetError());
        return 1;
    }
    step("SDL_Init video");
    SDL_InitSubSystem(SDL_INIT_AUDIO);
    step("SDL_Init audio");
    SDL_InitSubSystem(SDL_INIT_JOYSTICK);
    step("SDL_Init joystick");
    SDL_WM_SetCaption("KESTAVIM", "");
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 5);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 5);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 5);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    if (!SDL_SetVideoMode(640, 480, 32, SDL_OPENGL | SDL_ANYFORMAT)) {
        fprintf(stderr, "kv_startup_steps: no GL window: %s\n", SDL_GetError());
        return 1;
    }
    step("SDL_SetVideoMode (GL window)");
    setup_gl_state();
    step("GL state");
    Mix_OpenAudio(22050, AUDIO_S16LSB, 2, 1024);
    step("Mix_OpenAudio");
    init_trig_tables();
    reset_effects();
    reset_shots();
    reset_enemies();
    tune_library_start();
    step("trig tables, tune library");
    // as load_resources has them: slot, file, colour key (the far background is the one opaque picture)
    static const struct {
        int slot;
        const char* path;
    } images[] = {{TEX_NEKO, "data/img_neko"},   {TEX_ENEMY, "data/img_enemy"},   {TEX_MAP0, "data/img_map0"},
                  {TEX_MAP1, "data/img_map1"},   {TEX_EFFECT, "data/img_effect"}, {TEX_FONT0, "data/img_font0"},
                  {TEX_HEART, "data/img_heart"}, {TEX_TITLE, "data/img_title"},   {TEX_VESTRIL, "data/img_vestril"},
                  {TEX_BACK0, "data/img_back0"}, {TEX_BACK1, "data/img_back1"}};
    for (const auto& image : images) load_texture(image.slot, image.path, image.slot == TEX_BACK0 ? 0 : COLOR_KEY);
    step("eleven textures");
    for (int i = 0; i < SOUND_FILES; i++) {
        char path[32];
        snprintf(path, sizeof path, "data/%d.wav", i);
        load_sound(i, path);
    }
    step("twenty sounds");
    read_save();
    step("the save");
    game_mode = MODE_OPENING;
    mode_enter_pending = 1;
    run_mode_frame();
    step("first opening frame (logic, draw)");
    show_presented_frame();
    step("first swap");
    printf("%-34s %8.2f ms\n", "total", now_ms() - start);
    return 0;
}
