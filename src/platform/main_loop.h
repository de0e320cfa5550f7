// The platform's spine: set-up of the window, GL, audio and input, frame
// pacing (17/17/16 ms with the late-frame flag) and the event drain.
// The pacing itself is pace_frame over a PaceClock, so tests can drive it with
// a simulated clock instead of SDL's.
#pragma once
#include <stdint.h>

// Frame pacing globals; whole program.
extern int quit_requested;      // 1 once a quit event arrived: ends the main loop
extern uint32_t schedule_tick;  // ms on the SDL tick clock: scheduled start of the frame
extern int pace_phase;          // 1, 2, 0, ...: phase 0 frames last 16 ms, the others 17
extern int late_frame;          // 1: the last frame ended > 16 ms behind; this one draws nothing

// Where pace_frame reads time and sleeps. simulated 0: SDL_GetTicks/SDL_Delay.
// simulated 1: `now` is the clock in ms, and a sleep just adds to it (tests
// advance `now` themselves to stand for the work of a frame).
struct PaceClock {
    int simulated;
    uint32_t now;
};

// The real clock used by wait_frame.
extern PaceClock sdl_clock;

// Reads the clock in ms.
uint32_t clock_ticks(PaceClock* clock);
// Sleeps `ms` milliseconds on the clock.
void clock_delay(PaceClock* clock, uint32_t ms);

// The pacing rule, for the desktop's pace_frame and the browser's
// animation frames alike: frames of 17, 17 and 16 ms (60 a second); a frame
// that ends more than PACE_LATE_MS behind the schedule makes the next one
// late (its logic runs, its drawing is skipped); further behind than
// PACE_DROP_MS, the lost time is dropped and the schedule starts again from
// now (the game stands still rather than racing to catch up).
enum { PACE_LATE_MS = 16, PACE_DROP_MS = 50 };

// Steps pace_phase and returns the period of the frame it begins, ms.
int next_frame_period();

// Waits out the current frame period on `clock` and updates schedule_tick,
// pace_phase and late_frame (n scales every ms amount; the game passes 1).
void pace_frame(PaceClock* clock, int n);

// pace_frame on the SDL clock, then the window shows the picture presented
// during the frame (show_presented_frame).
void wait_frame(int n);

// Sets up GL for the 320 x 240 logical screen: projection, front-face culling,
// alpha blending. Shared by the game window and the off-screen context.
void setup_gl_state();

// One-time set-up of SDL, the window, GL, audio, joysticks, bindings, mouse and
// trig tables. width x height is the window's size; full screen takes the
// desktop's (platform/view_mode.h). Ends the process with status 1 and one line on standard error
// if SDL or the video mode fails, or video would show nothing (outside_quit.h).
void init_platform(const char* title, int width, int height, int fullscreen, int hide_cursor);

// The part of init_platform that needs no device: default bindings, mouse and
// trig tables. The whole set-up of a headless run (simulator, tools, tests).
void init_platform_tables();

// What the last poll_events saw besides a quit; each is set to 0 at its
// start and to 1 when the event came. The entry decides what they do.
extern int pause_key_seen;   // P, Return without Alt, or game pad 0's PAUSE_PAD_BUTTON pressed
extern int view_key_seen;    // Alt+Return or F11 pressed an odd number of times (each press switches once)
extern int focus_lost_seen;  // the window lost the input focus or was iconified
extern int volume_key_seen;  // 0, or the last volume key pressed: SDLK_m, SDLK_MINUS, SDLK_EQUALS, SDLK_KP_MINUS or SDLK_KP_PLUS
extern int resize_seen;      // the window was resized from outside, to resize_width x resize_height pixels
extern int resize_width;
extern int resize_height;

enum { PAUSE_PAD_BUTTON = 4 };  // the first of game pad 0's buttons that no game button uses

// Keys bound to a game button (platform/input.h) keep only that meaning.
// Drains the SDL event queue; 1 when a window close or Escape was seen, or a
// quit signal or the loss of the display asked for the quit, else 0.
int poll_events();
