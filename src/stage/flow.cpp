// Stage play: stage start, the fixed order of one stage frame's logic, the stage
// clock with its warning beeps and time-out, the run counters, and the small
// verbs the actors call (combo end, hit-stop, flash, gauge refill).
#include "stage/flow.h"

#include "data/content.h"
#include "data/stage_file.h"
#include "mode/fade.h"
#include "platform/sound.h"
#include "stage/actors/enemy_pool.h"
#include "stage/camera.h"
#include "stage/collision.h"
#include "stage/effects.h"
#include "stage/player.h"
#include "stage/shots.h"

#include <cstdio>

int stage_index = 0;
int score = 0;
int stage_start_score = 0;
int time_left = 0;
int hit_stop = 0;
int flash_alpha = 0;
int flash_dark = 0;
int difficulty = 0;

// Stage music by difficulty (rows) and stage (columns). A stage left out of
// its row plays tune 0.
// clang-format off
static const int stage_tunes[DIFFICULTY_COUNT][STAGES_PER_RUN] = {
    {TUNE_MEADOW_RUN, TUNE_CLIFFSIDE_DASH, TUNE_CRYSTAL_CAVERNS},     // EASY
    {TUNE_MEADOW_RUN, TUNE_CLIFFSIDE_DASH, TUNE_CRYSTAL_CAVERNS},     // NORMAL
    {TUNE_CLIFFSIDE_DASH, TUNE_CRYSTAL_CAVERNS, TUNE_FINAL_ASCENT},   // HARD
};
// clang-format on

int stage_tune_number(int diff, int index) {
    if (diff < 0 || diff >= DIFFICULTY_COUNT || index < 0 || index >= STAGES_PER_RUN) return 0;
    return stage_tunes[diff][index];
}

// Entries the stage record may be trusted with: a foreign file's count is held
// to the table so nothing reads past it.
static int usable_entry_count() {
    int n = current_stage.entry_count;
    if (n < 0) n = 0;
    if (n > MAX_STAGE_ENTRIES) n = MAX_STAGE_ENTRIES;
    return n;
}

void start_stage() {
    stage_start_score = score;

    char name[32];
    stage_file_name(name, (int)sizeof name, difficulty, stage_index);
    load_stage(&current_stage, name, 0);

    clear_solid_boxes();
    reset_enemies();
    reset_effects();
    reset_shots();

    PlayerState& p = player;
    p.x = p.y = p.vx = p.vy = 0.0;
    p.prev_x = p.prev_y = 0.0;
    p.width = 14.0;
    p.height = 20.0;
    p.sprite_frame = p.anim_state = p.next_anim_state = p.anim_timer = 0;
    p.facing = 1;
    p.airborne = 1;
    p.jumps_left = 0;
    p.shot_timer = 0;
    p.hit_points = 3;
    p.gauge = p.power_level = p.combo = p.invincible_timer = 0;
    p.dying = p.cleared = p.sequence_timer = p.in_control = 0;
    p.combo_fade = 0;

    set_background(current_stage.theme % 20);

    // The cat hops in from 64 px left of its start spot; a later start entry
    // overrides an earlier one.
    const int n = usable_entry_count();
    for (int i = 0; i < n; i++) {
        const StageEntry& e = current_stage.entries[i];
        if (e.type == PLAYER_START) {
            p.x = e.x - 64;
            p.y = e.y;
            p.vx = 2.0;
            p.vy = -4.0;
        }
    }
    for (int i = 0; i < n; i++) {
        const StageEntry& e = current_stage.entries[i];
        if (e.type < PLAYER_START) spawn_enemy(e.type, e.x, e.y, 0.0, 0.0, 0, 1);
    }

    camera.x = p.x;
    camera.y = p.y;

    time_left = STAGE_TIME;
    hit_stop = 0;
    flash_alpha = 0;
    fade_in();

    play_tune(stage_tune_number(difficulty, stage_index));
}

void stage_logic() {
    if (player.dying == 0 && player.cleared == 0) {
        if (time_left > 0) {
            time_left -= 1;
            // Warnings at 20 s left and each second of the last ten.
            if (time_left == 1200 || (time_left <= 600 && time_left % 60 == 0)) request_sound(SND_CLOCK_BEEP, 0);
        }
        // Repeats until the death sequence has begun.
        if (time_left == 0) player.hit_points = 0;
    }

    if (flash_alpha > 0) {
        flash_alpha -= 32;
        if (flash_alpha < 0) flash_alpha = 0;
    }

    if (hit_stop != 0) {
        hit_stop -= 1;
    } else {
        // Everything that moves this frame collides against the solid actors
        // as they stood at the end of the previous frame.
        clear_solid_boxes();
        register_enemy_boxes();
        if (player.dying == 0) {
            update_shots();
            update_enemies();
        }
        update_player();
        if (player.dying == 0 && player.cleared == 0) update_camera();
        update_effects();
        tick_background();
    }

    update_fade();
}

void end_combo() {
    if (player.combo >= 10) {
        player.combo_shown = player.combo;
        player.combo_fade = 800;
        player.combo_slide = 320;
    }
    player.combo = 0;
}

void request_hit_stop(int frames) {
    if (frames > hit_stop) hit_stop = frames;
}

void start_flash(int dark) {
    flash_alpha = 255;
    flash_dark = dark;
}

void gauge_from_shot(int shot_kind) {
    if (shot_kind >= 4) return;
    const int target = (shot_kind + 1) * 640;
    if (player.gauge < target) player.gauge = target;
    if (player.gauge >= 1920 && player.power_level == 0) player.power_level = 1;
}
