#!/bin/sh
# check_run.sh SIM DATA_DIR REPLAY DIFFICULTY
# Plays REPLAY, a whole run on DIFFICULTY from the start of its stage 0 through the ending, in a
# fresh working directory, and checks the save file that leaving the ending writes: the difficulty
# completed, its best score the run's score, and treasures A, B and C of that difficulty taken;
# and that the trace's sha256 is the one on the replay's line "# pinned: trace sha256 H".
# The replay records its last frame on its line "# run on difficulty D: ending left at frame F, ...".
# With KV_UPDATE_REPLAY_PINS=1 in the environment, a play that passes the other checks writes its
# pinned line instead.
set -eu
sim=$1 d=$4
. "$(dirname "$0")/replay_lib.sh"
start_replay "$3" "$2"
last=$(sed -n 's/^# run on difficulty [0-9]: ending left at frame \([0-9][0-9]*\),.*/\1/p' "$replay" | head -n 1)
[ -n "$last" ] || { echo "$replay:1: no line '# run on difficulty D: ending left at frame F, ...'"; exit 1; }
want_score=$(sed -n 's/^# run on .*, score \([0-9][0-9]*\),.*/\1/p' "$replay" | head -n 1)
(cd "$work" && "$sim" --start stage --difficulty "$d" --stage-index 0 --input "$replay" \
    --frames $((last + 1)) --trace trace.jsonl)
mode=$(tail -n 1 "$work/trace.jsonl" | sed 's/^{"f":[0-9]*,"mode":\([0-9]*\),.*/\1/')
[ "$mode" = 2 ] || { echo "$replay: at frame $last the game is in mode $mode, not the opening after the ending"; exit 1; }
[ -f "$work/save" ] || { echo "$replay: the run left no save file"; exit 1; }
# The save record: magic (16 bytes), key_swap, completed[3], best_score[3][3], treasure[3][3],
# full_clear, each a little-endian 32-bit integer.
word() { od -A n -t d4 -j "$1" -N 4 "$work/save" | tr -d ' '; }
completed=$(word $((20 + 4 * d)))
best=$(word $((32 + 12 * d)))
ta=$(word $((68 + 12 * d))) tb=$(word $((72 + 12 * d))) tc=$(word $((76 + 12 * d)))
[ "$completed" = 1 ] || { echo "$replay: difficulty $d not completed in the save"; exit 1; }
[ "$best" = "$want_score" ] || { echo "$replay: best score $best in the save, the replay records $want_score"; exit 1; }
[ "$ta$tb$tc" = 111 ] || { echo "$replay: treasures A B C of difficulty $d in the save are $ta $tb $tc"; exit 1; }
digest=$(sha256sum < "$work/trace.jsonl" | cut -c 1-64)
check_pins "$replay" "trace sha256 $digest"
echo "$replay: run on difficulty $d completed with score $best and treasures A, B and C"
