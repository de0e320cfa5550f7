// Demos: the header written by a recording reads back as it was written, the
// steps likewise; every malformed header or line is refused with its line and
// reason; a header's start and save put the game where the recording began;
// a recording writes a line per change of the held buttons and closes with
// its frame count.
#include "game/demo.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <stdlib.h>
#include <string.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <string>
#include <vector>

#include "data/save_file.h"
#include "game/game.h"
#include "mode/mode_request.h"
#include "platform/input.h"
#include "platform/main_loop.h"
#include "stage/flow.h"
#include "stage/player.h"
#include "temp_dir.h"

namespace {

// Reads in binary and appends by length, so NUL bytes and line ends arrive unchanged. A file that
// cannot be opened gives an empty string, the same as an empty file.
std::string file_text(const std::string& path) {
    std::string text;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return text;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    fclose(f);
    return text;
}

// The writer takes a FILE*, so the header goes through a real file. Closing it first pushes the
// buffered text out, and the directory lives until the returned string has been built.
std::string header_text(const DemoHeader& h) {
    TempDir dir;
    std::string path = dir.file("h");
    FILE* f = fopen(path.c_str(), "wb");
    demo_write_header(f, &h);
    fclose(f);
    return file_text(path);
}

// demo_parse_header's result, with its message in *error.
int header_of(const std::string& text, DemoHeader* h, std::string* error) {
    // Starts empty, so a parse that reports nothing leaves *error empty. The result is 1 for a
    // header read, 0 for text without one and -1 for a malformed one, whose message starts with
    // the name given here, "d.demo".
    char message[256] = "";
    int r = demo_parse_header(text.data(), text.size(), "d.demo", h, message, sizeof message);
    *error = message;
    return r;
}

// The memset clears the whole record, including bytes no field covers, because the tests compare
// records with memcmp. The magic must be right or the header parser refuses the record, and
// key_swap is set so that applying the record shows in the button bindings.
SaveData some_save() {
    SaveData s;
    memset(&s, 0, sizeof s);
    memcpy(s.magic, SAVE_MAGIC, sizeof s.magic);
    s.key_swap = 1;
    s.completed[0] = 1;
    s.best_score[0][0] = 66960;
    s.treasure[0][2] = 1;
    s.full_clear = 0;
    return s;
}

const char GOOD_HEAD[] = "# kestavim demo 1\n# start opening\n# seed 7\n# save none\n";

}  // namespace

TEST(Demo, HeaderReadsBackAsWritten) {
    save_data = some_save();
    DemoHeader h;
    // A null start records the opening, and the save is taken from save_data. The seed is the
    // largest 32-bit value, so a signed or narrower conversion on either side would show.
    demo_header_now(&h, 4294967295u, nullptr);
    std::string text = header_text(h);
    // The first two lines take 18 and 16 characters; the 8 of "# seed 4" make 42, ending at the
    // seed's first digit.
    EXPECT_EQ(text.substr(0, 42), "# kestavim demo 1\n# start opening\n# seed 4");
    DemoHeader back;
    std::string error;
    ASSERT_EQ(header_of(text, &back, &error), 1) << error;
    EXPECT_EQ(back.version, 1);
    EXPECT_EQ(back.start.point, START_OPENING);
    EXPECT_EQ(back.seed, 4294967295u);
    ASSERT_EQ(back.save_given, 1);
    EXPECT_EQ(memcmp(&back.save, &save_data, sizeof(SaveData)), 0);

    // The fields are point, difficulty, stage index and lives. back still holds the first header,
    // so the later check of save_given also shows that "# save none" clears a flag set by an
    // earlier parse.
    h.start = {START_STAGE, 2, 1, 0};
    h.save_given = 0;
    ASSERT_EQ(header_of(header_text(h), &back, &error), 1) << error;
    EXPECT_EQ(back.start.point, START_STAGE);
    EXPECT_EQ(back.start.difficulty, 2);
    EXPECT_EQ(back.start.stage_index, 1);
    EXPECT_EQ(back.start.lives, 0);
    EXPECT_EQ(back.save_given, 0);
}

TEST(Demo, PlainScriptsHaveNoHeader) {
    DemoHeader h;
    std::string error;
    // Near misses count as plain scripts, not as errors: one lacks the space after '#', another
    // the word "demo". Once the full "# kestavim demo" is there, a bad remainder is refused
    // instead, as the next test shows.
    for (const char* text : {"", "0 R\n", "# run on difficulty 0\n0 R\n", "#kestavim demo 1\n", "# kestavim 1\n"})
        EXPECT_EQ(header_of(text, &h, &error), 0) << text;
}

