// Ways the world outside the game ends it: a quit signal (SIGTERM, SIGINT,
// SIGHUP), the loss of the display connection, and a video driver that shows
// nothing. The first two ask for the quit that Escape gives (the main loop
// ends after its frame, the tune is silenced, status 1); the last ends the
// process before anything is shown or saved.
#pragma once

// Catches SIGTERM, SIGINT and SIGHUP for the rest of the run; each asks for
// the quit. A signal that the parent left ignored (nohup, a background job of
// a script) stays ignored. Call before SDL starts: SDL then keeps its own
// handlers off these signals, and one arriving during the start-up question
// is not taken for a closed window. Also ignores SIGXFSZ, so that a save
// written past the file size limit fails like any other failed write.
void catch_quit_signals();

// Watches the display connection of the video now set up (X11 only; a no-op
// elsewhere): when it is lost, the quit is asked for instead of Xlib ending
// the process from inside the call that found it out. Call again
// after each video start, since each has its own connection.
void watch_display();

// Before SDL's video starts (the question's and the game's): unless the user
// named a driver in SDL_VIDEODRIVER, makes sure there is a display. An X
// server that answers on DISPLAY is held by a connection of the game's own
// until release_display_hold, so that it cannot reset (and turn SDL's
// connections away) while the game's windows come and go. With no X server
// and no Wayland socket either, ends the process with status 1 and the one
// line of require_visible_video, before SDL can print anything of its own.
// Later calls while the hold lasts do nothing.
void require_display();

// Closes the connection require_display holds; call once the game window is up.
void release_display_hold();

// After SDL's video has started: if it runs on a driver that shows nothing
// (SDL falls back to one when there is no display) and the user did not name
// a driver in SDL_VIDEODRIVER, shuts SDL down and ends the process with
// status 1 and one line on standard error.
void require_visible_video();

// Ends the process with status 1 and the one line "kestavim: <what>: <why>"
// on standard error: the start-up failures of SDL and of the video mode.
[[noreturn]] void fail_start(const char* what, const char* why);

// 1 once a quit signal arrived or the display was lost; stays 1.
int outside_quit_asked();

// 1 once the display connection was lost; stays 1.
int display_was_lost();

// The end of the quit path: status 1 through the exit handlers (the tune
// library's release, then SDL_Quit). When the display was lost it ends the
// process past them, since SDL's closing of its window would wait for ever
// for the dead server's answer; the save is not written on either way.
[[noreturn]] void end_process();
