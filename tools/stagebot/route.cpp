// route: reading the bot's target lists (see route.h for the format).
#include "route.h"

#include "stage/actors/enemy_pool.h"
#include "stage/actors/kinds.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

// The kinds a route may take or break, by the names of their rows in the
// kind table: what moves as a treasure is taken, what moves as a hard block
// is broken.
static int kind_for(const std::string& name, ActorMove move) {
    // A known name with the wrong movement gives -1 like an unknown one, so "take bonus_block" is
    // refused: that kind moves as a hard block.
    const KindRow* row = find_kind_named(name.c_str());
    return row && row->move == move ? row->kind : -1;
}

// Needs no errno test: on overflow strtol returns the largest or smallest long, and both lie
// outside the range checked here. That range also fits an int, which the score is cast to.
static bool whole_number(const std::string& word, long& value) {
    if (word.empty()) return false;
    char* end = nullptr;
    value = std::strtol(word.c_str(), &end, 10);
    return *end == 0 && value > -1000000 && value < 100000000;
}

// Appends to `steps` without clearing it, and the steps before a bad line stay in it, so the
// caller empties the list first and drops it on -1.
int read_route(const std::string& file, std::vector<RouteStep>& steps) {
    std::ifstream in(file);
    if (!in) {
        std::fprintf(stderr, "%s:1: cannot read the route\n", file.c_str());
        return -1;
    }
    std::string raw;
    int line = 0;
    while (std::getline(in, raw)) {
        line++;
        // Without a '#', find returns npos and substr keeps the whole line.
        const std::string text = raw.substr(0, raw.find('#'));
        std::istringstream words(text);
        std::vector<std::string> w;
        for (std::string s; words >> s;) w.push_back(s);
        // Blank and comment lines are skipped after being counted, so messages give the true line
        // in the file.
        if (w.empty()) continue;
        RouteStep st{};
        st.line = line;
        bool ok = false;
        long a = 0, b = 0;
        // Each form also fixes the number of words, so "goal now" matches none of them and is
        // reported as unknown.
        if ((w[0] == "take" || w[0] == "break") && w.size() == 2) {
            const bool take = w[0] == "take";
            st.kind = take ? STEP_TAKE : STEP_BREAK;
            st.actor_kind = kind_for(w[1], take ? MOVE_TREASURE : MOVE_HARD_BLOCK);
            ok = st.actor_kind >= 0;
        } else if (w[0] == "at" && w.size() == 3 && whole_number(w[1], a) && whole_number(w[2], b)) {
            st.kind = STEP_AT;
            st.x = (double)a;
            st.y = (double)b;
            ok = true;
        } else if (w[0] == "score" && w.size() == 2 && whole_number(w[1], a) && a > 0) {
            // whole_number lets negatives and 0 through, which suits a point but not a score to
            // reach.
            st.kind = STEP_SCORE;
            st.score = (int)a;
            ok = true;
        } else if (w[0] == "boss" && w.size() == 1) {
            st.kind = STEP_BOSS;
            ok = true;
        } else if (w[0] == "goal" && w.size() == 1) {
            st.kind = STEP_GOAL;
            ok = true;
        }
        if (!ok) {
            std::fprintf(stderr, "%s:%d: unknown route line '%s'\n", file.c_str(), line, text.c_str());
            return -1;
        }
        steps.push_back(st);
    }
    return 0;
}

std::string route_step_name(const RouteStep& step) {
    switch (step.kind) {
    case STEP_TAKE:
    case STEP_BREAK: {
        const KindRow* row = find_kind(step.actor_kind);
        // Without a row or a name for the kind, control leaves the switch and the text is "?".
        if (row && row->name) return std::string(step.kind == STEP_TAKE ? "take " : "break ") + row->name;
        break;
    }
    // read_route fills the point from whole numbers, so the casts drop no fraction and keep
    // to_string from printing decimals.
    case STEP_AT: return "at " + std::to_string((int)step.x) + " " + std::to_string((int)step.y);
    case STEP_SCORE: return "score " + std::to_string(step.score);
    case STEP_BOSS: return "boss";
    case STEP_GOAL: return "goal";
    }
    return "?";
}