TEST(Demo, BadHeadersAreRefusedWithLineAndReason) {
    struct Case {
        std::string text;
        const char* message;
    };
    // A record is 108 bytes, so 216 hex digits; 214 is one whole byte short. It gets the same
    // message as a missing save line.
    const std::string save_hex_short = "# save " + std::string(214, '0') + "\n";
    // Right length and valid hex, but every byte is 0x41, so the record gets past the length and
    // digit checks and fails on its magic.
    std::string wrong_magic = "# save ";
    for (int i = 0; i < 108; i++) wrong_magic += "41";
    const Case cases[] = {
        {"# kestavim demo 2\n", "d.demo:1: demo format version 2; this kestavim reads version 1"},
        {"# kestavim demo 0\n", "d.demo:1: demo format version 0;"},
        {"# kestavim demo\n", "d.demo:1: want '# kestavim demo VERSION'"},
        {"# kestavim demo one\n", "d.demo:1: want '# kestavim demo VERSION'"},
        {"# kestavim demo 1\n", "d.demo:2: want '# start opening'"},
        {"# kestavim demo 1\n# start ending\n", "d.demo:2:"},
        {"# kestavim demo 1\n# start stage difficulty 3 index 0 lives 3\n", "d.demo:2:"},
        {"# kestavim demo 1\n# start stage difficulty 0 index 0\n", "d.demo:2:"},
        {"# kestavim demo 1\n# start opening\n# seed 4294967296\n", "d.demo:3: want '# seed N'"},
        {"# kestavim demo 1\n# start opening\n# seed -1\n", "d.demo:3:"},
        {"# kestavim demo 1\n# start opening\n0 R\n", "d.demo:3:"},
        {"# kestavim demo 1\n# start opening\n# seed 1\n", "d.demo:4: want '# save none'"},
        {"# kestavim demo 1\n# start opening\n# seed 1\n" + save_hex_short, "d.demo:4: want '# save none'"},
        {"# kestavim demo 1\n# start opening\n# seed 1\n" + wrong_magic + "\n", "d.demo:4: the save record does not"},
        {"# kestavim demo 1\n# start opening\n# seed 1\n# save " + std::string(216, 'g') + "\n",
         "d.demo:4: the save record is not hex"},
    };
    for (const Case& c : cases) {
        DemoHeader h;
        std::string error;
        EXPECT_EQ(header_of(c.text, &h, &error), -1) << c.text;
        // Position 0 means the message starts with the expected text, so a case may give just the
        // line number or the beginning of the reason.
        EXPECT_EQ(error.find(c.message), 0u) << c.text << " -> " << error;
    }
}

