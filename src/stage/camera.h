// The camera (the world point at the screen's centre) and the background's
// state; screens/background_draw.h draws the background.
#pragma once

// World pixels. Set by start_stage and update_camera, and by start_screen_scene
// for the title and the ending.
struct Camera {
    double x, y;
};
extern Camera camera;

// Screen's top-left world pixel: trunc(camera.x - 160), trunc(camera.y - 120).
int view_origin_x();
int view_origin_y();

// Puts the camera on the cat and clamps it to the map (left, right, bottom).
void update_camera();

// Background state: the kind drawn and the frames counted since it was set.
extern int background_kind;
extern int background_frame;

// Sets the kind and restarts its counter.
void set_background(int kind);

// Changes the kind drawn; its counter runs on (the summoner's arrival).
void change_background_kind(int kind);

// The scene of a screen other than the stage (the title, the ending): the
// background `kind` from its first frame, an empty effect pool for the
// screen's own effects, and the camera at (160, 120), where world and screen
// pixels coincide, so those effects survive the culling.
void start_screen_scene(int kind);

// One frame of background animation (not during hit-stops).
void tick_background();
