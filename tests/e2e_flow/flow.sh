#!/bin/sh
# Game flow end to end. Usage: flow.sh CASE KESTAVIM KESTAVIM_SIM DATA_DIR OUT_DIR FRAME_EVENTS_PROBE
# Every wait is for what is checked (the save rewritten, the picture showing it, a key seen by a
# frame of the game through the frame-event probe); the time limits only end a wait that never would.
#   start_run: fresh directory; N to the question; the opening; the title writes a 108-byte save
#              with the magic; Z on EASY starts stage 0 of EASY, whose HUD shows "SCORE 00000000"
#              in orange and "070" in blue; Escape ends with status 1.
#   key_swap:  the key-swap row flips the label; starting a run stores the swap; a second start of
#              the program shows the swapped label on its title.
# Screenshots stay in OUT_DIR as test artefacts.
case_name=$1
game=$2
sim=$3
data=$4
out=$5
probe=$6
here=$(dirname "$0")
. "$here/../e2e/xvfb_session.sh"

fail() {
    echo "e2e_flow $case_name: $*" >&2
    if [ -n "$game_pid" ]; then
        if kill -0 $game_pid 2>/dev/null; then
            kill $game_pid
        else
            wait $game_pid
            echo "e2e_flow $case_name: the game had ended with status $?" >&2
        fi
    fi
    stop_xvfb
    exit 1
}

rm -rf "$out"
mkdir -p "$out/work" "$out/ref"
work=$out/work
ln -s "$data" "$work/data"

# press KEY: held down until a frame has seen it, then up until one has (probe_session.sh).
events=$out/events
keys=$out/keys
. "$here/../e2e/probe_session.sh"

# save_node: the save file's inode; each write renames a new file over it.
save_node() { stat -c %i "$work/save" 2>/dev/null; }

# tap_until KEY SECONDS CONDITION...: KEY tapped again and again until CONDITION holds. A single tap
# of a fixed length can be missed when the game runs late, or land while the title is still fading
# in (it takes keys only once open); for keys whose repeats do no harm. Fails after SECONDS.
tap_until() {
    key=$1
    limit=$(($2 * 10))
    shift 2
    i=0
    until "$@"; do
        [ $((i % 5)) = 0 ] && press "$key"
        i=$((i + 1))
        [ $i -gt $limit ] && fail "tapping $key: no '$*' after $limit tenths of a second"
        sleep 0.1
    done
}

# wait_until SECONDS CONDITION...: waits for CONDITION, failing after SECONDS.
wait_until() {
    limit=$(($1 * 10))
    shift
    i=0
    until "$@"; do
        i=$((i + 1))
        [ $i -gt $limit ] && fail "no '$*' after $limit tenths of a second"
        sleep 0.1
    done
}

# logical_region PNG X Y W H COLOUR OUT: the 320 x 240 logical picture's rectangle, with every pixel
# that is not exactly COLOUR turned black: the pixels of text drawn in that colour.
logical_region() {
    convert "$1" -crop "${4}x${5}+${2}+${3}" +repage -fill black +opaque "$6" "$7"
}

# window_logical SHOT OUT: the game window cut out of a root screenshot and sampled down to logical pixels.
window_logical() {
    set -- "$1" "$2" $(window_pos "$window")
    convert "$1" -crop "640x480+$3+$4" +repage -sample 50% "$2"
}

# differ A B: the number of differing pixels.
differ() {
    compare -metric AE "$1" "$2" null: 2>&1 | sed 's/[^0-9].*//'
}

start_game() {
    cd "$work" || fail "no working directory"
    : >"$events"
    : >"$keys"
    env SDL_AUDIODRIVER=dummy $(probe_env) "$game" >>"$out/game.log" 2>&1 &
    game_pid=$!
    cd - >/dev/null
    dialog=$(wait_window 20 --pid $game_pid) || fail "the question did not appear"
    # Answer N; a key sent before the question window has the focus is lost, so ask again until
    # the game window is there.
    tries=0
    window=""
    while [ -z "$window" ]; do
        tries=$((tries + 1))
        [ $tries -gt 20 ] && { import -window root "$out/no_window.png"; xdotool search --name . getwindowname %@ >&2; fail "no KESTAVIM window after N (try $tries)"; }
        # Look the question up again each time: the first window found may be replaced while the
        # window system is still setting up.
        dialog=$(xdotool search --pid $game_pid 2>/dev/null | tail -n 1)
        [ -n "$dialog" ] && xdotool windowfocus --sync "$dialog" 2>/dev/null
        xdotool key n
        window=$(wait_game_window 1)
    done
    xdotool windowfocus --sync "$window" 2>/dev/null || xdotool mousemove --window "$window" 20 20
}

quit_game() {
    quit_by_escape "$window" $game_pid || fail "the game did not quit on Escape"
    game_pid=""
    [ $quit_status = 1 ] || fail "exit status $quit_status, not 1"
}

