// Fuzz target: settings.ini. The input is the file; every value read must be
// in its range, every binding a key with a name or a pad input of the first
// pad, and each value written back must read back the same. Writing the
// player's text with every key changed must fit or refuse, never overrun.
#include "fuzz_common.h"

#include "platform/input.h"
#include "platform/options.h"
#include "platform/settings.h"

#include <stdio.h>
#include <string.h>

static Settings s;
static Settings again;
static char text[SETTINGS_TEXT_MAX];

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_enter_scratch();
    fuzz_write_file("settings.ini", data, size);
    read_settings(&s, "settings.ini");
    fuzz_check(s.window >= ASK_FULLSCREEN && s.window <= SETTING_FULLSCREEN, "window out of range");
    fuzz_check(s.scale >= 1 && s.scale <= 8, "scale out of range");
    fuzz_check(s.music_volume >= 0 && s.music_volume <= 100, "music_volume out of range");
    fuzz_check(s.effects_volume >= 0 && s.effects_volume <= 100, "effects_volume out of range");
    fuzz_check(s.mute == 0 || s.mute == 1, "mute neither 0 nor 1");
    for (int b = 0; b < SETTINGS_BUTTONS; b++)
        for (int k = 0; k < SETTINGS_BINDINGS; k++) {
            const int c = s.binding[b][k];
            const int e = c - JOYSTICK_CODE_BASE;
            fuzz_check(c == BINDING_NONE || (c >= 0 && c < JOYSTICK_CODE_BASE && key_name_of(c)) ||
                           (e >= 0 && e < 4) || (e >= 8 && e < 8 + JOYSTICK_BUTTONS),
                       "a binding that is no named key nor pad input");
        }
    // Every value as the file writes it reads back the same (all together:
    // jump's and shot's rows are checked against each other).
    size_t used = 0;
    for (int k = 0; k < SETTING_COUNT; k++) {
        char value[160];
        format_setting(&s, k, value, sizeof value);
        used += (size_t)snprintf(text + used, sizeof text - used, "%s = %s\n", setting_name(k), value);
    }
    default_settings(&again);
    parse_settings_text(&again, text, used, "again");
    fuzz_check(again.message_count == 0, "a value written back does not read");
    for (int k = 0; k < SETTING_COUNT; k++) {
        char value[160], back[160];
        format_setting(&s, k, value, sizeof value);
        format_setting(&again, k, back, sizeof back);
        fuzz_check(strcmp(value, back) == 0, "a value written back reads differently");
    }
    for (int k = 0; k < SETTING_COUNT; k++) s.changed[k] = 1;
    long n = settings_text_with_changes(&s, text, sizeof text);
    fuzz_check(n < 0 || (size_t)n < sizeof text, "the new text overran");
    return 0;
}
