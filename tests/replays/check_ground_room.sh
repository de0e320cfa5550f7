#!/bin/sh
# check_ground_room.sh SIM DATA_DIR REPLAY DIFFICULTY STAGE MAP.tmx
# Plays REPLAY through the simulator from the start of stage STAGE of DIFFICULTY and measures, in
# every frame in which the cat is in control and stands on something, how many rows of map lie
# under the tile row it stands on. The camera rests on the map's bottom, so with few rows left
# the ground, its pits and what stands in them sit behind the HUD's bottom 50 pixels. The play
# passes when the cat has at least 5 rows under it in 90 % of its grounded frames and at least 3
# in every one of them; otherwise the check names the worst frame.
set -eu
sim=$1 d=$4 s=$5 map=$6
. "$(dirname "$0")/replay_lib.sh"
start_replay "$3" "$2"
rows=$(sed -n 's/^<map [^>]* height="\([0-9][0-9]*\)".*/\1/p' "$map" | head -n 1)
[ -n "$rows" ] || { echo "$map:1: no map height"; exit 1; }
(cd "$work" && "$sim" --start stage --difficulty "$d" --stage-index "$s" --input "$replay" \
    --frames 4300 --until cleared --trace trace.jsonl)
# The cat's box is 20 pixels high around its y, so its feet are at y + 10, on the top of the row
# it stands on.
awk -v rows="$rows" -v replay="$replay" '
    {
        if ($0 !~ /"mode":0,/) next
        p = $0; sub(/.*"p":\{/, "", p)
        if (p !~ /"air":0,/ || p !~ /"ctrl":1/ || p !~ /"dying":0,/ || p !~ /"cleared":0,/) next
        y = p; sub(/.*"y":/, "", y); sub(/,.*/, "", y)
        f = $0; sub(/^\{"f":/, "", f); sub(/,.*/, "", f)
        feet = y + 10
        row = int(feet / 16)
        under = rows - 1 - row
        n++
        if (under >= 5) good++
        if (n == 1 || under < worst) { worst = under; worst_f = f; worst_x = p }
    }
    END {
        if (n == 0) { print replay ": the cat never stands in control"; exit 1 }
        sub(/,.*/, "", worst_x); sub(/.*"x":/, "", worst_x)
        printf "%s: %d grounded frames, %.1f %% with 5 rows or more under the ground, fewest %d (frame %d, x %d)\n",
               replay, n, 100.0 * good / n, worst, worst_f, int(worst_x)
        if (good * 10 < n * 9) { print replay ": under 90 % of the grounded frames have 5 rows of map under them"; exit 1 }
        if (worst < 3) { print replay ": the cat stands with only " worst " rows of map under it at frame " worst_f; exit 1 }
    }' "$work/trace.jsonl"
