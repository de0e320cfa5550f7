// Start-up, the per-frame dispatch by game_mode and the mode switch.
#include "game/game.h"

#include <stdio.h>
#include <string.h>

#include "data/content.h"
#include "data/save_file.h"
#include "mode/mode_request.h"
#include "platform/input.h"
#include "platform/random.h"
#include "platform/sound.h"
#include "platform/texture.h"
#include "platform/tune.h"
#include "screens/ending.h"
#include "screens/opening.h"
#include "screens/stage_screen.h"
#include "screens/title.h"
#include "stage/actors/enemy_pool.h"
#include "stage/effects.h"
#include "stage/flow.h"
#include "stage/player.h"
#include "stage/shots.h"

// The eleven images, in slot order, with their colour-key flag. TEX_BACK0 is
// the one opaque picture.
struct TextureFile {
    int slot;
    const char* path;
    int flags;
};
static const TextureFile texture_files[] = {
    {TEX_NEKO, "data/img_neko", COLOR_KEY},       {TEX_ENEMY, "data/img_enemy", COLOR_KEY},
    {TEX_MAP0, "data/img_map0", COLOR_KEY},       {TEX_MAP1, "data/img_map1", COLOR_KEY},
    {TEX_EFFECT, "data/img_effect", COLOR_KEY},   {TEX_FONT0, "data/img_font0", COLOR_KEY},
    {TEX_HEART, "data/img_heart", COLOR_KEY},     {TEX_TITLE, "data/img_title", COLOR_KEY},
    {TEX_VESTRIL, "data/img_vestril", COLOR_KEY}, {TEX_BACK0, "data/img_back0", 0},
    {TEX_BACK1, "data/img_back1", COLOR_KEY},
};

int save_in_memory = 0;
SaveData memory_save;
int memory_save_count = 0;

void load_resources_without_textures() {
    for (int i = 0; i < SOUND_FILES; i++) {
        // With the twenty sounds loaded here the longest name is data/19.wav, 11 characters and
        // the closing zero, so 32 bytes hold it whole.
        char path[32];
        snprintf(path, sizeof path, "data/%d.wav", i);
        load_sound(i, path);
    }
    // Either branch has to come before apply_key_swap, which takes its setting from save_data.
    if (save_in_memory)
        reset_save();
    else
        read_save();
    apply_key_swap(save_data.key_swap);
    enter_mode(MODE_OPENING);
}

void reload_textures() {
    for (const TextureFile& t : texture_files) load_texture(t.slot, t.path, t.flags);
}

void load_resources() {
    reload_textures();
    load_resources_without_textures();
}

void game_startup(uint32_t seed, int textures) {
    seed_random(seed);
    reset_effects();
    reset_shots();
    reset_enemies();
    tune_library_start();
    if (textures)
        load_resources();
    else
        load_resources_without_textures();
}

// The mode's own code first runs at the next run_mode_frame. Entering the mode already in force is
// meaningful too: it runs the entry step again, which is how a lost life restarts the stage.
void enter_mode(int mode) {
    mode_enter_pending = 1;
    game_mode = (GameMode)mode;
}

const char* const start_point_names[3] = {"opening", "title", "stage"};

// The lengths are compared first, so `word` needs no closing zero and a prefix does not match:
// "stag" with n 4 fails against the 5 letters of "stage".
int start_point_named(const char* word, size_t n) {
    for (int i = 0; i < 3; i++)
        if (strlen(start_point_names[i]) == n && memcmp(start_point_names[i], word, n) == 0) return i;
    return -1;
}

void enter_start(const GameStart* start) {
    if (start->point == START_TITLE)
        enter_mode(MODE_TITLE);
    else if (start->point == START_STAGE)
        begin_run(start->difficulty, start->stage_index, start->lives);
}

void begin_run(int diff, int stage, int lives) {
    player.lives = lives;
    difficulty = diff;
    stage_index = stage;
    score = 0;
    enter_mode(MODE_STAGE);
}

// Each save in memory replaces the one before. The desktop entry writes memory_save out only when
// the count is above 0, so a play without a save point leaves no record.
void save_point() {
    if (!save_in_memory) {
        write_save();
        return;
    }
    memory_save = save_data;
    memory_save_count += 1;
}

void apply_mode_request() {
    // Copied and cleared before acting, so a request counts once; left standing, a cleared stage
    // would raise stage_index again on every following frame.
    const ModeRequest r = mode_request;
    mode_request.kind = REQUEST_NONE;
    switch (r.kind) {
    case REQUEST_STAGE_CLEARED:
        stage_index += 1;
        enter_mode(stage_index >= STAGES_PER_RUN ? MODE_ENDING : MODE_STAGE);
        break;
    case REQUEST_LIFE_LOST:
        // Points won during a lost attempt are taken back; with no spare
        // life left the run is over.
        score = stage_start_score;
        // Lives are spare ones: a run begun with 3 goes 3, 2, 1, 0 and allows four attempts, the
        // next loss leading to the title. stage_index stays, so the same stage is played again.
        if (player.lives > 0) {
            player.lives -= 1;
            enter_mode(MODE_STAGE);
        } else {
            enter_mode(MODE_TITLE);
        }
        break;
    case REQUEST_RUN_START:
        begin_run(r.difficulty, 0, 3);
        save_point();
        break;
    case REQUEST_ENDING_LEFT:
        enter_mode(MODE_OPENING);
        save_point();
        break;
    case REQUEST_OPENING_DONE: enter_mode(MODE_TITLE); break;
    default: break;
    }
}

void run_mode_frame() {
    clear_sound_requests();
    switch (game_mode) {
    case MODE_STAGE: stage_frame(); break;
    // Tested before title_frame, because a mode clears mode_enter_pending in its entry step;
    // afterwards the opening frame could not be told from the others.
    case MODE_TITLE:
        // The title saves as it opens (a changed key swap, a finished run's
        // record), before its entry step.
        if (mode_enter_pending) save_point();
        title_frame();
        break;
    case MODE_OPENING: opening_frame(); break;
    case MODE_ENDING: ending_frame(); break;
    default:
        // No frame function: only input, sounds and the wait happen.
        break;
    }
    // Runs after the frame function has returned, so a new mode starts with the next frame, while
    // the sounds asked for in this one are still played below.
    apply_mode_request();
    flush_sound_requests();
}
