// The camera that follows the cat, clamped to the map, and the background's
// kind with its frame counter (screens/background_draw.cpp draws it).
#include "stage/camera.h"

#include "data/stage_file.h"
#include "stage/effects.h"
#include "stage/player.h"

Camera camera = {0.0, 0.0};
int background_kind = 0;
int background_frame = 0;

int view_origin_x() { return (int)(camera.x - 160); }
int view_origin_y() { return (int)(camera.y - 120); }

void update_camera() {
    camera.x = player.x;
    camera.y = player.y;
    // 168 = half the screen plus the 8-pixel band the side edges keep the cat
    // out of; the right clamp comes last so it wins on a map under 336 px.
    if (camera.x < 168) camera.x = 168;
    if (camera.x > 16.0 * current_stage.width - 168) camera.x = 16.0 * current_stage.width - 168;
    if (camera.y > 16.0 * current_stage.height - 124) camera.y = 16.0 * current_stage.height - 124;
}

void set_background(int kind) {
    background_kind = kind;
    background_frame = 0;
}

void change_background_kind(int kind) { background_kind = kind; }

void start_screen_scene(int kind) {
    set_background(kind);
    reset_effects();
    camera.x = 160.0;
    camera.y = 120.0;
}

void tick_background() { background_frame += 1; }
