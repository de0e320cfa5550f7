#!/bin/sh
# The real game ended from outside: with no display, by a quit signal, by the
# loss of its X server. Usage: outside_quit.sh CASE KESTAVIM DATA_DIR OUT_DIR FRAME_EVENTS_PROBE
#   no_display:       DISPLAY unset (and XDG_RUNTIME_DIR), or naming no server: status 1 within
#                     seconds, one line on standard error, ours, and no save; with SDL_VIDEODRIVER=offscreen asked for,
#                     the game runs on (and a SIGTERM during its unseen question, once the
#                     frame-event probe has seen it drawn, ends it).
#   question_signals: SIGTERM, SIGINT and SIGHUP while the start-up question is up: status 1,
#                     no game window, no save.
#   game_signals:     each of them on the title, after its save was written: status 1, the
#                     save as it was.
#   display_lost:     the X server ends while the title shows: status 1 within seconds, the
#                     save as it was.
case_name=$1
game=$2
data=$3
out=$4
probe=$5
here=$(dirname "$0")
. "$here/xvfb_session.sh"

game_pid=""
fail() {
    echo "outside_quit $case_name: $*" >&2
    [ -f "$out/game.err" ] && sed 's/^/  game: /' "$out/game.err" >&2
    if [ -n "$game_pid" ] && kill -0 $game_pid 2>/dev/null; then
        kill -KILL $game_pid 2>/dev/null
    fi
    stop_xvfb
    exit 1
}

rm -rf "$out"
mkdir -p "$out"

# fresh_work: an empty working directory with data/ and no save.
fresh_work() {
    rm -rf "$out/work"
    mkdir -p "$out/work"
    ln -s "$data" "$out/work/data"
    work=$out/work
}

# start_game [VAR=VALUE...]: the game in $work, in the background, standard error in game.err.
# A shell starts background commands with SIGINT ignored, and the game keeps a signal that it
# inherits ignored (as it should under nohup), so perl hands it SIGINT and SIGHUP at their defaults.
start_game() {
    : >"$out/game.err"
    : >"$out/events"
    (cd "$work" && exec env "$@" SDL_AUDIODRIVER=dummy LD_PRELOAD="$probe" KV_FRAME_EVENTS="$out/events" perl -e '$SIG{INT} = $SIG{HUP} = "DEFAULT"; exec @ARGV or exit 127' \
        "$game" >"$out/game.log" 2>"$out/game.err") &
    game_pid=$!
}

# wait_exit SECONDS: the game's exit status, or fail if it still runs after SECONDS.
wait_exit() {
    i=0
    while kill -0 $game_pid 2>/dev/null; do
        i=$((i + 1))
        [ $i -gt $(($1 * 10)) ] && fail "the game still runs $1 s later ($2)"
        sleep 0.1
    done
    wait $game_pid
    status=$?
    game_pid=""
    return 0
}

# wait_question: until the game's 320 x 120 question window shows.
wait_question() {
    i=0
    while :; do
        for w in $(xdotool search --onlyvisible --pid $game_pid 2>/dev/null); do
            [ "$(window_size "$w" 2>/dev/null)" = "320x120" ] && return 0
        done
        i=$((i + 1))
        [ $i -gt 300 ] && fail "no question window"
        kill -0 $game_pid 2>/dev/null || fail "the game ended before asking"
        sleep 0.1
    done
}

# answer_and_wait_save: N to the question, then the title's save (the opening lasts 1.8 s).
answer_and_wait_save() {
    tries=0
    window=""
    while [ -z "$window" ]; do
        tries=$((tries + 1))
        [ $tries -gt 20 ] && fail "no KESTAVIM window after N"
        dialog=$(xdotool search --pid $game_pid 2>/dev/null | tail -n 1)
        [ -n "$dialog" ] && xdotool windowfocus --sync "$dialog" 2>/dev/null
        xdotool key n
        window=$(wait_game_window 1)
    done
    i=0
    while [ "$(stat -c %s "$work/save" 2>/dev/null)" != 108 ]; do
        i=$((i + 1))
        [ $i -gt 600 ] && fail "no 108-byte save a minute after the answer"
        sleep 0.1
    done
    # The title writes its save once, at its entry, renaming the whole record into place; a copy
    # and the time stamp show any later write.
    cp "$work/save" "$out/save.before"
    stamp=$(stat -c %y "$work/save")
}

