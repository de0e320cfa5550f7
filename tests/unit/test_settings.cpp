// settings.ini: every key's values, the bad lines (one message each, the
// rest applied), where the file lives, the writes that keep the player's
// other lines, a write killed at any moment, the bindings under the title's
// key swap, and the volume keys.
#include "platform/settings.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <SDL.h>

#include <string>

#include "platform/input.h"
#include "platform/options.h"
#include "platform/player_settings.h"
#include "temp_dir.h"

namespace {

Settings settings;  // large: one for the whole file

void parse(const std::string& text) {
    default_settings(&settings);
    parse_settings_text(&settings, text.data(), text.size(), "settings.ini");
}

std::string value_of(int key) {
    char out[160];
    format_setting(&settings, key, out, sizeof out);
    return out;
}

std::string messages() {
    std::string out;
    for (int i = 0; i < settings.message_count && i < SETTINGS_MESSAGE_MAX; i++)
        out += settings.message[i] + std::string("\n");
    return out;
}

std::string file_text(const std::string& path) {
    std::vector<uint8_t> b = file_bytes(path);
    return std::string(b.begin(), b.end());
}

}  // namespace

TEST(Settings, NoFileIsTheGameItself) {
    read_settings(&settings, "");
    EXPECT_EQ(settings.window, ASK_FULLSCREEN);
    EXPECT_EQ(settings.scale, 2);
    EXPECT_EQ(settings.music_volume, 100);
    EXPECT_EQ(settings.effects_volume, 100);
    EXPECT_EQ(settings.mute, 0);
    for (int b = 0; b < 6; b++)
        for (int k = 0; k < 4; k++) EXPECT_EQ(settings.binding[b][k], default_button_bindings[b][k]);
    for (int k = 0; k < SETTING_COUNT; k++) EXPECT_EQ(settings.source[k], FROM_DEFAULT);
    EXPECT_EQ(settings.message_count, 0);
}

TEST(Settings, EachKeyReadsAndWritesBack) {
    struct Case {
        const char* line;
        int key;
        const char* value;  // as the file writes it back
    };
    const Case cases[] = {
        {"window = window", SETTING_WINDOW, "window"},
        {"window=fullscreen", SETTING_WINDOW, "fullscreen"},
        {"  Window =  ASK  ", SETTING_WINDOW, "ask"},
        {"scale = 1", SETTING_SCALE, "1"},
        {"scale = 8", SETTING_SCALE, "8"},
        {"music_volume = 0", SETTING_MUSIC_VOLUME, "0"},
        {"music_volume = 100", SETTING_MUSIC_VOLUME, "100"},
        {"effects_volume = 35", SETTING_EFFECTS_VOLUME, "35"},
        {"mute = yes", SETTING_MUTE, "yes"},
        {"mute = NO", SETTING_MUTE, "no"},
        {"left = a", SETTING_LEFT, "a"},
        {"right = D, right, axis 0+", SETTING_RIGHT, "d, right, axis 0+"},
        {"up = w, space, axis 1-", SETTING_UP, "w, space, axis 1-"},
        {"down = s, axis 1+, [2]", SETTING_DOWN, "s, axis 1+, [2]"},
        {"jump = space, return, button 0, button 11", SETTING_JUMP, "space, return, button 0, button 11"},
        {"jump = comma, keypad minus, button 0", SETTING_JUMP, "comma, [-], button 0"},
        {"shot = z, z, x", SETTING_SHOT, "z, x"},  // one given twice counts once
        {"shot = =, -, button 1", SETTING_SHOT, "=, -, button 1"},
        {"shot = #, left shift", SETTING_SHOT, "#, left shift"},
    };
    for (const Case& c : cases) {
        parse(std::string("# a comment\n\n") + c.line + "\n");
        EXPECT_EQ(settings.message_count, 0) << c.line << ": " << messages();
        EXPECT_EQ(value_of(c.key), c.value) << c.line;
        EXPECT_EQ(settings.source[c.key], FROM_FILE) << c.line;
        EXPECT_EQ(settings.line[c.key], 3) << c.line;
        // What is written back reads back the same.
        std::string again = std::string(setting_name(c.key)) + " = " + value_of(c.key);
        parse(again);
        EXPECT_EQ(value_of(c.key), c.value) << again;
    }
    parse("left = a\nright = d\nup = w\ndown = s\njump = space, button 0\nshot = j, button 1");
    EXPECT_EQ(settings.binding[BUTTON_LEFT][0], 'a');
    EXPECT_EQ(settings.binding[BUTTON_LEFT][1], BINDING_NONE);  // the file's row replaces the default one
    EXPECT_EQ(settings.binding[BUTTON_JUMP][0], SDLK_SPACE);
    EXPECT_EQ(settings.binding[BUTTON_JUMP][1], 520);
    EXPECT_EQ(settings.binding[BUTTON_SHOT][1], 521);
}

