// Saving and restoring the whole stage state (see stage_state.h).
#include "stage/stage_state.h"

#include <cstring>

#include "platform/random.h"
#include "stage/fade.h"
#include "stage/flow.h"

// Copies the stage's globals into a caller-owned record, and back again in the same order. Saving
// only reads the globals, and restoring only reads the record, so one snapshot can be restored
// repeatedly. Single values and structs go by assignment, arrays by memcpy.
void save_stage_state(StageSnapshot& s) {
    s.stage = current_stage;
    s.save = save_data;
    s.random_state = random_state;

    s.player = player;
    // The whole array is copied, unused slots included, so the cursor saved next still fits it. A
    // raw byte copy requires the slot type to stay trivially copyable.
    std::memcpy(s.enemies, enemies, sizeof s.enemies);
    s.enemy_cursor = enemy_cursor;
    std::memcpy(s.shots, shots, sizeof s.shots);
    s.shot_cursor = shot_cursor;
    s.shot_count = shot_count;
    std::memcpy(s.effects, effects, sizeof s.effects);
    s.effect_cursor = effect_cursor;
    s.live_effect_count = live_effect_count;
    std::memcpy(s.solid_boxes, solid_boxes, sizeof s.solid_boxes);
    s.solid_box_count = solid_box_count;

    s.camera = camera;
    s.background_kind = background_kind;
    s.background_frame = background_frame;

    s.stage_index = stage_index;
    s.score = score;
    s.stage_start_score = stage_start_score;
    s.time_left = time_left;
    s.hit_stop = hit_stop;
    s.flash_alpha = flash_alpha;
    s.flash_dark = flash_dark;
    s.difficulty = difficulty;
    s.fade_closing = fade_closing;
    s.fade_value = fade_value;
    s.fade_kind = fade_kind;
}

// The record must have been filled by save_stage_state first, since nothing here checks it.
void restore_stage_state(const StageSnapshot& s) {
    current_stage = s.stage;
    save_data = s.save;
    random_state = s.random_state;

    player = s.player;
    std::memcpy(enemies, s.enemies, sizeof enemies);
    enemy_cursor = s.enemy_cursor;
    std::memcpy(shots, s.shots, sizeof shots);
    shot_cursor = s.shot_cursor;
    shot_count = s.shot_count;
    std::memcpy(effects, s.effects, sizeof effects);
    effect_cursor = s.effect_cursor;
    live_effect_count = s.live_effect_count;
    // The `contact` pointers come back as the same addresses, so they hold only within the process
    // that saved them, and rely on `enemies` being restored too.
    std::memcpy(solid_boxes, s.solid_boxes, sizeof solid_boxes);
    solid_box_count = s.solid_box_count;

    camera = s.camera;
    background_kind = s.background_kind;
    background_frame = s.background_frame;

    stage_index = s.stage_index;
    score = s.score;
    stage_start_score = s.stage_start_score;
    time_left = s.time_left;
    hit_stop = s.hit_stop;
    flash_alpha = s.flash_alpha;
    flash_dark = s.flash_dark;
    difficulty = s.difficulty;
    fade_closing = s.fade_closing;
    fade_value = s.fade_value;
    fade_kind = s.fade_kind;
}
