#!/bin/sh
# check_fourth_stage.sh SIM4 BOT4 SIM3 DATA_DIR STAGES_DIR REPLAY_DIR DIFFICULTY
# A fourth stage in a run of four (SIM4 and BOT4 are the game built with four stages a run), on
# DIFFICULTY, with the build's data and the fourth stages of STAGES_DIR:
#  1. the run goes from its stage 2 on to stage 3: the shipped replay of stage 2 played on, and the
#     three-stage simulator SIM3 goes to the ending at the same point instead;
#  2. the stage bot finds a play that clears stage 3 and leaves the ending that follows;
#  3. the simulator plays that through stage 3 and the ending into the opening, and the save says
#     the difficulty was completed;
#  4. the three-stage simulator refuses stage index 3.
set -eu
sim4=$1 bot4=$2 sim3=$3 data=$4 stages=$5 replays=$6 d=$7
kv_root=$(cd "$(dirname "$0")/../.." && pwd)
. "$kv_root/scripts/run_shape.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/data"
for f in "$data"/*; do ln -s "$f" "$work/data/"; done
fourth=$KV_STAGE_FILE_PREFIX${d}3
ln -s "$stages/$fourth" "$work/data/$fourth"
field() { sed -n "s/^{\"f\":[0-9]*,\"$1\":\([0-9]*\),.*/\1/p"; }

# 1. From stage 2 into stage 3 (four a run) or the ending (three a run).
replay=$replays/$KV_STAGE_FILE_PREFIX${d}2.txt
clear=$(sed -n 's/^# clear at frame \([0-9][0-9]*\).*/\1/p' "$replay" | head -n 1)
[ -n "$clear" ] || { echo "$replay:1: no line '# clear at frame F'"; exit 1; }
for n in 4 3; do
    eval sim=\$sim$n
    (cd "$work" && "$sim" --start stage --difficulty "$d" --stage-index 2 --input "$replay" \
        --frames $((clear + 1200)) --trace "after2_$n.jsonl")
    rm -f "$work/save"
done
grep -q '"mode":0,"enter":[01],"stage":3,' "$work/after2_4.jsonl" ||
    { echo "difficulty $d: with four stages a run, the clear of stage 2 did not lead to stage 3"; exit 1; }
grep -q '"mode":3,' "$work/after2_4.jsonl" &&
    { echo "difficulty $d: with four stages a run, the ending came after stage 2"; exit 1; }
grep -q '"mode":3,' "$work/after2_3.jsonl" ||
    { echo "difficulty $d: with three stages a run, the clear of stage 2 did not lead to the ending"; exit 1; }

# 2. The bot clears stage 3 and rides the run out through the ending.
(cd "$work" && "$bot4" --difficulty "$d" --stage-index 3 --run --out run.txt > bot.out) ||
    { echo "difficulty $d: stagebot found no play of stage 3 through the ending"; cat "$work/bot.out"; exit 1; }
last=$(sed -n 's/^# run on difficulty [0-9]: ending left at frame \([0-9][0-9]*\),.*/\1/p' "$work/run.txt")
[ -n "$last" ] || { echo "difficulty $d: stagebot's script has no line '# run on difficulty ...'"; exit 1; }

# 3. The game plays it: stage 3, the ending, the opening; the save has the run.
(cd "$work" && "$sim4" --start stage --difficulty "$d" --stage-index 3 --input run.txt --frames $((last + 1)) \
    --trace run.jsonl)
grep -q '"p":{[^}]*"cleared":1' "$work/run.jsonl" || { echo "difficulty $d: stage 3 was not cleared"; exit 1; }
grep -q '"mode":3,' "$work/run.jsonl" || { echo "difficulty $d: the ending was not reached"; exit 1; }
mode=$(tail -n 1 "$work/run.jsonl" | field mode)
[ "$mode" = 2 ] || { echo "difficulty $d: at frame $last the game is in mode $mode, not the opening"; exit 1; }
[ -f "$work/save" ] || { echo "difficulty $d: the run left no save file"; exit 1; }
completed=$(od -A n -t d4 -j $((20 + 4 * d)) -N 4 "$work/save" | tr -d ' ')
[ "$completed" = 1 ] || { echo "difficulty $d: the save does not have the difficulty completed"; exit 1; }

# 4. The shipped shape has no stage 3.
if "$sim3" --start stage --difficulty "$d" --stage-index 3 --frames 1 2> "$work/err"; then
    echo "difficulty $d: the three-stage simulator accepted stage index 3"; exit 1
fi
echo "difficulty $d: stage 2 hands over to stage 3; stage 3 cleared and the ending left at frame $last"