TEST(Settings, EachBadLineIsNamedOnceAndChangesNothing) {
    const std::string long_line = "scale = 3 " + std::string(600, 'x');
    struct Case {
        const char* line;
        const char* reason;
    };
    const Case cases[] = {
        {"scale", "not \"key = value\""},
        {"sclae = 3", "unknown key 'sclae'"},
        {"scale = 9", "scale wants a whole number from 1 to 8, not '9'"},
        {"scale = 0", "not '0'"},
        {"scale = 3x", "not '3x'"},
        {"scale = -2", "not '-2'"},
        {"scale = 0003", "not '0003'"},
        {"scale =", "not ''"},
        {"window = big", "window wants ask, window or fullscreen, not 'big'"},
        {"music_volume = 101", "music_volume wants a whole number from 0 to 100, not '101'"},
        {"effects_volume = 50%", "not '50%'"},
        {"mute = maybe", "mute wants yes or no, not 'maybe'"},
        {"jump =", "no binding given"},
        {"jump = spcae", "'spcae' is no key name"},
        {"jump = z,,x", "'' is no key name"},
        {"jump = button 12", "'button 12' is no key name"},
        {"left = axis 2-", "'axis 2-' is no key name"},
        {"left = axis 0", "'axis 0' is no key name"},
        {"jump = a, b, c, d, e", "more than 4 bindings for one button"},
        // The key swap gives shot jump's three keys beside its own two pad buttons: five.
        {"jump = z, k, l, button 0", "with the key swap on, jump or shot would have more than 4"},
        {long_line.c_str(), "line longer than 511 bytes"},
    };
    for (const Case& c : cases) {
        parse(std::string(c.line) + "\nmute = yes\nwindow = window\n");
        ASSERT_EQ(settings.message_count, 1) << c.line << "\n" << messages();
        EXPECT_EQ(std::string(settings.message[0]).rfind("settings.ini:1: ", 0), 0u) << settings.message[0];
        EXPECT_NE(std::string(settings.message[0]).find(c.reason), std::string::npos) << settings.message[0];
        // The lines after it apply; the bad one leaves its key as it was.
        EXPECT_EQ(settings.mute, 1) << c.line;
        EXPECT_EQ(settings.window, SETTING_WINDOWED) << c.line;
        EXPECT_EQ(settings.scale, 2) << c.line;
        EXPECT_EQ(settings.music_volume, 100) << c.line;
        EXPECT_EQ(settings.effects_volume, 100) << c.line;
        for (int b = 0; b < 6; b++)
            for (int k = 0; k < 4; k++) EXPECT_EQ(settings.binding[b][k], default_button_bindings[b][k]) << c.line;
    }
    // Whether jump and shot fit the swap is judged on the whole file, so the
    // order of their lines does not matter: here shot's one key beside jump's
    // pad button, and jump's three keys beside shot's axis.
    for (const char* text :
         {"shot = up, axis 1-\njump = space, z, +, button 0\n", "jump = space, z, +, button 0\nshot = up, axis 1-\n"}) {
        parse(text);
        EXPECT_EQ(settings.message_count, 0) << text << messages();
        EXPECT_EQ(value_of(SETTING_JUMP), "space, z, +, button 0") << text;
        EXPECT_EQ(value_of(SETTING_SHOT), "up, axis 1-") << text;
    }
    // The later line is refused, then the earlier if it does not fit beside the default.
    parse("shot = a, b, c\njump = d, button 9, button 10\n");
    EXPECT_EQ(messages(),
              "settings.ini:2: with the key swap on, jump or shot would have more than 4 bindings\n"
              "settings.ini:1: with the key swap on, jump or shot would have more than 4 bindings\n");
    EXPECT_EQ(value_of(SETTING_JUMP), "z, button 0, button 3");
    EXPECT_EQ(value_of(SETTING_SHOT), "x, button 1, button 2");
    // Control bytes of the file are shown escaped: a message stays one line.
    parse("scale = \x1b[2J\r\n");
    EXPECT_STREQ(settings.message[0], "settings.ini:1: scale wants a whole number from 1 to 8, not '\\x1b[2J'");
    // A key set twice: the first line holds.
    parse("scale = 3\nscale = 4\n");
    EXPECT_EQ(settings.scale, 3);
    EXPECT_STREQ(settings.message[0], "settings.ini:2: scale is already set on line 1");
    // A zero byte, and a file of bad lines: each is one message, counted beyond those kept.
    parse(std::string("scale = 3\0\n", 11) + std::string(20, '\n') + std::string(12, '?') + "\n");
    EXPECT_STREQ(settings.message[0], "settings.ini:1: a zero byte in the line");
    std::string many;
    for (int i = 0; i < 12; i++) many += "nonsense\n";
    parse(many);
    EXPECT_EQ(settings.message_count, 12);
}

