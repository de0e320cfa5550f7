#!/bin/sh
# The real game under Xvfb with broken data: no data/ at all, every data file
# empty, cut to half its length, or replaced by random bytes, and a read-only
# working directory (as root the game runs as an unprivileged user there).
# Each time the question is answered with N, the game must still be running
# after 12 seconds (over 600 frames), then end on Escape with status 1. A save
# left behind must be a whole 108-byte record; the read-only one leaves none.
# Usage: game_faults.sh KESTAVIM DATA_DIR FAULT_BYTES OUT_DIR
game=$1
data=$2
bytes=$3
out=$4
here=$(dirname "$0")
. "$here/../e2e/xvfb_session.sh"
mkdir -p "$out"
failures=0

fail_case() {
    echo "game faults, $case: $*" >&2
    failures=$((failures + 1))
    import -window root "$out/fault_$case.png" 2>/dev/null
    [ -n "$game_pid" ] && kill $game_pid 2>/dev/null && wait $game_pid 2>/dev/null
    game_pid=""
}

# lay_out DIR HOW: DIR/data from the built data, each file damaged by HOW.
lay_out() {
    mkdir -p "$1/data"
    seed=1
    for f in "$data"/*; do
        name=$(basename "$f")
        size=$(wc -c <"$f")
        case $2 in
        empty) : >"$1/data/$name" ;;
        half) head -c $((size / 2)) "$f" >"$1/data/$name" ;;
        random) "$bytes" $seed "$size" >"$1/data/$name" ;;
        *) cp "$f" "$1/data/$name" ;;
        esac
        seed=$((seed + 1))
    done
}

# play DIR [USER-PREFIX]: starts the game in DIR, answers N, lets it run, quits.
play() {
    cd "$1" || return
    SDL_AUDIODRIVER=dummy $2 "$game" >"$out/fault_$case.log" 2>&1 &
    game_pid=$!
    cd - >/dev/null
    window=""
    tries=0
    while [ -z "$window" ] && [ $tries -lt 60 ]; do
        tries=$((tries + 1))
        kill -0 $game_pid 2>/dev/null || { fail_case "the game ended before its window opened"; return; }
        for w in $(xdotool search --onlyvisible --pid $game_pid 2>/dev/null) \
                 $(xdotool search --onlyvisible --name '^KESTAVIM$' 2>/dev/null); do
            if [ "$(window_size "$w" 2>/dev/null)" = "320x120" ]; then
                xdotool windowfocus --sync "$w" 2>/dev/null || xdotool mousemove --window "$w" 20 20 2>/dev/null
                xdotool key n
            fi
        done
        window=$(wait_game_window 1)
    done
    [ -n "$window" ] || { fail_case "no KESTAVIM window"; return; }
    sleep 12
    kill -0 $game_pid 2>/dev/null || { fail_case "the game ended by itself"; return; }
    quit_by_escape "$window" $game_pid || { fail_case "the game did not quit on Escape"; return; }
    game_pid=""
    [ $quit_status = 1 ] || fail_case "exit status $quit_status, not 1"
}

whole_save_or_none() {
    [ -f "$1/save" ] || return 0
    [ "$(wc -c <"$1/save")" = 108 ] && [ "$(head -c 16 "$1/save")" = KESTAVIMSAVEDATA ] ||
        fail_case "save of $(wc -c <"$1/save") bytes is not a whole record"
}

start_xvfb || { echo "game faults: no X server" >&2; exit 1; }
for case in nodata empty half random readonly; do
    work=$(mktemp -d)
    chmod 755 "$work"
    user=""
    case $case in
    nodata) ;;
    readonly)
        lay_out "$work" copy
        chmod 555 "$work"
        [ "$(id -u)" = 0 ] && user="setpriv --reuid=65534 --regid=65534 --clear-groups"
        ;;
    *) lay_out "$work" $case ;;
    esac
    before=$failures
    play "$work" "$user"
    if [ $case = readonly ]; then
        [ -e "$work/save" ] && fail_case "a save appeared in the read-only directory"
        chmod 755 "$work"
    else
        whole_save_or_none "$work"
    fi
    [ $failures = $before ] && echo "game faults, $case: ran 12 s, Escape -> status 1"
    rm -rf "$work"
done
stop_xvfb
[ $failures = 0 ]
