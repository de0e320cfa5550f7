// The game's command line: the options and their values, and every refusal
// with its one-line reason.
#include "platform/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Parses a blank-separated command line after "kestavim".
int parse(const std::string& line, GameOptions* o, std::string* error) {
    // Runs of blanks produce no empty words, and an empty line leaves only the program name in
    // argv.
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        size_t j = line.find(' ', i);
        if (j == std::string::npos) j = line.size();
        if (j > i) words.push_back(line.substr(i, j - i));
        i = j + 1;
    }
    std::vector<char*> argv;
    static char name[] = "kestavim";
    argv.push_back(name);
    // The pointers are taken once words is complete, because a growing vector moves its strings
    // and would leave earlier pointers dangling.
    for (std::string& w : words) argv.push_back(&w[0]);
    char message[256];
    int r = parse_game_options((int)argv.size(), argv.data(), o, message, sizeof message);
    *error = message;
    if (r == 0) {
        // The paths point into argv; keep them readable after the words go.
        static std::string record, play;
        // These strings are shared by all calls, so a path from one successful parse holds only
        // until the next one.
        record = o->record_path ? o->record_path : "";
        play = o->play_path ? o->play_path : "";
        // A null path stays null, which lets the tests tell an option that was not given from one
        // with a name.
        o->record_path = o->record_path ? record.c_str() : 0;
        o->play_path = o->play_path ? play.c_str() : 0;
    }
    return r;
}

}  // namespace

// With no options fullscreen holds ASK_FULLSCREEN, so the caller can tell that neither window
// option was given.
TEST(GameOptions, NoneMeansAskAndTheDefaultWindow) {
    GameOptions o;
    std::string error;
    ASSERT_EQ(parse("", &o, &error), 0);
    EXPECT_EQ(o.fullscreen, ASK_FULLSCREEN);
    EXPECT_EQ(o.scale, 2);
    EXPECT_EQ(o.record_path, nullptr);
    EXPECT_EQ(o.play_path, nullptr);
    EXPECT_EQ(o.help, 0);
    EXPECT_EQ(o.version, 0);
}

// Two command lines are needed because --record excludes --play and --fullscreen excludes
// --windowed.
TEST(GameOptions, EachOptionInAnyOrder) {
    GameOptions o;
    std::string error;
    ASSERT_EQ(parse("--scale 8 --fullscreen --record d.txt", &o, &error), 0) << error;
    EXPECT_EQ(o.fullscreen, 1);
    EXPECT_EQ(o.scale, 8);
    EXPECT_STREQ(o.record_path, "d.txt");
    // The same GameOptions is used again on purpose or not at no cost: what the first line gave
    // does not count here, or --scale would be refused as given twice and --windowed as excluded.
    ASSERT_EQ(parse("--play p.demo --windowed --scale 1 --help --version", &o, &error), 0) << error;
    EXPECT_EQ(o.fullscreen, 0);
    EXPECT_EQ(o.scale, 1);
    EXPECT_STREQ(o.play_path, "p.demo");
    EXPECT_EQ(o.help, 1);
    EXPECT_EQ(o.version, 1);
}

// Each reason is searched for as a part of the message, so the shorter ones fix only the quoted
// value. 0 and 9 lie just outside the range of 1 to 8, while 02 and +3 are refused for their
// spelling although their values would fit. A repeated --fullscreen is reported as a repeat, not
// as a clash.
TEST(GameOptions, RefusalsSayWhy) {
    struct Case {
        const char* line;
        const char* reason;
    };
    const Case cases[] = {
        {"--scale 0", "--scale wants a whole number from 1 to 8, not '0'"},
        {"--scale 9", "--scale wants a whole number from 1 to 8, not '9'"},
        {"--scale 10", "not '10'"},
        {"--scale 02", "not '02'"},
        {"--scale +3", "not '+3'"},
        {"--scale", "option --scale needs a value"},
        {"--scale 2 --scale 2", "option --scale given twice"},
        {"--windowed --fullscreen", "--windowed and --fullscreen exclude each other"},
        {"--fullscreen --fullscreen", "option --fullscreen given twice"},
        {"--record", "option --record needs a file name"},
        {"--play", "option --play needs a file name"},
        {"--record a --record b", "option --record given twice"},
        {"--record a --play b", "--record and --play exclude each other"},
        {"-h", "unknown option '-h'"},
        {"--scale=3", "unknown option '--scale=3'"},
        {"save", "unknown option 'save'"},
    };
    for (const Case& c : cases) {
        GameOptions o;
        std::string error;
        EXPECT_EQ(parse(c.line, &o, &error), -1) << c.line;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.line << ": " << error;
        // The reason has to stay on one line, without even a newline at its end.
        EXPECT_EQ(error.find('\n'), std::string::npos) << c.line;
    }
}