TEST(Settings, FileStatesOnDisk) {
    TempDir dir;
    read_settings(&settings, dir.file("none.ini").c_str());
    EXPECT_EQ(settings.file_state, SETTINGS_FILE_ABSENT);
    EXPECT_EQ(settings.message_count, 0);
    // A directory at the path, or a file too long: one message, the defaults, never written.
    read_settings(&settings, dir.path.c_str());
    EXPECT_EQ(settings.file_state, SETTINGS_FILE_UNUSABLE);
    EXPECT_EQ(settings.message_count, 1);
    std::string big = dir.write("big.ini", "scale = 3\n" + std::string(SETTINGS_TEXT_MAX, '#'));
    read_settings(&settings, big.c_str());
    EXPECT_EQ(settings.file_state, SETTINGS_FILE_UNUSABLE);
    EXPECT_EQ(settings.scale, 2);
    EXPECT_EQ(std::string(settings.message[0]), big + ": longer than 16383 bytes; the defaults apply");
    settings.music_volume = 50;
    settings.changed[SETTING_MUSIC_VOLUME] = 1;
    EXPECT_EQ(write_settings(&settings), 0);
    EXPECT_EQ(file_text(big).substr(0, 10), "scale = 3\n");
}

TEST(Settings, PathRule) {
    struct Case {
        int here;
        const char* xdg;
        const char* home;
        int result;
        const char* path;
    };
    const Case cases[] = {
        {1, "/x", "/home/p", 0, "settings.ini"},
        {0, "/x/cfg", "/home/p", 0, "/x/cfg/kestavim/settings.ini"},
        {0, "relative", "/home/p", 0, "/home/p/.config/kestavim/settings.ini"},  // a relative one is ignored
        {0, "", "/home/p", 0, "/home/p/.config/kestavim/settings.ini"},
        {0, nullptr, "/home/p", 0, "/home/p/.config/kestavim/settings.ini"},
        {0, nullptr, nullptr, -1, ""},
        {0, "", "", -1, ""},
    };
    for (const Case& c : cases) {
        char out[SETTINGS_PATH_MAX];
        EXPECT_EQ(settings_path_for(c.here, c.xdg, c.home, out, sizeof out), c.result);
        EXPECT_STREQ(out, c.path);
    }
    char small[16];
    EXPECT_EQ(settings_path_for(0, "/a/long/config/home", 0, small, sizeof small), -1);
    EXPECT_STREQ(small, "");
}

