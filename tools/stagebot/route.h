// route: the bot's list of targets for one stage, read from a small text file
// beside the stage's map (assets/stages/stg_DS.route). The stage itself knows
// nothing of it; the bot takes the targets in order and, after the last one,
// goes for the goal item (or the boss, then the goal item).
//
// One target a line, `#` starts a comment:
//   take treasure_a      walk to the treasure and take it (a kind of the kind table that moves as a treasure)
//   at X Y               pass within 16 px across and 24 px up or down of the point (pixels)
//   score N              gather points (chains of kills, fever) until the run's score reaches N
//   break bonus_block    shoot the block away (a kind that moves as a hard block: bonus_block, block_a, ...)
//   boss                 defeat the boss
//   goal                 take the goal item (implied after the last line)
#pragma once
#include <string>
#include <vector>

enum RouteStepKind { STEP_TAKE, STEP_AT, STEP_SCORE, STEP_BREAK, STEP_BOSS, STEP_GOAL };

// One target; lives as long as the bot's run.
struct RouteStep {
    int kind;        // RouteStepKind
    int actor_kind;  // EK_* of the treasure or block (STEP_TAKE, STEP_BREAK)
    double x, y;     // the point of STEP_AT, world pixels
    int score;       // STEP_SCORE: the run's score to reach
    int line;        // line in the file, for messages
};

// Reads FILE into steps. On a bad line prints "FILE:LINE: what" and returns -1;
// 0 on success (a missing file is an error too).
int read_route(const std::string& file, std::vector<RouteStep>& steps);

// A short text for progress messages, e.g. "take treasure_a".
std::string route_step_name(const RouteStep& step);
