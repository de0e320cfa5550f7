// Command line, frame lists and input script of kestavim-sim.
#include "sim_options.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "data/run_shape.h"

// "0, 1 or 2" for n = 3: the values 0 .. n - 1 as an option's message names them.
static std::string choices(int n) {
    // For n = 1 the loop adds nothing and the text is just "0"; for n = 2 it is "0 or 1", since
    // the last value always gets " or " in place of a comma.
    std::string s = "0";
    for (int i = 1; i < n; i++) s += (i == n - 1 ? " or " : ", ") + std::to_string(i);
    return s;
}

// Reads the whole of `s` as a decimal number within lo..hi, both ends included. `out` is written
// only on success, so a caller's variable keeps its old value when the text is refused.
static bool parse_long(const std::string& s, long lo, long hi, long& out) {
    if (s.empty()) return false;
    // strtol reports overflow through errno but never clears it, so an error left by an earlier
    // call would otherwise make a good number fail.
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(s.c_str(), &end, 10);
    // `*end` catches trailing text, as in "12x", and also text with no digits at all, such as a
    // lone "-", where strtol leaves `end` at the start.
    if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
    // strtol skips leading blanks and takes a plus sign, so " 5" and "+5" get past the test above;
    // requiring a digit or a minus first refuses them.
    if (!(s[0] == '-' || (s[0] >= '0' && s[0] <= '9'))) return false;
    out = v;
    return true;
}

bool frame_list_has(const FrameList& list, long frame) {
    if (list.all) return true;
    // Ranges may overlap and stand in any order, so they are tried one by one; a default-built
    // list has none and holds no frame.
    for (const auto& r : list.ranges)
        if (frame >= r.first && frame <= r.second) return true;
    return false;
}

bool parse_frame_list(const std::string& text, FrameList& out, std::string& error) {
    // Starting from an empty list makes a repeated option replace the earlier list instead of
    // adding to it.
    out = FrameList();
    // The word counts only when it is the whole text; "all,3" goes on to the number parser and is
    // refused.
    if (text == "all") {
        out.all = true;
        return true;
    }
    size_t pos = 0;
    // "3,10:20" gives the item "3", then `pos` moves to 2 and the rest, "10:20", is the last item.
    // An empty text, a doubled comma or a trailing one yields an empty item, which parse_long
    // refuses.
    for (;;) {
        const size_t comma = text.find(',', pos);
        const std::string item = text.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
        const size_t colon = item.find(':');
        long a = 0, b = 0;
        bool ok;
        if (colon == std::string::npos) {
            ok = parse_long(item, 0, LONG_MAX, a);
            b = a;
        } else {
            // A missing side, as in "5:", fails as an empty number, and "1:2:3" fails because the
            // second half "2:3" does not end after its digits. A reversed range such as 20:10 is
            // an error, not an empty range.
            ok = parse_long(item.substr(0, colon), 0, LONG_MAX, a) &&
                 parse_long(item.substr(colon + 1), 0, LONG_MAX, b) && a <= b;
        }
        if (!ok) {
            error = "bad frame list '" + text + "' (want all, N, or a:b joined by commas)";
            return false;
        }
        // A single number N is kept as the range N..N, so the lookup needs just one kind of test.
        out.ranges.push_back({a, b});
        if (comma == std::string::npos) break;
        pos = comma + 1;
    }
    return true;
}