TEST(Settings, WritesOnlyWhatChangedAndKeepsTheRest) {
    TempDir dir;
    const std::string path = dir.file("cfg/kestavim/settings.ini");
    // Nothing changed: nothing is written, not even a new file.
    read_settings(&settings, path.c_str());
    EXPECT_EQ(write_settings(&settings), 0);
    EXPECT_EQ(file_size(path), -1);

    // A new file (and its directories) holds just the changed keys.
    settings.music_volume = 70;
    settings.changed[SETTING_MUSIC_VOLUME] = 1;
    ASSERT_EQ(write_settings(&settings), 0);
    EXPECT_EQ(file_text(path), "music_volume = 70\n");

    // The player's comments, order, bad lines and other keys stay; a changed
    // key's line is replaced where it stands, a missing one appended.
    const std::string mine = "# mine\nmute = yes\nbogus line\nscale = 4\n\n; end";
    dir.write("cfg/kestavim/settings.ini", mine);
    read_settings(&settings, path.c_str());
    EXPECT_EQ(settings.message_count, 1);
    settings.mute = 0;
    settings.changed[SETTING_MUTE] = 1;
    settings.effects_volume = 20;
    settings.changed[SETTING_EFFECTS_VOLUME] = 1;
    ASSERT_EQ(write_settings(&settings), 0);
    EXPECT_EQ(file_text(path), "# mine\nmute = no\nbogus line\nscale = 4\n\n; end\neffects_volume = 20\n");
    // The written line is then the one a later change replaces.
    settings.effects_volume = 30;
    settings.changed[SETTING_EFFECTS_VOLUME] = 1;
    ASSERT_EQ(write_settings(&settings), 0);
    EXPECT_EQ(file_text(path), "# mine\nmute = no\nbogus line\nscale = 4\n\n; end\neffects_volume = 30\n");
    read_settings(&settings, path.c_str());
    EXPECT_EQ(settings.effects_volume, 30);
    EXPECT_EQ(settings.scale, 4);
    EXPECT_EQ(names_in(dir.file("cfg/kestavim")), "settings.ini");  // no temporary file left

    // Through a symbolic link the target is written and the link stays.
    ASSERT_EQ(symlink("cfg/kestavim/settings.ini", dir.file("link.ini").c_str()), 0);
    read_settings(&settings, dir.file("link.ini").c_str());
    settings.scale = 5;
    settings.changed[SETTING_SCALE] = 1;
    ASSERT_EQ(write_settings(&settings), 0);
    char target[256] = {0};
    EXPECT_GT(readlink(dir.file("link.ini").c_str(), target, sizeof target - 1), 0);
    EXPECT_NE(file_text(path).find("scale = 5\n"), std::string::npos);
}

// A write killed at any moment leaves the old file or the new one, whole.
// The child writes two settings in turn and reports each finished write; the
// parent kills it after a varying number of reports, mid-way through later
// writes whenever the kill lands.
TEST(Settings, SurvivesAKillDuringItsWrite) {
    TempDir dir;
    const std::string path = dir.file("settings.ini");
    const std::string a = "# kept\nmusic_volume = 10\nscale = 3\n", b = "# kept\nmusic_volume = 90\nscale = 3\n";
    dir.write("settings.ini", a);
    for (int round = 0; round < 40; round++) {
        int reports[2];
        ASSERT_EQ(pipe(reports), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(reports[0]);
            static Settings s;
            read_settings(&s, path.c_str());
            for (int i = 0;; i++) {
                s.music_volume = s.music_volume == 10 ? 90 : 10;
                s.changed[SETTING_MUSIC_VOLUME] = 1;
                if (write_settings(&s) != 0) _exit(3);
                char c = 1;
                if (write(reports[1], &c, 1) != 1) _exit(4);
            }
        }
        close(reports[1]);
        char c;
        for (int i = 0; i < 1 + round % 4; i++) ASSERT_EQ(read(reports[0], &c, 1), 1) << "the writer stopped";
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        close(reports[0]);
        ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round;
        const std::string now = file_text(path);
        EXPECT_TRUE(now == a || now == b) << "round " << round << ": '" << now << "'";
    }
}

// What a killed write left goes with the next write once a minute old; a
// younger one may be a live writer's, and a name not of that form is not ours.
TEST(Settings, AWriteRemovesStaleTemporaries) {
    TempDir dir;
    const std::string path = dir.write("settings.ini", "scale = 3\n");
    const std::string stale = dir.write("settings.ini.tmp-Ab12cd", "partial");
    dir.write("settings.ini.tmp-Ef34gh", "partial");
    dir.write("settings.ini.tmp-notours", "mine");
    const struct timespec old_times[2] = {{time(0) - 120, 0}, {time(0) - 120, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, stale.c_str(), old_times, 0), 0);
    read_settings(&settings, path.c_str());
    settings.scale = 4;
    settings.changed[SETTING_SCALE] = 1;
    ASSERT_EQ(write_settings(&settings), 0);
    EXPECT_EQ(names_in(dir.path), "settings.ini settings.ini.tmp-Ef34gh settings.ini.tmp-notours");
    EXPECT_EQ(file_text(path), "scale = 4\n");
}

