#!/bin/sh
# The real game under Xvfb: the full-screen question appears and is answered
# with N; a 640 x 480 window named KESTAVIM opens and shows the opening's
# white-in; Escape ends the process with status 1.
# Usage: start_and_quit.sh KESTAVIM DATA_DIR OUT_DIR FRAME_EVENTS_PROBE (screenshots go to OUT_DIR).
game=$1
data=$2
out=$3
probe=$4
here=$(dirname "$0")
. "$here/xvfb_session.sh"

fail() {
    echo "e2e: $*" >&2
    for w in $(xdotool search --name '' 2>/dev/null); do
        echo "  window $w '$(xdotool getwindowname "$w" 2>/dev/null)' $(window_size "$w" 2>/dev/null)" >&2
    done
    import -window root "$out/e2e_failure.png" 2>/dev/null
    if [ -n "$game_pid" ] && command -v gdb >/dev/null; then
        gdb -p $game_pid -batch -ex 'thread apply all bt' -ex 'print (char*)SDL_GetCurrentVideoDriver()' \
            >"$out/e2e_failure_stack.txt" 2>&1
        echo "DISPLAY=$DISPLAY game: $(tr '\0' '\n' </proc/$game_pid/environ | grep '^DISPLAY=')" >&2
    fi
    if [ -n "$game_pid" ]; then
        kill $game_pid 2>/dev/null
        sleep 1
        kill -9 $game_pid 2>/dev/null
    fi
    stop_xvfb
    rm -rf "$work"
    exit 1
}

work=$(mktemp -d)
mkdir -p "$out"
# The game reads data/ and keeps its save in the working directory; missing
# data files are fine (the game is silent about them).
ln -s "$data" "$work/data"
start_xvfb || fail "no X server"

cd "$work" || fail "no scratch directory"
# The frame-event probe stops the game at the opening's 60th pass (see below).
env SDL_AUDIODRIVER=dummy LD_PRELOAD="$probe" KV_FRAME_EVENTS="$out/e2e_events" KV_STOP_AT_PASS=60 \
    "$game" >"$out/e2e_game.log" 2>&1 &
game_pid=$!

# SDL may replace a new window by another one with a different visual, so
# the question window is looked up afresh whenever it is needed.
find_dialog() {
    for w in $(xdotool search --onlyvisible --pid $game_pid 2>/dev/null) \
             $(xdotool search --onlyvisible --name '^KESTAVIM$' 2>/dev/null); do
        [ "$(window_size "$w" 2>/dev/null)" = "320x120" ] && { echo "$w"; return 0; }
    done
    return 1
}
i=0
until dialog=$(find_dialog); do
    i=$((i + 1))
    [ $i -gt 300 ] && fail "no 320x120 question window appeared"
    kill -0 $game_pid 2>/dev/null || fail "the game ended before asking"
    sleep 0.1
done
wait_game_window 0 >/dev/null && fail "the game window opened before the answer"
import -window root "$out/e2e_dialog.png"

# Key events go to the focused window; on a loaded machine the first focus
# request can come too early, so the answer is repeated until the game
# window appears.
window=""
tries=0
while [ -z "$window" ] && [ $tries -lt 10 ]; do
    tries=$((tries + 1))
    dialog=$(find_dialog) || dialog=""
    if [ -n "$dialog" ]; then
        xdotool windowfocus --sync "$dialog" 2>/dev/null || xdotool mousemove --window "$dialog" 20 20 2>/dev/null
        xdotool key n
    fi
    window=$(wait_game_window 4)
    kill -0 $game_pid 2>/dev/null || fail "the game ended after the answer"
done
[ -n "$window" ] || fail "no window named KESTAVIM after answering N"
size=$(window_size "$window")
[ "$size" = "640x480" ] || fail "KESTAVIM window is $size, not 640x480"

# The opening brightens to white in its frames 15 to 31 and stays white (around
# the centred logo) until its frame 92: the probe stops the game as its 60th
# pass begins, with the 59th picture on the screen. A point near the corner.
i=0
until [ "$(sed 's/.*) //' /proc/$game_pid/stat 2>/dev/null | cut -d' ' -f1)" = T ]; do
    i=$((i + 1))
    [ $i -gt 600 ] && fail "the game did not reach its opening's 60th frame within a minute"
    kill -0 $game_pid 2>/dev/null || fail "the game ended during its opening"
    sleep 0.1
done
set -- $(window_pos "$window")
import -window root "$out/e2e_opening.png"
kill -CONT $game_pid
[ "$(pixel_at "$out/e2e_opening.png" $(($1 + 8)) $(($2 + 8)))" = "#FFFFFF" ] ||
    fail "the opening's 60th frame does not show its white screen"

quit_by_escape "$window" $game_pid || fail "the game did not quit on Escape"
game_pid=""
[ $quit_status = 1 ] || fail "exit status $quit_status, not 1"

stop_xvfb
rm -rf "$work"
echo "e2e: dialog, KESTAVIM 640x480, white-in, Escape -> status 1"
exit 0