// Goes through the words once, left to right, writing into `o` as it goes: a repeated option's
// later value wins, and after a failure `o` may be partly filled. Rules that join several options
// wait until the loop is over, so their order on the command line does not matter.
bool parse_sim_options(int argc, char** argv, SimOptions& o, std::string& error) {
    for (int i = 1; i < argc; i++) {
        const std::string a = argv[i];
        // Options that take a value.
        auto value = [&](std::string& v) -> bool {
            // The next word is taken whatever it looks like: "--input --png" reads "--png" as the
            // path.
            if (i + 1 >= argc) {
                error = "option " + a + " needs a value";
                return false;
            }
            // Moves the outer loop's own index, so the value is not read again as an option.
            v = argv[++i];
            return true;
        };
        std::string v;
        long n = 0;
        if (a == "--frames") {
            if (!value(v)) return false;
            if (!parse_long(v, 0, LONG_MAX, n)) {
                error = "--frames wants a count of 0 or more, not '" + v + "'";
                return false;
            }
            o.frames = n;
        } else if (a == "--seed") {
            if (!value(v)) return false;
            if (!parse_long(v, 0, 4294967295L, n)) {
                error = "--seed wants a number from 0 to 4294967295, not '" + v + "'";
                return false;
            }
            o.seed = (unsigned long)n;
            o.seed_given = true;
        } else if (a == "--start") {
            if (!value(v)) return false;
            o.start = start_point_named(v.data(), v.size());
            if (o.start < 0) {
                error = "--start wants opening, title or stage, not '" + v + "'";
                return false;
            }
            o.start_given = true;
        } else if (a == "--difficulty") {
            if (!value(v)) return false;
            if (!parse_long(v, 0, DIFFICULTY_COUNT - 1, n)) {
                error = "--difficulty wants " + choices(DIFFICULTY_COUNT) + ", not '" + v + "'";
                return false;
            }
            o.difficulty = (int)n;
        } else if (a == "--stage-index") {
            if (!value(v)) return false;
            if (!parse_long(v, 0, STAGES_PER_RUN - 1, n)) {
                error = "--stage-index wants " + choices(STAGES_PER_RUN) + ", not '" + v + "'";
                return false;
            }
            o.stage_index = (int)n;
        } else if (a == "--lives") {
            if (!value(v)) return false;
            // The limit is INT_MAX so that the cast to int below loses nothing.
            if (!parse_long(v, 0, INT_MAX, n)) {
                error = "--lives wants a number of 0 or more, not '" + v + "'";
                return false;
            }
            o.lives = (int)n;
        } else if (a == "--input") {
            if (!value(o.input_path)) return false;
        } else if (a == "--trace") {
            if (!value(o.trace_path)) return false;
            // An empty path means no trace to the caller, so accepting one here would drop the
            // request silently.
            if (o.trace_path.empty()) {
                error = "--trace wants a file name or -";
                return false;
            }
        } else if (a == "--trace-detail") {
            o.trace_detail = true;
        } else if (a == "--png") {
            if (!value(o.png_dir)) return false;
            if (o.png_dir.empty()) {
                error = "--png wants a directory";
                return false;
            }
        } else if (a == "--png-frames") {
            if (!value(v)) return false;
            // parse_frame_list has already filled in `error`.
            if (!parse_frame_list(v, o.png_frames, error)) return false;
            o.png_frames_given = true;
        } else if (a == "--late") {
            if (!value(v)) return false;
            if (!parse_frame_list(v, o.late, error)) return false;
        } else if (a == "--until") {
            if (!value(v)) return false;
            if (v == "cleared")
                o.until = UNTIL_CLEARED;
            else if (v == "dead")
                o.until = UNTIL_DEAD;
            else if (v == "mode")
                o.until = UNTIL_MODE;
            else {
                error = "--until wants cleared, dead or mode, not '" + v + "'";
                return false;
            }
        } else {
            error = "unknown argument '" + a + "'";
            return false;
        }
    }
    // Still at its default of -1, the option was not given; a count of 0 is valid.
    if (o.frames < 0) {
        error = "--frames N is required";
        return false;
    }
    // --difficulty, --stage-index and --lives act only with --start stage;
    // with another start they are accepted and have no effect.
    if (o.png_frames_given && o.png_dir.empty()) {
        error = "--png-frames needs --png DIR";
        return false;
    }
    // --png alone renders every frame.
    if (!o.png_dir.empty() && !o.png_frames_given) o.png_frames.all = true;
    return true;
}
