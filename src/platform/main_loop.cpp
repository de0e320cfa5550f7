// The platform's spine: one-time set-up of SDL, the window, GL and audio,
// frame pacing and the event drain. The game's frame (game/game.h) runs
// between the input sampling and the wait.
//
// Pacing keeps a schedule on the 32-bit millisecond clock: frames last 17, 17
// and 16 ms in turn (60 per second). The schedule advances by the period, not
// to the clock, so a slow frame is made up by shorter waits after it; more
// than 50 ms behind, the lost time is dropped. A frame that ends more than
// 16 ms behind marks the next one late, and late frames skip drawing only.
// The window shows each picture as its frame's wait ends, not when drawing
// ends, so pictures keep the schedule whatever they cost to draw (a software
// GL takes 3 to 8 ms for one, varying from frame to frame).
#include "platform/main_loop.h"

#include <stdlib.h>
#include <SDL.h>
#include <SDL_mixer.h>
#include <GL/gl.h>

#include "platform/data_file.h"
#include "platform/draw.h"
#include "platform/input.h"
#include "platform/outside_quit.h"
#include "platform/view_mode.h"
#include "platform/window_canvas.h"

int quit_requested = 0;
uint32_t schedule_tick = 0;
int pace_phase = 0;
int late_frame = 0;
int pause_key_seen = 0;
int view_key_seen = 0;
int focus_lost_seen = 0;
int volume_key_seen = 0;
int resize_seen = 0;
int resize_width = 0;
int resize_height = 0;

PaceClock sdl_clock = {0, 0};

uint32_t clock_ticks(PaceClock* clock) { return clock->simulated ? clock->now : SDL_GetTicks(); }

void clock_delay(PaceClock* clock, uint32_t ms) {
    if (clock->simulated)
        clock->now += ms;
    else
        SDL_Delay(ms);
}

int next_frame_period() {
    pace_phase += 1;
    if (pace_phase > 2) pace_phase = 0;
    return pace_phase == 0 ? 16 : 17;
}

void pace_frame(PaceClock* clock, int n) {
    uint32_t period = (uint32_t)(next_frame_period() * n);
    // Always yield at least 2 ms, even when already late.
    clock_delay(clock, 2);
    uint32_t now;
    for (;;) {
        now = clock_ticks(clock);
        // now < schedule_tick: the clock went behind the schedule (it wrapped).
        if (now >= schedule_tick + period || now < schedule_tick) break;
        clock_delay(clock, 1);
    }
    if (now < schedule_tick) schedule_tick = clock_ticks(clock);
    schedule_tick += period;
    if (now > schedule_tick + (uint32_t)(PACE_DROP_MS * n)) schedule_tick = clock_ticks(clock);
    late_frame = now > schedule_tick + (uint32_t)(PACE_LATE_MS * n) ? 1 : 0;
}

void wait_frame(int n) {
    pace_frame(&sdl_clock, n);
    show_presented_frame();
}

void setup_gl_state() {
    // The 320 x 240 logical screen, y down; no viewport is set, so it fills
    // the window (2 x 2 window pixels per logical pixel at 640 x 480).
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 320, 240, 0, 0, 1);
    // With y flipped, clockwise-on-screen quads are GL back faces: culling the
    // front ones keeps exactly the corner order the drawing calls emit.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_FRONT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

// The window's caption and the icon from data/icon.bmp (none if it does not load).
static void set_caption_and_icon(const char* title) {
    SDL_WM_SetCaption(title, "");
#ifndef __EMSCRIPTEN__
    // A page has no window icon; the browser's SDL would also free its
    // reserved stream entry with the failed load, and the next stream
    // opened (data/0.wav) would come back null.
    SDL_RWops* rw = open_data_stream("data/icon.bmp");
    if (rw) {
        SDL_Surface* icon = SDL_LoadBMP_RW(rw, 1);
        if (icon) {
            SDL_WM_SetIcon(icon, 0);
            SDL_FreeSurface(icon);
        }
    }
#endif
}

