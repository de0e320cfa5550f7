#!/bin/sh
# check_replay.sh SIM DATA_DIR REPLAY DIFFICULTY STAGE
# Plays REPLAY through the simulator from the start of stage STAGE of DIFFICULTY in a fresh working
# directory and checks that the stage is cleared exactly at the frame the replay records on its line
# "# clear at frame F", with at least the difficulty's minimum time left on the clock
# (20 s EASY, 12 s NORMAL, 5 s HARD), and that the score at the clear and the trace's sha256 are
# the ones on its line "# pinned: score S, trace sha256 H". With KV_UPDATE_REPLAY_PINS=1 in the
# environment, a play that passes the other checks writes its pinned line instead.
set -eu
sim=$1 d=$4 s=$5
. "$(dirname "$0")/replay_lib.sh"
start_replay "$3" "$2"
want=$(sed -n 's/^# clear at frame \([0-9][0-9]*\).*/\1/p' "$replay" | head -n 1)
[ -n "$want" ] || { echo "$replay:1: no line '# clear at frame F'"; exit 1; }
case $d in 0) min=1200 ;; 1) min=720 ;; *) min=300 ;; esac
(cd "$work" && "$sim" --start stage --difficulty "$d" --stage-index "$s" --input "$replay" \
    --frames 4300 --until cleared --trace trace.jsonl)
last=$(tail -n 1 "$work/trace.jsonl")
f=$(echo "$last" | sed 's/^{"f":\([0-9]*\),.*/\1/')
cleared=$(echo "$last" | sed 's/.*"cleared":\([0-9]*\).*/\1/')
time=$(echo "$last" | sed 's/.*"time":\([0-9]*\),.*/\1/')
[ "$cleared" = 1 ] || { echo "$replay: not cleared (last frame $f, time left $time)"; exit 1; }
[ "$f" = "$want" ] || { echo "$replay: cleared at frame $f, the replay records $want"; exit 1; }
[ "$time" -ge "$min" ] || { echo "$replay: cleared with $time frames left, under the $min of difficulty $d"; exit 1; }
score=$(echo "$last" | sed 's/.*"score":\([0-9]*\),.*/\1/')
digest=$(sha256sum < "$work/trace.jsonl" | cut -c 1-64)
check_pins "$replay" "score $score, trace sha256 $digest"
echo "$replay: cleared at frame $f with $time frames ($((time / 60)) s) left and score $score"