TEST(Demo, StepsAreCheckedLineByLine) {
    // Mixes a CRLF line end, an empty line, an indented comment and a comment after a step. None
    // of these, nor the header lines, may add a step, so three remain.
    const std::string text = std::string(GOOD_HEAD) + "0 R\r\n\n  # a comment\n5 RJS # held\n9 -\n";
    char message[256];
    // With a null array and capacity 0 the parser just checks and counts. A caller can size its
    // array from the first call and fill it with a second.
    ASSERT_EQ(demo_parse_steps(text.data(), text.size(), "d", 0, 0, message, sizeof message), 3);
    DemoStep steps[3];
    ASSERT_EQ(demo_parse_steps(text.data(), text.size(), "d", steps, 3, message, sizeof message), 3);
    // The largest frame number is still accepted, both in a step and as the end count. The last
    // line begins like an end line but is an ordinary comment and must not be refused.
    const std::string last = "2147483647 R\n# end 2147483647 mode 0\n# end of the run\n";
    EXPECT_EQ(demo_parse_steps(last.data(), last.size(), "d", 0, 0, message, sizeof message), 1) << message;
    EXPECT_EQ(steps[0].frame, 0);
    EXPECT_EQ(steps[0].held, 2u);
    EXPECT_EQ(steps[1].frame, 5);
    // R is bit 2, J is 16 and S is 32, so "RJS" holds 50; "-" holds 0.
    EXPECT_EQ(steps[1].held, 2u | 16u | 32u);
    EXPECT_EQ(steps[2].frame, 9);
    EXPECT_EQ(steps[2].held, 0u);

    struct Case {
        const char* text;
        const char* message;
    };
    // The explicit length 10 keeps the bytes after the embedded NUL; built from the bare literal,
    // the string would stop at 7.
    const std::string nul_line("0 R\n3 R\0J\n", 10);
    const Case bad[] = {
        {"0 R\n5 L\n5 -\n", "d:3: frame 5 does not increase"},
        {"0 R\n\n1 Q\n", "d:3: unknown button 'Q'"},
        {"0 r\n", "d:1: unknown button 'r'"},
        {"7\n", "d:1: want 'FRAME HELD'"},
        {"1 R J\n", "d:1: want 'FRAME HELD'"},
        {"-1 R\n", "d:1: want 'FRAME HELD'"},
        // Beyond the last frame a demo can hold, however many digits (20
        // digits once wrapped past 2^64 into a small frame).
        {"2147483648 R\n", "d:1: frame 2147483648 is not a frame number from 0 to 2147483647"},
        {"0 R\n18446744073709551623 L\n", "d:2: frame 18446744073709551623 is not a frame number"},
        {"99999999999999999999999 R\n", "d:1: frame 99999999999999999999999 is not a frame number"},
        {"0 R\n# end 18446744073709551646 mode 0\n", "d:2: want '# end F', F a frame count from 0 to 2147483647"},
        {"0 R\n# end 99999999999\n", "d:2: want '# end F'"},
        // Control bytes are quoted escaped, so the message stays one line.
        {nul_line.c_str(), "d:2: unknown button '\\x00'"},
        {"0 \x1b[2J\n", "d:1: unknown button '\\x1b'"},
    };
    for (const Case& c : bad) {
        // Comparing pointers picks out the one text with a NUL inside. strlen would cut it to "0
        // R\n3 R", which holds two valid steps, and the refusal would not happen.
        const size_t n = c.text == nul_line.c_str() ? nul_line.size() : strlen(c.text);
        EXPECT_EQ(demo_parse_steps(c.text, n, "d", 0, 0, message, sizeof message), -1) << c.text;
        EXPECT_EQ(std::string(message).find(c.message), 0u) << c.text << " -> " << message;
    }
}

TEST(Demo, StartPutsTheGameWhereTheRecordingBegan) {
    set_default_bindings();
    reset_save();
    DemoHeader h;
    std::string error;
    // Ends in an open "# save " line. The loop adds two digits for each byte of the record in
    // memory order, and the newline is added in the call that parses the text.
    std::string text = "# kestavim demo 1\n# start stage difficulty 1 index 2 lives 5\n# seed 3\n# save ";
    SaveData s = some_save();
    for (size_t i = 0; i < sizeof s; i++) {
        char hex[3];
        // The cast to unsigned char keeps bytes from 0x80 up from being sign-extended into more
        // digits, and %02x keeps leading zeros, so each byte gives exactly two.
        snprintf(hex, sizeof hex, "%02x", ((const unsigned char*)&s)[i]);
        text += hex;
    }
    ASSERT_EQ(header_of(text + "\n", &h, &error), 1) << error;
    // Both values are set to something other than what is expected below, so the checks can pass
    // only if demo_apply_start changes them.
    game_mode = MODE_OPENING;
    mode_enter_pending = 0;
    demo_apply_start(&h);
    EXPECT_EQ(game_mode, MODE_STAGE);
    EXPECT_EQ(mode_enter_pending, 1);
    EXPECT_EQ(difficulty, 1);
    EXPECT_EQ(stage_index, 2);
    EXPECT_EQ(player.lives, 5);
    EXPECT_EQ(score, 0);
    EXPECT_EQ(memcmp(&save_data, &s, sizeof s), 0);
    EXPECT_EQ(button_binding[BUTTON_JUMP][0], SDLK_x);  // the saved swap is in force

    // "none": the defaults of a missing save, unswapped; the opening stays.
    ASSERT_EQ(header_of("# kestavim demo 1\n# start title\n# seed 3\n# save none\n", &h, &error), 1) << error;
    // Applied on top of the state the first start left, so the completed stage and the swapped
    // keys both have to be undone, not merely left unset.
    demo_apply_start(&h);
    EXPECT_EQ(game_mode, MODE_TITLE);
    EXPECT_EQ(save_data.completed[0], 0);
    EXPECT_EQ(button_binding[BUTTON_JUMP][0], SDLK_z);
}

