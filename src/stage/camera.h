// The camera (the world point at the screen's centre) and the background
// picture drawn first by the stage, the title and the ending.
#pragma once

// World pixels. Set by start_stage and update_camera; title and ending put it
// at (160, 120) so their screen-space effects survive culling.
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

// One frame of background animation (not during hit-stops).
void tick_background();

// Draws the current kind over the whole screen (kinds without a look draw nothing).
void draw_background();

// 1 when draw_background paints every pixel of the screen opaquely, so that a
// clear before it is drawn over: then the stage's picture skips the clear.
int background_covers_screen();