# save_as_before: the save holds the same bytes and was not written again.
save_as_before() {
    cmp -s "$work/save" "$out/save.before" || fail "the save changed after $1"
    [ "$(stat -c %y "$work/save")" = "$stamp" ] || fail "the save was written again after $1"
}

case $case_name in
no_display)
    for display in unset :65000; do
        fresh_work
        if [ $display = unset ]; then
            # Nor a runtime directory: the Wayland library would complain of it, SDL being asked first.
            start_game -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR
        else
            start_game -u WAYLAND_DISPLAY DISPLAY=$display
        fi
        wait_exit 10 "DISPLAY $display"
        [ $status = 1 ] || fail "DISPLAY $display: exit status $status, not 1"
        [ -e "$work/save" ] && fail "DISPLAY $display: a save was written"
        ours=$(grep -c '^kestavim: ' "$out/game.err")
        [ "$ours" = 1 ] || fail "DISPLAY $display: $ours lines of the game's own on standard error, not 1"
        all=$(grep -c . "$out/game.err")
        [ "$all" = 1 ] || fail "DISPLAY $display: $all lines on standard error, not only the game's"
    done
    # A driver asked for by name is the user's choice: the game runs on it, unseen.
    fresh_work
    start_game -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen
    i=0
    until grep -q q "$out/events"; do
        i=$((i + 1))
        [ $i -gt 600 ] && fail "SDL_VIDEODRIVER=offscreen: no question drawn within a minute"
        kill -0 $game_pid 2>/dev/null || fail "SDL_VIDEODRIVER=offscreen: the game refused the driver asked for"
        sleep 0.1
    done
    kill -TERM $game_pid
    wait_exit 10 "SIGTERM on the off-screen question"
    [ $status = 1 ] || fail "SDL_VIDEODRIVER=offscreen: exit status $status after SIGTERM, not 1"
    [ -e "$work/save" ] && fail "SDL_VIDEODRIVER=offscreen: the game played on after SIGTERM and saved"
    ;;
question_signals)
    start_xvfb || fail "no X server"
    for sig in TERM INT HUP; do
        fresh_work
        start_game
        wait_question
        kill -$sig $game_pid
        wait_exit 10 "SIG$sig during the question"
        [ $status = 1 ] || fail "SIG$sig during the question: exit status $status, not 1"
        wait_game_window 0 >/dev/null && fail "SIG$sig: a game window opened"
        [ -e "$work/save" ] && fail "SIG$sig during the question: a save was written"
    done
    ;;
game_signals)
    for sig in TERM INT HUP; do
        # A fresh server each time: without a window manager the focus the last game left
        # behind can swallow the next answer.
        start_xvfb || fail "no X server"
        fresh_work
        start_game
        answer_and_wait_save
        kill -$sig $game_pid
        wait_exit 10 "SIG$sig on the title"
        [ $status = 1 ] || fail "SIG$sig on the title: exit status $status, not 1"
        save_as_before "SIG$sig"
        stop_xvfb
    done
    ;;
display_lost)
    start_xvfb || fail "no X server"
    fresh_work
    start_game
    answer_and_wait_save
    stop_xvfb
    wait_exit 10 "after its X server ended"
    [ $status = 1 ] || fail "exit status $status after the X server ended, not 1"
    save_as_before "the X server ended"
    ;;
*)
    fail "no case $case_name"
    ;;
esac

stop_xvfb
echo "outside_quit $case_name: passed"
exit 0
