// Drawing primitives. Every quad emits its corners bottom-left, top-left,
// top-right, bottom-right: with the y-down projection that is clockwise on the
// screen, the only winding that survives the front-face culling set up in
// setup_gl_state. Mirroring therefore swaps texture coordinates, never corners.
#include "platform/draw.h"

#include <math.h>
#include <SDL.h>
#include <GL/gl.h>

#include "platform/gl_offscreen.h"
#include "platform/maths.h"
#include "platform/window_canvas.h"

double sin_table[ANGLE_STEPS];
double cos_table[ANGLE_STEPS];

void init_trig_tables() {
    // 6.2832 rather than 2 pi: entries 64 and 128 fall just short of 1 in size,
    // which the rotated sprites' truncated products depend on.
    for (int i = 0; i < ANGLE_STEPS; i++) {
        sin_table[i] = sin(i * GAME_TURN / 256);
        cos_table[i] = cos(i * GAME_TURN / 256);
    }
}

int scaled_sin(int angle, int r) { return (int)(r * sin_table[angle & (ANGLE_STEPS - 1)]); }

int scaled_cos(int angle, int r) { return (int)(r * cos_table[angle & (ANGLE_STEPS - 1)]); }

void clear_screen() { glClear(GL_COLOR_BUFFER_BIT); }

// 1 from present_frame in a window until show_presented_frame swaps.
static int swap_pending = 0;
int window_needs_picture = 1;

void present_frame() {
    window_needs_picture = 0;
    // The software window: the canvas is copied now (the read waits for the
    // drawing), and the flip waits for the frame's scheduled end.
    if (window_software_active) {
        copy_canvas_to_window();
        swap_pending = 1;
        return;
    }
    if (gl_offscreen_active) {
        glFinish();
        return;
    }
    // The picture was drawn at the logical size: scale it to the window. The
    // flush starts the rendering now (on a software GL its threads draw while
    // the frame waits), and the swap waits for the frame's scheduled end.
    if (window_canvas_active) show_window_canvas();
    glFlush();
    swap_pending = 1;
}

void show_presented_frame() {
    if (!swap_pending) return;
    swap_pending = 0;
    if (window_software_active) {
        flip_window();
        return;
    }
    SDL_GL_SwapBuffers();
    if (window_canvas_active) bind_window_canvas();
}

void set_color(int r, int g, int b, int a) {
    glColor4ub((GLubyte)(r & 255), (GLubyte)(g & 255), (GLubyte)(b & 255), (GLubyte)(a & 255));
}

void set_texturing(int on) {
    if (on)
        glEnable(GL_TEXTURE_2D);
    else
        glDisable(GL_TEXTURE_2D);
}

void fill_rect(double x, double y, double w, double h) {
    glBegin(GL_QUADS);
    glVertex2d(x, y + h);
    glVertex2d(x, y);
    glVertex2d(x + w, y);
    glVertex2d(x + w, y + h);
    glEnd();
}

void draw_quad(double x, double y, double w, double h, double u, double v, double uw, double vh) {
    glBegin(GL_QUADS);
    glTexCoord2d(u, v + vh);
    glVertex2d(x, y + h);
    glTexCoord2d(u, v);
    glVertex2d(x, y);
    glTexCoord2d(u + uw, v);
    glVertex2d(x + w, y);
    glTexCoord2d(u + uw, v + vh);
    glVertex2d(x + w, y + h);
    glEnd();
}

// The texel edges of a sprite's source rectangle: left, right, top and bottom,
// swapped by FLIP_H and FLIP_V.
struct TexelEdges {
    int ul, ur, vt, vb;
};

static TexelEdges texel_edges(int u, int v, int uw, int vh, int flags) {
    TexelEdges t = {u, u + uw, v, v + vh};
    if (flags & FLIP_H) {
        t.ul = u + uw;
        t.ur = u;
    }
    if (flags & FLIP_V) {
        t.vt = v + vh;
        t.vb = v;
    }
    return t;
}

void draw_sprite(int x, int y, int w, int h, int u, int v, int uw, int vh, int flags) {
    const TexelEdges t = texel_edges(u, v, uw, vh, flags);
    // A flip is a negative texel extent from the far edge.
    draw_quad(x, y, w, h, t.ul, t.vt, t.ur - t.ul, t.vb - t.vt);
}

void draw_sprite_rotated(int x, int y, int w, int h, int u, int v, int uw, int vh, int angle, int flags) {
    const TexelEdges t = texel_edges(u, v, uw, vh, flags);
    const int ul = t.ul, ur = t.ur, vt = t.vt, vb = t.vb;
    int hw = w / 2, hh = h / 2;
    int cx = x + hw, cy = y + hh;
    // Each product truncates on its own: a quarter turn of a 16-pixel sprite
    // gives 7, not 8, because the table falls just short of 1.
    int c1 = scaled_cos(angle, hw), c2 = scaled_cos(angle, hh);
    int s1 = scaled_sin(angle, hw), s2 = scaled_sin(angle, hh);
    glBegin(GL_QUADS);
    glTexCoord2d(ul, vb);
    glVertex2d(cx - c1 - s2, cy - s1 + c2);
    glTexCoord2d(ul, vt);
    glVertex2d(cx - c1 + s2, cy - s1 - c2);
    glTexCoord2d(ur, vt);
    glVertex2d(cx + c1 + s2, cy + s1 - c2);
    glTexCoord2d(ur, vb);
    glVertex2d(cx + c1 - s2, cy + s1 + c2);
    glEnd();
}

void push_draw_state() {
#ifndef __EMSCRIPTEN__
    // bind_texture leaves the texture matrix current and scaled to its texels.
    glPushAttrib(GL_CURRENT_BIT | GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_TEXTURE_BIT | GL_TRANSFORM_BIT);
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
#endif
}

void pop_draw_state() {
#ifndef __EMSCRIPTEN__
    glMatrixMode(GL_TEXTURE);
    glPopMatrix();
    glPopAttrib();
#endif
}