void init_platform(const char* title, int width, int height, int fullscreen, int hide_cursor) {
    // sdl12-compat draws a GL program into a framebuffer of its own and scales
    // that to the window at every swap, which costs about a frame's time on a
    // software renderer and blurs full screen. The game scales its picture
    // itself (by whole multiples, platform/view_mode.h), so it is switched off
    // (classic SDL 1.2 ignores the setting; one given by the user is kept).
    // (ask_fullscreen sets this too when it keeps video up, since
    // sdl12-compat reads it when video starts.)
    setenv("SDL12COMPAT_OPENGL_SCALING", "0", 0);
    // Without a graphics card, Mesa's software GL (llvmpipe) starts one
    // drawing thread per core and wakes them all for every picture. One
    // draws the 320 x 240 picture in a few milliseconds, well within a
    // frame, and costs the least CPU (no wake-ups of the others); a GL
    // driver for real hardware ignores this (as does a value the user set).
    setenv("LP_NUM_THREADS", "1", 0);
    // The start-up question may have left video up (about 50 ms to set up);
    // then only the subsystems not yet running are started. Audio starts on
    // its own below: a game without sound still plays.
    const Uint32 wanted = SDL_INIT_VIDEO | SDL_INIT_JOYSTICK;
    Uint32 running = SDL_WasInit(wanted);
    if ((running & SDL_INIT_VIDEO) == 0) require_display();
    if (running == 0 ? SDL_Init(wanted) < 0 : (wanted & ~running) != 0 && SDL_InitSubSystem(wanted & ~running) < 0)
        fail_start("cannot start SDL", SDL_GetError());
    require_visible_video();
    // A caption set now would rename the question's window, if it is still up,
    // until the video mode replaces it; then the caption and icon follow the mode.
    int question_window = SDL_GetVideoSurface() != 0;
    if (!question_window) set_caption_and_icon(title);
    atexit(SDL_Quit);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 5);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 5);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 5);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    if (set_video_mode(fullscreen, width, height) != 0) fail_start("cannot set the video mode", SDL_GetError());
    watch_display();
    release_display_hold();  // the window's own connection keeps the server from resetting now
    if (question_window) set_caption_and_icon(title);
    if (hide_cursor > 0) SDL_ShowCursor(SDL_DISABLE);
    if (!window_software_active) {
        setup_gl_state();
        open_window_canvas();  // draws at 320 x 240 and scales once per frame; direct drawing without it
    }
    place_view();
    // Without audio (no device, or SDL_AUDIODRIVER naming a driver that is
    // not there) every sound and tune call fails quietly and the game is silent.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) Mix_OpenAudio(22050, AUDIO_S16LSB, 2, 1024);
    open_joysticks();
    init_platform_tables();
}

void init_platform_tables() {
    set_default_bindings();
    reset_mouse();
    init_trig_tables();
}

int poll_events() {
    // A quit signal or a lost display quits like Escape; a lost display's
    // queue is not read at all.
    if (outside_quit_asked()) return 1;
    pause_key_seen = 0;
    view_key_seen = 0;
    focus_lost_seen = 0;
    volume_key_seen = 0;
    resize_seen = 0;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) return 1;
        if (event.type == SDL_KEYDOWN) {
            SDLKey key = event.key.keysym.sym;
            int alt = (event.key.keysym.mod & KMOD_ALT) != 0;
            // A key the player bound to a game button is that button only
            // (Alt+Return stays the full-screen switch).
            const int bound = key_bound_to_button(key);
            if (key == SDLK_ESCAPE && !bound) return 1;
            // Every press switches once: switching takes longer than a
            // frame, so several presses can wait in one drain, and an even
            // number of them leaves the mode as it was.
            if ((key == SDLK_F11 && !bound) || (alt && (key == SDLK_RETURN || key == SDLK_KP_ENTER)))
                view_key_seen ^= 1;
            else if ((key == SDLK_p || key == SDLK_RETURN) && !bound)
                pause_key_seen = 1;
            else if ((key == SDLK_m || key == SDLK_MINUS || key == SDLK_EQUALS || key == SDLK_KP_MINUS ||
                      key == SDLK_KP_PLUS) &&
                     !bound)
                volume_key_seen = key;
        } else if (event.type == SDL_JOYBUTTONDOWN) {
            if (event.jbutton.which == 0 && event.jbutton.button == PAUSE_PAD_BUTTON) pause_key_seen = 1;
        } else if (event.type == SDL_VIDEORESIZE) {
            resize_seen = 1;
            resize_width = event.resize.w;
            resize_height = event.resize.h;
        } else if (event.type == SDL_VIDEOEXPOSE) {
            window_needs_picture = 1;
        } else if (event.type == SDL_ACTIVEEVENT) {
            if (event.active.gain == 0 && (event.active.state & (SDL_APPINPUTFOCUS | SDL_APPACTIVE)) != 0)
                focus_lost_seen = 1;
        }
    }
    return 0;
}