TEST(Demo, RecordingWritesChangesAndReadsBack) {
    TempDir dir;
    std::string path = dir.file("r.demo");
    DemoRecorder rec;
    char message[256];
    ASSERT_EQ(demo_record_open(&rec, path.c_str(), message, sizeof message), 0) << message;
    reset_save();
    ASSERT_EQ(demo_record_begin(&rec, 99, nullptr, message, sizeof message), 0) << message;
    // The held set changes at frames 2, 5 and 6, and frame 0 gets a line although nothing is held.
    // 18 is 2 + 16, written "RJ". Eight calls give "# end 8".
    const unsigned held[] = {0, 0, 2, 2, 2, 18, 0, 0};
    for (unsigned h : held) ASSERT_EQ(demo_record_frame(&rec, h, message, sizeof message), 0) << message;
    ASSERT_EQ(demo_record_end(&rec, message, sizeof message), 0) << message;
    std::string text = file_text(path);
    // Header lines start with '#', so the first newline followed by "0 " is where the steps begin.
    size_t body = text.find("\n0 ");
    ASSERT_NE(body, std::string::npos) << text;
    EXPECT_EQ(text.substr(body + 1, 24), "0 -\n2 R\n5 RJ\n6 -\n# end 8");

    DemoPlayback play;
    ASSERT_EQ(demo_load(path.c_str(), &play, message, sizeof message), 0) << message;
    EXPECT_EQ(play.header.seed, 99u);
    EXPECT_EQ(play.end_frame, 8);
    // Frames between two steps keep the earlier step's buttons: frame 4 has no line of its own and
    // takes 2 from frame 2. Beyond the end nothing is held.
    for (int f = 0; f < 8; f++) EXPECT_EQ(demo_held_at(&play, f), held[f]) << f;
    EXPECT_EQ(demo_held_at(&play, 100), 0u);
    // A successful load hands the steps array to the caller, who releases it with free.
    free(play.steps);

    // A FIFO is refused at once, not waited on.
    std::string fifo = dir.file("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(demo_load(fifo.c_str(), &play, message, sizeof message), -1);
    EXPECT_NE(strstr(message, "not a regular file"), nullptr) << message;
    EXPECT_EQ(demo_record_open(&rec, dir.file("no/such").c_str(), message, sizeof message), -1);
    EXPECT_NE(strstr(message, "cannot write the demo"), nullptr) << message;
}

namespace {

// Runs the test's body in the temporary directory `dir` (where "save" is).
struct InDirectory {
    char before[4096];
    explicit InDirectory(const TempDir& dir) {
        EXPECT_NE(getcwd(before, sizeof before), nullptr);
        EXPECT_EQ(chdir(dir.path.c_str()), 0);
    }
    // The object is declared after its TempDir, so it is destroyed first and the program has left
    // the directory before that is removed.
    ~InDirectory() { EXPECT_EQ(chdir(before), 0); }
};

}  // namespace

TEST(Demo, RecordingRefusesTheSaveAndAnythingButAFileBeforeWriting) {
    TempDir dir;
    InDirectory in(dir);
    const std::string save_bytes(108, 'k');
    dir.write("save", save_bytes);
    // The same save is reached by a symbolic link, by a second hard link and, through sub, by a
    // roundabout path. The refusal therefore has to recognise the file itself, not the spelling of
    // its name.
    ASSERT_EQ(symlink("save", dir.file("link").c_str()), 0);
    ASSERT_EQ(link(dir.file("save").c_str(), dir.file("hard").c_str()), 0);
    ASSERT_EQ(mkdir(dir.file("sub").c_str(), 0700), 0);
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
    struct Case {
        const char* path;
        const char* message;
    };
    // The FIFO has no reader: opening it for writing would wait for one.
    const Case cases[] = {
        {"save", "cannot write the demo save: that is the save file"},
        {"link", "cannot write the demo link: that is the save file"},
        {"hard", "cannot write the demo hard: that is the save file"},
        {"./sub/../save", "cannot write the demo ./sub/../save: that is the save file"},
        {"sub", "cannot write the demo sub: Is a directory"},
        {"fifo", "cannot write the demo fifo: not a regular file"},
        {"/dev/null", "cannot write the demo /dev/null: not a regular file"},
        {"nodir/a.demo", "cannot write the demo nodir/a.demo: No such file or directory"},
    };
    for (const Case& c : cases) {
        DemoRecorder rec;
        char message[256] = "";
        EXPECT_EQ(demo_record_open(&rec, c.path, message, sizeof message), -1) << c.path;
        EXPECT_STREQ(message, c.message);
        // rec is not initialised here, so a refused open must itself set the file to null.
        EXPECT_EQ(rec.file, nullptr);
    }
    // An open that truncated before checking would empty the save, and one that created a file
    // would add a name. The bytes and the listing rule out both.
    const std::vector<uint8_t> now = file_bytes(dir.file("save"));
    EXPECT_EQ(std::string(now.begin(), now.end()), save_bytes);
    EXPECT_EQ(names_in(dir.path), "fifo hard link save sub");
}

TEST(Demo, RecordingThatCannotBeWrittenIsRefusedAtOnce) {
    // A file size limit of 0 bytes: the first line already cannot be
    // written. In a child, so that the limit stays there.
    TempDir dir;
    const std::string path = dir.file("r.demo");
    // Empties the output buffers before the fork, so the child does not inherit a copy of text the
    // parent has yet to write.
    fflush(0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // By default SIGXFSZ ends the process. Ignored, it lets the write fail with EFBIG, whose
        // text is the "File too large" looked for below.
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit none = {0, 0};
        setrlimit(RLIMIT_FSIZE, &none);
        DemoRecorder rec;
        char message[256] = "";
        const int r = demo_record_open(&rec, path.c_str(), message, sizeof message);
        // _exit skips destructors, so the child does not remove the directory the parent still
        // uses, nor does it run on into the remaining tests. The verdict travels back as exit
        // status 0 or 1.
        _exit(r == -1 && strstr(message, "cannot write the demo ") && strstr(message, "File too large") ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

TEST(Demo, RecordingIsAReadableDemoUpToItsLastFlushWhileItRuns) {
    TempDir dir;
    const std::string path = dir.file("r.demo");
    DemoRecorder rec;
    char message[256];
    ASSERT_EQ(demo_record_open(&rec, path.c_str(), message, sizeof message), 0) << message;
    reset_save();
    ASSERT_EQ(demo_record_begin(&rec, 5, nullptr, message, sizeof message), 0) << message;
    // Read as a game killed now would leave it: the header is already there.
    DemoPlayback play;
    ASSERT_EQ(demo_load(path.c_str(), &play, message, sizeof message), 0) << message;
    EXPECT_EQ(play.step_count, 0);
    free(play.steps);
    // Two and a half seconds of play, a change every 7 frames.
    const long frames = 2 * DEMO_FLUSH_FRAMES + DEMO_FLUSH_FRAMES / 2;
    // The held set steps through all 64 combinations of six buttons, one every 7 frames, so each
    // change falls on a multiple of 7.
    for (long f = 0; f < frames; f++)
        ASSERT_EQ(demo_record_frame(&rec, (unsigned)(f / 7) % 64, message, sizeof message), 0) << message;
    ASSERT_EQ(demo_load(path.c_str(), &play, message, sizeof message), 0) << message;
    // -1 stands for a demo without an end line, which is written when the recording ends.
    EXPECT_EQ(play.end_frame, -1);
    // Guards the index of the last step below. That step is the last multiple of 7 before the
    // second flush: a flush interval of 50 would give 99 / 7 * 7 = 98.
    ASSERT_GT(play.step_count, 0);
    // Everything up to the second flush, nothing after it.
    EXPECT_EQ(play.steps[play.step_count - 1].frame, (2 * DEMO_FLUSH_FRAMES - 1) / 7 * 7);
    for (long f = 0; f < 2 * DEMO_FLUSH_FRAMES; f++) EXPECT_EQ(demo_held_at(&play, f), (unsigned)(f / 7) % 64) << f;
    free(play.steps);
    ASSERT_EQ(demo_record_end(&rec, message, sizeof message), 0) << message;
}

TEST(Demo, ReaderRefusesTooLargeFilesAndStreamsBeforeReadingThemWhole) {
    TempDir dir;
    char message[256];
    DemoPlayback play;
    // A sparse 1 GiB file: refused from its size, none of it read.
    const std::string big = dir.file("big.demo");
    FILE* f = fopen(big.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // Extending a file with ftruncate sets its size without writing data, so 1 GiB costs almost no
    // disk space.
    ASSERT_EQ(ftruncate(fileno(f), 1ll << 30), 0);
    fclose(f);
    EXPECT_EQ(demo_read(big.c_str(), 0, &play, message, sizeof message), -1);
    EXPECT_STREQ(message, ("cannot read the demo " + big + ": too large (a demo is at most 64 MiB)").c_str());
    // A stream has no size: it is refused once more than the limit has come.
    int pipe_fd[2];
    ASSERT_EQ(pipe(pipe_fd), 0);
    fflush(0);
    pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        // The child must drop its copy of the reading end. Otherwise the pipe would still have a
        // reader after the parent closes its own, and a blocked write would never fail.
        close(pipe_fd[0]);
        static char lines[1 << 16];
        // Fills the block with 16384 complete comment lines, so the text itself gives no reason
        // for a refusal and the size alone decides.
        for (size_t i = 0; i + 4 <= sizeof lines; i += 4) memcpy(lines + i, "# c\n", 4);
        // The comparison is <=, so the total sent goes past the limit: for 64 MiB that is 1025
        // blocks of 64 KiB, one more than fits.
        for (long sent = 0; sent <= DEMO_FILE_MAX; sent += (long)sizeof lines)
            if (write(pipe_fd[1], lines, sizeof lines) != (ssize_t)sizeof lines) _exit(0);
        _exit(0);
    }
    // While the parent held a writing end, the stream could not come to an end for the reader.
    close(pipe_fd[1]);
    const std::string stream = "/dev/fd/" + std::to_string(pipe_fd[0]);
    EXPECT_EQ(demo_read(stream.c_str(), 0, &play, message, sizeof message), -1);
    EXPECT_NE(strstr(message, "too large"), nullptr) << message;
    // Must come before waitpid: a writer blocked on a full pipe is released when the last reader
    // closes, while waiting first could last forever.
    close(pipe_fd[0]);
    waitpid(writer, 0, 0);
    // A plain input script through a stream reads as from a file.
    const std::string script = dir.write("s.txt", "0 R\n# a comment\n9 J\n");
    ASSERT_EQ(demo_read(script.c_str(), 0, &play, message, sizeof message), 0) << message;
    EXPECT_EQ(play.has_header, 0);
    EXPECT_EQ(play.step_count, 2);
    free(play.steps);
    // The same file was accepted with flags 0, so the flag alone turns a missing header into an
    // error.
    EXPECT_EQ(demo_read(script.c_str(), DEMO_NEED_HEADER, &play, message, sizeof message), -1);
    EXPECT_NE(strstr(message, "s.txt:1: not a demo"), nullptr) << message;
}

TEST(Demo, PlaybackKeepsItsSaveInMemoryAndNeverTouchesThePlayers) {
    TempDir dir;
    InDirectory in(dir);
    SaveData players = some_save();
    players.full_clear = 1;
    dir.write("save", std::string((const char*)&players, sizeof players));
    // Set before the resources are loaded, since the current directory holds a save that start-up
    // could otherwise read.
    save_in_memory = 1;
    memory_save_count = 0;
    // Start-up reads nothing: the demo's header brings the record.
    load_resources_without_textures();
    SaveData defaults;
    memset(&defaults, 0, sizeof defaults);
    memcpy(defaults.magic, SAVE_MAGIC, sizeof defaults.magic);
    // The file's record has a completed stage and full_clear set, so equality with the bare
    // defaults shows it was not loaded.
    EXPECT_EQ(memcmp(&save_data, &defaults, sizeof defaults), 0);
    // The save points (a run start, the ending left) keep the record in memory.
    save_data.completed[2] = 1;
    mode_request = {REQUEST_RUN_START, 1};
    apply_mode_request();
    EXPECT_EQ(memory_save_count, 1);
    save_data.best_score[2][0] = 4321;
    mode_request = {REQUEST_ENDING_LEFT, 0};
    apply_mode_request();
    EXPECT_EQ(memory_save_count, 2);
    // save_data was changed before each request, so equality here means the copy was renewed at
    // the second save point too.
    EXPECT_EQ(memcmp(&memory_save, &save_data, sizeof save_data), 0);
    const std::vector<uint8_t> now = file_bytes(dir.file("save"));
    EXPECT_EQ(std::string(now.begin(), now.end()), std::string((const char*)&players, sizeof players));
    EXPECT_EQ(names_in(dir.path), "save");
    // The game's own play and the simulator write the file as before (into
    // an empty directory here: a write merges with a record already there).
    save_in_memory = 0;
    // Clearing the flag just above also returns this global to normal file saving for whatever
    // test runs next in the program.
    ASSERT_EQ(unlink(dir.file("save").c_str()), 0);
    save_point();
    const std::vector<uint8_t> written = file_bytes(dir.file("save"));
    EXPECT_EQ(std::string(written.begin(), written.end()), std::string((const char*)&save_data, sizeof save_data));
    // Still 2: a save point that goes to the file does not count as a save in memory.
    EXPECT_EQ(memory_save_count, 2);
}
