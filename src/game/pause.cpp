// The pause's rules; the paused picture is screens/pause_draw.
#include "game/pause.h"

#include "mode/mode_request.h"
#include "platform/main_loop.h"
#include "platform/sound.h"
#include "screens/pause_draw.h"

int game_paused = 0;
static int pause_asked = 0;  // a pause waits for a stage frame that has run its entry step

static void set_paused(int on) {
    if (on && !game_paused) forget_paused_picture();
    game_paused = on;
    pause_asked = 0;
    hold_sound_output(on);
}

void pause_key_pressed() {
    if (game_paused)
        set_paused(0);
    else if (game_mode == MODE_STAGE)
        pause_asked = 1;
}

void focus_lost() {
    if (!game_paused && game_mode == MODE_STAGE) pause_asked = 1;
}

int update_pause() {
    if (game_mode != MODE_STAGE)
        pause_asked = 0;
    else if (pause_asked && !mode_enter_pending)
        set_paused(1);
    return game_paused;
}
