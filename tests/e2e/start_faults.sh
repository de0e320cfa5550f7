#!/bin/sh
# The real game starting and running where it used to freeze, refuse or
# misbehave. Usage: start_faults.sh CASE KESTAVIM KESTAVIM_SIM DATA_DIR FRAME_EVENTS_PROBE OUT_DIR
#   data_fifo:      FIFOs in place of an image, a sound, a tune and the icon: the game reaches
#                   its title (the title's save) as if they were missing, and a SIGTERM as soon
#                   as its window shows ends it with status 1; the simulator starts a stage whose
#                   file is a FIFO and runs on.
#   audio_driver:   SDL_AUDIODRIVER naming a driver that is not there: the game reaches its
#                   title, silent.
#   question_title: the start-up question's window is named KESTAVIM.
#   view_keys:      50 F11 presses in 1.5 s leave the window a window, 51 full screen.
#   scale_fit:      --scale 8 on a 640 x 480 screen opens the 640 x 480 window and says so in
#                   one line.
#   small_screen:   full screen on a 320 x 200 screen shows the whole picture, shrunk, with black
#                   bands beside it.
#   pause_draws:    a paused stage is drawn once, not at every frame (counted per pass of the main
#                   loop with the frame-event probe, not by time); a switch of full screen while
#                   paused draws it again.
case_name=$1
game=$2
sim=$3
data=$4
probe=$5
out=$6
here=$(dirname "$0")
. "$here/xvfb_session.sh"

game_pid=""
fail() {
    echo "start_faults $case_name: $*" >&2
    [ -f "$out/game.err" ] && sed 's/^/  game: /' "$out/game.err" >&2
    if [ -n "$game_pid" ] && kill -0 $game_pid 2>/dev/null; then
        kill -KILL $game_pid 2>/dev/null
    fi
    stop_xvfb
    exit 1
}

rm -rf "$out"
mkdir -p "$out/work"
work=$out/work
events=$out/events
key_log=$out/keys