# sim_picture NAME FRAME ARGS...: the simulator's picture of FRAME, in its own directory beside data/.
sim_picture() {
    name=$1
    frame=$2
    shift 2
    mkdir -p "$out/ref/$name/png"
    ln -sfn "$data" "$out/ref/$name/data"
    (cd "$out/ref/$name" && "$sim" --frames $((frame + 1)) --png png --png-frames $frame "$@") ||
        fail "simulator failed for $name"
    cp "$out/ref/$name/png/$(printf %06d $frame).png" "$out/ref/$name.png"
}

# save_byte OFFSET: one byte of the save file, in decimal.
save_byte() {
    od -An -tu1 -j "$1" -N1 "$work/save" | tr -d ' '
}

start_xvfb || fail "no X server"

case $case_name in
start_run)
    start_game
    # The opening lasts 1.8 s; the title's entry writes the save.
    wait_save 60
    [ "$(head -c 16 "$work/save")" = KESTAVIMSAVEDATA ] || fail "the save does not start with its magic"
    import -window root "$out/title.png"
    sim_picture stage 30 --start stage --difficulty 0 --stage-index 0
    logical_region "$out/ref/stage.png" 4 4 128 24 '#FF9F00' "$out/score_sim.png"
    logical_region "$out/ref/stage.png" 268 4 48 24 '#009FFF' "$out/clock_sim.png"
    lit=$(convert "$out/score_sim.png" -fill white +opaque black -format '%[fx:int(mean*w*h)]' info:)
    [ "$lit" -gt 100 ] || fail "the simulator's HUD has no orange score ($lit pixels)"
    # Z until the run's start has written the save; then 20 frames of closing bars, and the stage
    # opens out of black with the clock still at 070: its HUD is looked at until it shows.
    title_node=$(save_node)
    run_saved() { [ "$(save_node)" != "$title_node" ]; }
    tap_until z 30 run_saved
    hud_shown() {
        import -window root "$out/stage.png"
        window_logical "$out/stage.png" "$out/stage_logical.png"
        logical_region "$out/stage_logical.png" 4 4 128 24 '#FF9F00' "$out/score_game.png"
        logical_region "$out/stage_logical.png" 268 4 48 24 '#009FFF' "$out/clock_game.png"
        score_off=$(differ "$out/score_game.png" "$out/score_sim.png")
        clock_off=$(differ "$out/clock_game.png" "$out/clock_sim.png")
        [ "$score_off" = 0 ] && [ "$clock_off" = 0 ]
    }
    deadline=$(($(date +%s) + 60))
    until hud_shown; do
        [ "$(date +%s)" -gt $deadline ] && fail "the game's SCORE 00000000 and clock 070 differ from the simulator's in $score_off and $clock_off pixels"
    done
    quit_game
    ;;
key_swap)
    start_game
    wait_save 60
    # The title takes keys once it has faded in, 20 frames after its entry wrote the save.
    wait_passes 24
    press Down
    press z
    wait_shown "$(events_mark)"
    import -window root "$out/title_swapped.png"
    [ "$(save_byte 16)" = 0 ] || fail "the swap was saved before a save point"
    press Up
    press x
    # The run starts when the closing fade ends; the save is written then.
    swap_saved() { [ "$(save_byte 16)" = 1 ]; }
    wait_until 30 swap_saved
    quit_game
    # A later start reads the swap: its title shows the swapped label. (A fresh X server: without a
    # window manager the focus left behind by the first game's window swallows the next answer.)
    stop_xvfb
    start_xvfb || fail "no X server for the second start"
    for k in 0 1; do
        mkdir -p "$out/ref/title$k"
        printf 'KESTAVIMSAVEDATA' >"$out/ref/title$k/save"
        printf "\\00$k\\000\\000\\000" >>"$out/ref/title$k/save"
        head -c 88 /dev/zero >>"$out/ref/title$k/save"
        sim_picture title$k 40 --start title
        logical_region "$out/ref/title$k.png" 40 172 208 24 '#007FBF' "$out/label_sim$k.png"
    done
    start_game
    # Sparkles may cover a few pixels; the swapped label must match far better than the plain one.
    # The title fades in: the row is looked at until it shows.
    swapped_label() {
        import -window root "$out/title_again.png"
        window_logical "$out/title_again.png" "$out/title_again_logical.png"
        logical_region "$out/title_again_logical.png" 40 172 208 24 '#007FBF' "$out/label_game.png"
        d0=$(differ "$out/label_game.png" "$out/label_sim0.png")
        d1=$(differ "$out/label_game.png" "$out/label_sim1.png")
        [ $((d1 * 4)) -lt "$d0" ]
    }
    deadline=$(($(date +%s) + 60))
    until swapped_label; do
        [ "$(date +%s)" -gt $deadline ] && fail "the second start's key row does not read Z-SHOT X-JUMP ($d1 vs $d0 pixels off)"
    done
    quit_game
    ;;
esac

stop_xvfb
echo "e2e_flow $case_name: passed"
exit 0
