# replay_lib.sh: sourced by check_replay.sh and check_run.sh.
#
# start_replay REPLAY DATA_DIR: sets `replay` to REPLAY's absolute path and `work` to a fresh
# working directory, removed at exit, whose data/ is DATA_DIR.
start_replay() {
    [ -f "$1" ] || { echo "$1: no such replay"; exit 1; }
    replay=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    ln -s "$2" "$work/data"
}

# A replay pins what its play must give on its line "# pinned: ..." (the second line;
# scripts/update-replay-digests.sh writes it): the score at the clear and the sha256 of the
# simulator's trace, so a change of behaviour that keeps the clear frame fails.
#
# check_pins REPLAY PINS: compares PINS with the replay's pinned line, or, with
# KV_UPDATE_REPLAY_PINS=1 in the environment, writes "# pinned: PINS" as its second line in place of
# the old one.
check_pins() {
    if [ "${KV_UPDATE_REPLAY_PINS:-0}" = 1 ]; then
        tmp="$1.tmp.$$"
        awk -v pin="# pinned: $2" 'NR == 1 { print; print pin; next } /^# pinned: / { next } { print }' "$1" > "$tmp"
        mv "$tmp" "$1"
        echo "$1:2: # pinned: $2"
        return
    fi
    at=$(grep -n '^# pinned: ' "$1" | head -n 1 | cut -d: -f1)
    [ -n "$at" ] || { echo "$1:2: no line '# pinned: ...' (scripts/update-replay-digests.sh writes it)"; exit 1; }
    have=$(sed -n "${at}s/^# pinned: //p" "$1")
    [ "$have" = "$2" ] || { echo "$1:$at: pinned '$have', the play gives '$2'"; exit 1; }
}