# own_data: data/ as a directory of links to the built files, so single files can be replaced.
own_data() {
    mkdir -p "$work/data"
    for f in "$data"/*; do ln -s "$f" "$work/data/$(basename "$f")"; done
}

# start_game [VAR=VALUE...] -- ARGS...: the game in $work with the frame-event probe, in the background.
start_game() {
    : >"$out/game.err"
    : >"$events"
    : >"$key_log"
    vars=""
    while [ $# -gt 0 ] && [ "$1" != -- ]; do vars="$vars $1"; shift; done
    [ "$1" = -- ] && shift
    (cd "$work" && exec env SDL_AUDIODRIVER=dummy $vars LD_PRELOAD="$probe" KV_FRAME_EVENTS="$events" KV_KEY_EVENTS="$key_log" \
        "$game" "$@" >"$out/game.log" 2>"$out/game.err") &
    game_pid=$!
}

# wait_exit SECONDS WHAT: the game's exit status in $status, or fail if it still runs.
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
}

# game_window: waits for the game's window (not the question's); sets $window.
game_window() {
    i=0
    while :; do
        window=$(wait_game_window 0) && return 0
        i=$((i + 1))
        [ $i -gt 300 ] && fail "no game window"
        kill -0 $game_pid 2>/dev/null || fail "the game ended before its window showed"
        sleep 0.1
    done
}

# passes: main-loop passes so far; swaps: pictures shown so far.
passes() { tr -cd d <"$events" | wc -c; }
swaps() { tr -cd s <"$events" | wc -c; }

# wait_passes N: until N more passes of the main loop have run.
wait_passes() {
    target=$(($(passes) + $1))
    i=0
    while [ "$(passes)" -lt $target ]; do
        i=$((i + 1))
        [ $i -gt 600 ] && fail "the main loop stopped ($(passes) of $target passes)"
        kill -0 $game_pid 2>/dev/null || fail "the game ended"
        sleep 0.1
    done
}

# wait_swaps N: until N more pictures have been shown.
wait_swaps() {
    target=$(($(swaps) + $1))
    i=0
    while [ "$(swaps)" -lt $target ]; do
        i=$((i + 1))
        [ $i -gt 600 ] && fail "the game stopped showing pictures ($(swaps) of $target)"
        kill -0 $game_pid 2>/dev/null || fail "the game ended"
        sleep 0.1
    done
}

# f11_taken: F11 presses the game's event drain has taken so far (the probe's key log);
# wait_f11_taken N: until it has taken N.
f11_taken() { grep -c '^took down f11$' "$key_log"; }
wait_f11_taken() {
    i=0
    while [ "$(f11_taken)" -lt $1 ]; do
        i=$((i + 1))
        [ $i -gt 600 ] && fail "the game took $(f11_taken) presses of F11, not $1"
        kill -0 $game_pid 2>/dev/null || fail "the game ended"
        sleep 0.1
    done
}

# title_and_quit WHAT: the title's save appears, then SIGTERM ends the game with status 1.
title_and_quit() {
    i=0
    while [ "$(stat -c %s "$work/save" 2>/dev/null)" != 108 ]; do
        i=$((i + 1))
        [ $i -gt 300 ] && fail "$1: the title was not reached (no 108-byte save)"
        kill -0 $game_pid 2>/dev/null || fail "$1: the game ended before its title"
        sleep 0.1
    done
    kill -TERM $game_pid
    wait_exit 10 "SIGTERM on the title ($1)"
    [ $status = 1 ] || fail "$1: exit status $status after SIGTERM, not 1"
}

focus() { xdotool windowfocus --sync "$window" 2>/dev/null || xdotool mousemove --window "$window" 20 20; }

case $case_name in
data_fifo)
    own_data
    for f in img_map0 0.wav 0.pttune icon.bmp; do
        rm -f "$work/data/$f"
        mkfifo "$work/data/$f"
    done
    start_xvfb || fail "no X server"
    start_game -- --windowed
    title_and_quit "FIFOs for data files"
    # A signal where the game used to wait on a FIFO for good: as soon as the window shows.
    rm -f "$work/save"
    start_game -- --windowed
    game_window
    kill -TERM $game_pid
    wait_exit 10 "SIGTERM while the data loads"
    [ $status = 1 ] || fail "exit status $status after SIGTERM during loading, not 1"
    stop_xvfb
    # A stage whose file is a FIFO reads as a missing one: the run starts on an empty map.
    rm -f "$work/data/stg_00"
    mkfifo "$work/data/stg_00"
    (cd "$work" && exec "$sim" --frames 3 --start stage --difficulty 0 --stage-index 0 --trace -) \
        >"$out/sim.trace" 2>"$out/sim.err" &
    sim_pid=$!
    i=0
    while kill -0 $sim_pid 2>/dev/null; do
        i=$((i + 1))
        if [ $i -gt 600 ]; then
            kill -KILL $sim_pid
            fail "the simulator waits on the stage FIFO"
        fi
        sleep 0.1
    done
    wait $sim_pid || fail "the simulator failed on a stage FIFO: $(cat "$out/sim.err")"
    [ "$(wc -l <"$out/sim.trace")" = 3 ] || fail "the simulator ran $(wc -l <"$out/sim.trace") frames, not 3"
    ;;
audio_driver)
    ln -s "$data" "$work/data"
    start_xvfb || fail "no X server"
    start_game SDL_AUDIODRIVER=no-such-driver -- --windowed
    title_and_quit "SDL_AUDIODRIVER=no-such-driver"
    ;;
question_title)
    ln -s "$data" "$work/data"
    start_xvfb || fail "no X server"
    start_game
    i=0
    dialog=""
    while [ -z "$dialog" ]; do
        for w in $(xdotool search --onlyvisible --pid $game_pid 2>/dev/null); do
            [ "$(window_size "$w" 2>/dev/null)" = 320x120 ] && dialog=$w
        done
        i=$((i + 1))
        [ $i -gt 300 ] && fail "no question window"
        kill -0 $game_pid 2>/dev/null || fail "the game ended before asking"
        sleep 0.1
    done
    name=$(xprop -id "$dialog" WM_NAME 2>/dev/null)
    [ "$name" = 'WM_NAME(STRING) = "KESTAVIM"' ] || fail "the question's window: $name"
    net_name=$(xprop -id "$dialog" _NET_WM_NAME 2>/dev/null)
    [ "$net_name" = '_NET_WM_NAME(UTF8_STRING) = "KESTAVIM"' ] || fail "the question's window: $net_name"
    kill -TERM $game_pid
    wait_exit 10 "SIGTERM on the question"
    ;;
view_keys)
    ln -s "$data" "$work/data"
    start_xvfb || fail "no X server"
    start_game -- --windowed
    game_window
    focus
    for count in 50 51; do
        # Each key is a press and a release, 30 ms apart: 50 presses in 1.5 s.
        presses=$(yes F11 | head -n $count | tr '\n' ' ')
        taken=$(f11_taken)
        xdotool key --delay 30 $presses
        # Once the game's event drain has taken them all, the pass after has made its switch.
        wait_f11_taken $((taken + count))
        wait_passes 2
        size=$(window_size "$window")
        if [ $count = 50 ]; then
            [ "$size" = 640x480 ] || fail "after 50 presses of F11 the window is $size, not the 640x480 window"
        else
            [ "$size" = 1024x768 ] || fail "after 51 more presses of F11 the window is $size, not full screen"
        fi
    done
    kill -TERM $game_pid
    wait_exit 10 "SIGTERM after the switches"
    ;;
scale_fit)
    ln -s "$data" "$work/data"
    KV_XVFB_SCREEN=640x480 start_xvfb || fail "no X server"
    start_game -- --windowed --scale 8
    game_window
    size=$(window_size "$window")
    [ "$size" = 640x480 ] || fail "--scale 8 on a 640x480 screen opened a $size window"
    kill -TERM $game_pid
    wait_exit 10 "SIGTERM"
    lines=$(grep -c . "$out/game.err")
    said=$(grep -c '^kestavim: a x8 window (2560 x 1920) does not fit the 640 x 480 screen: x2 (640 x 480) instead$' \
        "$out/game.err")
    [ "$lines" = 1 ] && [ "$said" = 1 ] || fail "standard error has $lines lines, $said of them the scale's"
    ;;
small_screen)
    ln -s "$data" "$work/data"
    KV_XVFB_SCREEN=320x200 start_xvfb || fail "no X server"
    start_game -- --fullscreen
    game_window
    i=0
    while [ "$(stat -c %s "$work/save" 2>/dev/null)" != 108 ]; do
        i=$((i + 1))
        [ $i -gt 300 ] && fail "the title was not reached"
        sleep 0.1
    done
    # The title's picture is drawn over the whole logical screen; shrunk to 266 x 200 it leaves
    # bands of 27 pixels at both sides. A second of its pictures is past any fade.
    wait_swaps 60
    import -window root "$out/small_screen.png"
    for x in 0 26 294 319; do
        [ "$(pixel_at "$out/small_screen.png" $x 100)" = "#000000" ] || fail "column $x is not a black band: cropped?"
    done
    for x in 28 160 291; do
        [ "$(pixel_at "$out/small_screen.png" $x 100)" != "#000000" ] || fail "column $x shows no picture"
    done
    kill -TERM $game_pid
    wait_exit 10 "SIGTERM"
    ;;
pause_draws)
    ln -s "$data" "$work/data"
    start_xvfb || fail "no X server"
    start_game -- --windowed
    game_window
    focus
    i=0
    while [ "$(stat -c %s "$work/save" 2>/dev/null)" != 108 ]; do
        i=$((i + 1))
        [ $i -gt 300 ] && fail "the title was not reached"
        sleep 0.1
    done
    # Z (held over a frame's sampling) starts a run; P pauses once stage play has begun (the
    # sound output is then held). Both again until the pause shows in the probe's log.
    i=0
    while [ "$(tr -cd 'PR' <"$events" | tail -c 1)" != P ]; do
        i=$((i + 1))
        [ $i -gt 50 ] && fail "the game did not pause"
        focus
        xdotool keydown z
        wait_passes 3
        xdotool keyup z
        wait_passes 30
        xdotool key p
        wait_passes 10
    done
    # From the pause's beginning, 300 passes (5 s); the CPU time they took is only reported.
    cpu_ticks() { sed 's/.*) //' /proc/$game_pid/stat | awk '{ print $12 + $13 }'; }
    ticks=$(cpu_ticks)
    t0=$(date +%s%N)
    wait_passes 300
    ticks=$(($(cpu_ticks) - ticks))
    ms=$((($(date +%s%N) - t0) / 1000000))
    after=$(sed 's/.*P//' "$events")
    case $after in *R*) fail "the pause ended by itself" ;; esac
    paused_passes=$(printf '%s' "$after" | tr -cd d | wc -c)
    paused_swaps=$(printf '%s' "$after" | tr -cd s | wc -c)
    echo "start_faults pause_draws: $paused_swaps pictures shown in $paused_passes paused passes;" \
        "$((ticks * 10)) ms of CPU in $ms ms"
    [ "$paused_swaps" -le 2 ] || fail "$paused_swaps pictures shown in $paused_passes paused passes"
    # A switch to full screen while paused needs the picture again.
    shown=$(swaps)
    taken=$(f11_taken)
    xdotool key F11
    wait_f11_taken $((taken + 1))
    wait_passes 2
    [ "$(window_size "$window")" = 1024x768 ] || fail "F11 while paused gave $(window_size "$window")"
    [ "$(swaps)" -gt "$shown" ] || fail "the paused picture was not drawn again after the switch"
    kill -TERM $game_pid
    wait_exit 10 "SIGTERM while paused"
    ;;
*)
    fail "no case $case_name"
    ;;
esac

stop_xvfb
echo "start_faults $case_name: passed"
exit 0