TEST(Settings, KeySwapTradesTheBoundKeysAndKeepsThePads) {
    set_default_bindings();
    int rows[6][BINDINGS_PER_BUTTON];
    memcpy(rows, default_button_bindings, sizeof rows);
    const int jump[4] = {SDLK_SPACE, SDLK_k, 520, BINDING_NONE};
    const int shot[4] = {SDLK_j, 521, 522, BINDING_NONE};
    memcpy(rows[BUTTON_JUMP], jump, sizeof jump);
    memcpy(rows[BUTTON_SHOT], shot, sizeof shot);
    set_game_bindings(rows);
    apply_key_swap(1);
    const int swapped_jump[4] = {SDLK_j, 520, BINDING_NONE, BINDING_NONE};
    const int swapped_shot[4] = {SDLK_SPACE, SDLK_k, 521, 522};
    for (int k = 0; k < 4; k++) {
        EXPECT_EQ(button_binding[BUTTON_JUMP][k], swapped_jump[k]) << k;
        EXPECT_EQ(button_binding[BUTTON_SHOT][k], swapped_shot[k]) << k;
    }
    EXPECT_EQ(button_hold[BUTTON_JUMP], 1);
    apply_key_swap(0);
    for (int k = 0; k < 4; k++) {
        EXPECT_EQ(button_binding[BUTTON_JUMP][k], jump[k]) << k;
        EXPECT_EQ(button_binding[BUTTON_SHOT][k], shot[k]) << k;
    }
    EXPECT_EQ(key_bound_to_button(SDLK_SPACE), 1);
    EXPECT_EQ(key_bound_to_button(SDLK_z), 0);  // z is no longer bound: back to no meaning at all
    set_default_bindings();
    EXPECT_EQ(key_bound_to_button(SDLK_RETURN), 0);
    EXPECT_EQ(key_bound_to_button(SDLK_z), 1);
}

TEST(Settings, VolumeKeys) {
    struct Case {
        int music, effects, mute, key;
        int want_music, want_effects, want_mute;
        const char* overlay;
    };
    const Case cases[] = {
        {100, 100, 0, SDLK_MINUS, 90, 90, 0, "MUSIC 90  SFX 90"},
        {100, 100, 0, SDLK_KP_MINUS, 90, 90, 0, "MUSIC 90  SFX 90"},
        {100, 100, 0, SDLK_EQUALS, 100, 100, 0, "MUSIC 100  SFX 100"},
        {35, 5, 0, SDLK_MINUS, 25, 0, 0, "MUSIC 25  SFX 0"},
        {95, 0, 0, SDLK_KP_PLUS, 100, 10, 0, "MUSIC 100  SFX 10"},
        {40, 40, 0, SDLK_m, 40, 40, 1, "MUTED"},
        {40, 40, 1, SDLK_m, 40, 40, 0, "MUSIC 40  SFX 40"},
        {40, 40, 1, SDLK_EQUALS, 50, 50, 0, "MUSIC 50  SFX 50"},  // turning it up is to hear it
    };
    for (const Case& c : cases) {
        default_settings(&settings);
        settings.music_volume = c.music;
        settings.effects_volume = c.effects;
        settings.mute = c.mute;
        apply_volume_key(&settings, c.key);
        EXPECT_EQ(settings.music_volume, c.want_music) << c.key;
        EXPECT_EQ(settings.effects_volume, c.want_effects) << c.key;
        EXPECT_EQ(settings.mute, c.want_mute) << c.key;
        EXPECT_EQ(settings.changed[SETTING_MUSIC_VOLUME], c.want_music != c.music);
        EXPECT_EQ(settings.changed[SETTING_MUTE], c.want_mute != c.mute);
        char text[32];
        volume_overlay_text(&settings, text, sizeof text);
        EXPECT_STREQ(text, c.overlay);
    }
}
