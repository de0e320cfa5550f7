// The shape of a run, written once: the difficulties, the stages a run has,
// and the file each stage is loaded from. Everything else takes them from
// here: the stage flow and the mode switch, the simulator's and the demo
// header's range checks, the browser build's options, the stage bot, the
// benchmarks and the tests; the build reads the three #defines below from
// this file (CMakeLists.txt, kv_run_shape) for its lists of stages and
// replays. docs/stages.md says how to add a stage.
#pragma once

// As the build reads them. A build may set KV_STAGES_PER_RUN itself: the test
// data set with a fourth stage per difficulty does (tests/run_shape).
#ifndef KV_STAGES_PER_RUN
#define KV_STAGES_PER_RUN 3
#endif
#define KV_DIFFICULTY_COUNT 3
#define KV_STAGE_FILE_PREFIX "stg_"

enum { DIFF_EASY = 0, DIFF_NORMAL = 1, DIFF_HARD = 2, DIFFICULTY_COUNT = KV_DIFFICULTY_COUNT };
enum { STAGES_PER_RUN = KV_STAGES_PER_RUN };
static_assert(STAGES_PER_RUN >= 1 && STAGES_PER_RUN <= 10, "a stage is one digit of its file name");
static_assert(DIFFICULTY_COUNT == 3, "the save record keeps three difficulties");

// The difficulties' names as every screen shows them, by DIFF_ value.
inline constexpr const char* difficulty_names[DIFFICULTY_COUNT] = {"EASY", "NORMAL", "HARD"};

// The stage file of stage `index` of difficulty `diff`, relative to the
// working directory: "data/stg_<diff><index>" (one digit each). Writes at most
// `size` bytes into `out`, terminated.
void stage_file_name(char* out, int size, int diff, int index);
