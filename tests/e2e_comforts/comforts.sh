#!/bin/sh
# The comforts end to end. Usage: comforts.sh CASE KESTAVIM KESTAVIM_SIM DATA_DIR REPLAYS_DIR OUT_DIR
#   record_replay: --windowed --record from a fresh directory: through the title into stage 0 of
#                  EASY, running and shooting, a pause (P, resumed by Return: the picture dims and
#                  stands still), two switches of full screen (F11), a lost focus (pauses too, P
#                  resumes), Escape. The recording's frames exclude the paused time; the simulator
#                  replays it (following its header) to the same save file, byte for byte, and to
#                  the end state the recording's closing line holds (mode, difficulty, stage,
#                  score, lives, clock, cat position).
#   play_run:      tests/replays/run_0.txt under a demo header: kestavim --play keeps the same
#                  save record as the simulator writes (EASY completed), in memory, leaves the
#                  player's save as it was, and ends by itself; played with --fast.
#   play_paced:    without --fast, --play keeps the 60 frames a second.
#   record_killed: a recording killed with kill -9 is a demo up to its last flush.
#   window_scale:  --scale 1, 3 and 8 open windows of N x 320 by N x 240, the picture crisp.
#   fullscreen:    --fullscreen on a 1920 x 1080 screen: the picture at x4, 1280 x 960 with black
#                  bands of 320 and 60 pixels, crisp; F11 gives the 640 x 480 window, Alt+Return
#                  full screen again, with the textures intact (the title's key row as the
#                  simulator draws it).
# Screenshots and files stay in OUT_DIR as test artefacts.
case_name=$1
game=$2
sim=$3
data=$4
replays=$5
out=$6
probe=$7
here=$(dirname "$0")
. "$here/../e2e/xvfb_session.sh"

fail() {
    echo "e2e_comforts $case_name: $*" >&2
    if [ -n "$game_pid" ] && kill -0 $game_pid 2>/dev/null; then
        kill $game_pid
    fi
    stop_xvfb
    exit 1
}

rm -rf "$out"
mkdir -p "$out/work" "$out/sim"
work=$out/work
ln -s "$data" "$work/data"
ln -s "$data" "$out/sim/data"

# The game runs with the frame-event probe: keys are held until a frame has seen them, and
# pictures are looked at once the probe shows them on the screen.
events=$out/events
keys=$out/keys
. "$here/../e2e/probe_session.sh"

now() { date +%s.%N; }
# calc EXPRESSION: awk's arithmetic, two decimals (whole numbers stay whole).
calc() { awk "BEGIN { v = $1; printf(v == int(v) ? \"%d\" : \"%.2f\", v) }"; }

# start_game ARGS...: the game in the working directory, its window found and focused.
start_game() {
    cd "$work" || fail "no working directory"
    : >"$events"
    : >"$keys"
    env SDL_AUDIODRIVER=dummy $(probe_env) "$game" "$@" >>"$out/game.log" 2>&1 &
    game_pid=$!
    cd - >/dev/null
    window=$(wait_game_window 60) || fail "no KESTAVIM window"
    xdotool windowfocus --sync "$window" 2>/dev/null || xdotool mousemove --window "$window" 20 20
}

# wait_exit SECONDS: until the game has ended; its status must be 1.
wait_exit() {
    i=0
    while kill -0 $game_pid 2>/dev/null; do
        i=$((i + 1))
        [ $i -gt $(($1 * 10)) ] && fail "the game did not end within $1 s"
        sleep 0.1
    done
    wait $game_pid
    status=$?
    game_pid=""
    [ $status = 1 ] || fail "exit status $status, not 1"
}

quit_game() {
    xdotool key Escape
    wait_exit 60
}

# shot NAME: the game window's picture (cut out of the root window) as OUT/NAME.png.
shot() {
    import -window root "$out/root.png"
    set -- "$1" $(window_size "$window" | tr x ' ') $(window_pos "$window")
    convert "$out/root.png" -crop "${2}x${3}+$4+$5" +repage "$out/$1.png"
}

# mean PNG: the mean brightness, 0 to 1000.
mean() { convert "$1" -colorspace gray -format '%[fx:int(mean*1000)]' info:; }

# differ A B: the number of differing pixels.
differ() { compare -metric AE "$1" "$2" null: 2>&1 | sed 's/[^0-9].*//'; }

# crisp PNG N: 0 when the picture is made of whole N x N squares of one colour each.
crisp() {
    w=$(identify -format %w "$1") h=$(identify -format %h "$1")
    convert "$1" -sample "$((w / $2))x$((h / $2))!" -sample "${w}x${h}!" "$out/crisp.png"
    differ "$1" "$out/crisp.png"
}

# field LINE KEY: the value after KEY in the recording's closing line.
field() { printf '%s\n' "$1" | sed -n "s/.* $2 \([^ ]*\).*/\1/p"; }

# trace_field LINE KEY: a top-level number of a trace line, or the cat's ("p.x").
trace_field() {
    case $2 in
    p.*) printf '%s\n' "$1" | sed -n "s/.*\"p\":{.*\"${2#p.}\":\([-0-9.e]*\).*/\1/p" ;;
    *) printf '%s\n' "$1" | sed -n "s/^{.*\"$2\":\([-0-9.e]*\).*/\1/p" | head -n 1 ;;
    esac
}

case $case_name in
record_replay)
    start_xvfb || fail "no X server"
    t0=$(now)
    start_game --windowed --record "$work/demo.txt"
    [ "$(window_size "$window")" = 640x480 ] || fail "the window is $(window_size "$window"), not 640x480"
    wait_save 60
    # The title takes keys once it has faded in (20 frames from its entry, which wrote the save).
    wait_passes 24
    title_node=$(stat -c %i "$work/save")
    press z
    # The run's start writes the save anew (a new file renamed over it) once the closing bars have
    # closed; the stage then opens out of black in 20 frames.
    run_saved() { [ "$(stat -c %i "$work/save" 2>/dev/null)" != "$title_node" ]; }
    probe_wait "save from the run's start" run_saved
    wait_passes 24
    xdotool keydown Right
    for i in 1 2 3 4 5 6 7; do press x; press z; done
    xdotool keyup Right
    wait_shown "$(events_mark)"
    shot playing
    # Paused: dimmed, standing still, however long (90 passes of the main loop). The paused time is
    # measured inside the pause (from the probe's sight of its beginning to before the key that
    # resumes), so it never counts frames played.
    m=$(events_mark)
    tap p
    wait_events "$m" 'P.*s.*d'
    tp=$(now)
    shot paused_a
    wait_passes 90
    shot paused_b
    paused=$(calc "$(now) - $tp")
    m=$(events_mark)
    tap Return
    wait_events "$m" R
    d=$(differ "$out/paused_a.png" "$out/paused_b.png")
    [ "$d" = 0 ] || fail "the paused picture changed in $d pixels"
    [ $(($(mean "$out/paused_a.png") * 10)) -lt $(($(mean "$out/playing.png") * 7)) ] ||
        fail "the paused picture is not dimmed ($(mean "$out/paused_a.png") vs $(mean "$out/playing.png"))"
    # Full screen and back while playing: the play goes on where it was.
    xdotool keydown Left
    press x
    tap F11
    press x
    tap F11
    press z
    xdotool keyup Left
    windowed_again() { [ "$(window_size "$window")" = 640x480 ]; }
    probe_wait "640x480 window after two switches (it is $(window_size "$window"))" windowed_again
    # A lost focus pauses; P resumes.
    # The focus to the root window (the only window that a depth-0 search finds).
    m=$(events_mark)
    xdotool windowfocus "$(xdotool search --maxdepth 0 --name '' | head -n 1)"
    wait_events "$m" 'P.*s.*d'
    tf=$(now)
    shot unfocused_a
    wait_passes 60
    shot unfocused_b
    xdotool windowfocus --sync "$window" 2>/dev/null
    paused=$(calc "$paused + $(now) - $tf")
    m=$(events_mark)
    tap p
    wait_events "$m" R
    d=$(differ "$out/unfocused_a.png" "$out/unfocused_b.png")
    [ "$d" = 0 ] || fail "the picture changed in $d pixels after the focus was lost"
    [ $(($(mean "$out/unfocused_a.png") * 10)) -lt $(($(mean "$out/playing.png") * 7)) ] ||
        fail "losing the focus did not pause"
    xdotool keydown Right
    for i in 1 2 3 4 5; do press x; press z; done
    xdotool keyup Right
    quit_game
    elapsed=$(calc "$(now) - $t0")
    demo=$work/demo.txt
    [ "$(head -n 2 "$demo")" = "$(printf '# kestavim demo 1\n# start opening')" ] || fail "the recording's header: $(head -n 2 "$demo")"
    end=$(grep '^# end ' "$demo") || fail "the recording has no closing line"
    frames=$(field "$end" end)
    # Paused frames are not frames of play: at 60 a second, the recording holds at most the time
    # not paused (and half a second to spare).
    limit=$(calc "int(($elapsed - $paused + 0.5) * 60)")
    [ "$frames" -le "$limit" ] || fail "$frames frames recorded in ${elapsed} s with ${paused} s paused (at most $limit)"
    [ "$(field "$end" mode)" = 0 ] || fail "the recording did not end in a stage: $end"
    [ "$(field "$end" time)" -lt 4200 ] || fail "the stage clock did not run: $end"
    (cd "$out/sim" && "$sim" --input "$demo" --frames "$frames" --trace trace.jsonl) || fail "the simulator failed"
    cmp "$work/save" "$out/sim/save" || fail "the simulator's save differs from the game's"
    last=$(tail -n 1 "$out/sim/trace.jsonl")
    for pair in mode:mode diff:difficulty stage:stage score:score p.lives:lives time:time p.x:x p.y:y; do
        have=$(trace_field "$last" "${pair%%:*}") want=$(field "$end" "${pair#*:}")
        [ -n "$have" ] && [ "$have" = "$want" ] || fail "the simulator ends with ${pair%%:*} $have, the game with $want"
    done
    echo "e2e_comforts $case_name: $frames frames in ${elapsed} s (${paused} s paused); game and simulator end with" \
         "the same save and score $(field "$end" score), stage $(field "$end" stage), lives $(field "$end" lives)," \
         "clock $(field "$end" time), cat at $(field "$end" x), $(field "$end" y)"
    ;;
play_run)
    demo=$out/run_0.demo
    frames=$(($(sed -n 's/^# run on difficulty 0: ending left at frame \([0-9]*\),.*/\1/p' "$replays/run_0.txt") + 1))
    { printf '# kestavim demo 1\n# start stage difficulty 0 index 0 lives 3\n# seed 1\n# save none\n'
      cat "$replays/run_0.txt"; printf '# end %d\n' "$frames"; } >"$demo"
    (cd "$out/sim" && "$sim" --input "$demo" --frames "$frames") || fail "the simulator failed"
    # The player's own save is there: a demo never reads, writes or replaces it. The demo's record
    # stays in memory; --demo-save shows what the play would have written.
    printf 'KESTAVIMSAVEDATA' >"$work/save"
    head -c 92 /dev/zero | tr '\0' '\1' >>"$work/save"
    cp "$work/save" "$out/players_save"
    before=$(stat -c '%i %s %Y' "$work/save")
    start_xvfb || fail "no X server"
    # Unpaced: --fast draws every frame as fast as it can and says how long the play took.
    : >"$out/game.log"
    start_game --windowed --play "$demo" --fast --demo-save "$out/demo_save"
    wait_exit 240
    said=$(grep ' frames in ' "$out/game.log")
    [ "${said%% *}" = "$frames" ] || fail "--fast did not report the $frames frames: $said"
    [ "$(stat -c '%i %s %Y' "$work/save")" = "$before" ] && cmp -s "$work/save" "$out/players_save" ||
        fail "playing the demo changed the player's save"
    [ "$(ls "$work" | tr '\n' ' ')" = "data save " ] || fail "playing the demo left files: $(ls "$work")"
    [ "$(stat -c %s "$out/demo_save" 2>/dev/null)" = 108 ] || fail "the played run kept no save record"
    completed=$(od -A n -t d4 -j 20 -N 4 "$out/demo_save" | tr -d ' ')
    [ "$completed" = 1 ] || fail "the played run did not complete EASY"
    cmp "$out/demo_save" "$out/sim/save" || fail "the played run's save record differs from the simulator's save"
    echo "e2e_comforts $case_name: $said; the save record matches the simulator's, the player's save untouched"
    ;;
play_paced)
    # Without --fast a demo plays at the game's own 60 frames a second: 360 frames of stage 0 take
    # six seconds (a loaded machine can only make it longer), and the game ends by itself.
    demo=$out/stg_00.demo
    { printf '# kestavim demo 1\n# start stage difficulty 0 index 0 lives 3\n# seed 1\n# save none\n'
      cat "$replays/stg_00.txt"; printf '# end 360\n'; } >"$demo"
    start_xvfb || fail "no X server"
    t0=$(now)
    start_game --windowed --play "$demo"
    wait_exit 120
    elapsed=$(calc "$(now) - $t0")
    [ "$(calc "$elapsed >= 5.9")" = 1 ] || fail "360 frames played in $elapsed s: the play was not paced"
    echo "e2e_comforts $case_name: 360 frames in $elapsed s"
    ;;
record_killed)
    # A recording is flushed every second of play: killed outright, the game leaves a demo that
    # the simulator replays up to the last flush.
    start_xvfb || fail "no X server"
    start_game --windowed --record "$work/killed.demo"
    wait_save 60
    xdotool keydown Right
    i=0
    until grep -q '^[0-9]* R$' "$work/killed.demo"; do
        i=$((i + 1))
        [ $i -gt 600 ] && fail "no line of held buttons reached the file in a minute"
        sleep 0.1
    done
    xdotool keyup Right
    kill -9 $game_pid
    wait $game_pid 2>/dev/null
    game_pid=""
    last=$(tail -n 1 "$work/killed.demo")
    frames=$((${last%% *} + 1))
    (cd "$out/sim" && "$sim" --input "$work/killed.demo" --frames "$frames" --trace trace.jsonl) ||
        fail "the simulator refused the killed recording"
    [ "$(head -n 4 "$work/killed.demo" | cut -d' ' -f2 | tr '\n' ' ')" = "kestavim start seed save " ] ||
        fail "the killed recording's header: $(head -n 4 "$work/killed.demo")"
    echo "e2e_comforts $case_name: killed with kill -9, the recording replays $frames frames"
    ;;
window_scale)
    KV_XVFB_SCREEN=2600x2000 start_xvfb || fail "no X server"
    for n in 1 3 8; do
        start_game --windowed --scale $n
        # The opening's 108 frames and the title's fade-in: the title in full.
        wait_passes 150
        wait_shown "$(events_mark)"
        size=$(window_size "$window")
        [ "$size" = "$((320 * n))x$((240 * n))" ] || fail "--scale $n gives a ${size} window"
        shot scale$n
        [ "$(mean "$out/scale$n.png")" -gt 20 ] || fail "--scale $n shows a black window"
        d=$(crisp "$out/scale$n.png" $n)
        [ "$d" = 0 ] || fail "--scale $n: $d pixels are not in whole $n x $n squares"
        quit_game
    done
    echo "e2e_comforts $case_name: 320x240, 960x720 and 2560x1920, crisp"
    ;;
fullscreen)
    KV_XVFB_SCREEN=1920x1080 start_xvfb || fail "no X server"
    start_game --fullscreen
    wait_passes 150
    wait_shown "$(events_mark)"
    # full NAME: the whole screen checked: black bands, a crisp x4 picture between them.
    full() {
        import -window root "$out/$1.png"
        for band in 320x1080+0+0 320x1080+1600+0 1280x60+320+0 1280x60+320+1020; do
            lit=$(convert "$out/$1.png" -crop "$band" +repage -format '%[fx:int(maxima*255)]' info:)
            [ "$lit" = 0 ] || fail "$1: the band $band is not black"
        done
        convert "$out/$1.png" -crop 1280x960+320+60 +repage "$out/$1_picture.png"
        [ "$(mean "$out/$1_picture.png")" -gt 20 ] || fail "$1: the picture is black"
        d=$(crisp "$out/$1_picture.png" 4)
        [ "$d" = 0 ] || fail "$1: $d pixels are not in whole 4 x 4 squares"
    }
    full fullscreen
    tap F11
    # The switch is made in the pass that took the key; a picture shown after it is in the window.
    wait_shown "$(events_mark)"
    windowed() { [ "$(window_size "$window")" = 640x480 ]; }
    probe_wait "640x480 window after F11 (it is $(window_size "$window"))" windowed
    shot windowed
    d=$(crisp "$out/windowed.png" 2)
    [ "$d" = 0 ] || fail "the window's picture is not crisp at x2 ($d pixels)"
    tap alt+Return
    wait_shown "$(events_mark)"
    full fullscreen_again
    quit_game
    # The textures came through both switches: the title's key row, in its own blue, reads as in
    # the simulator's title (sparkles may cover a few of its pixels).
    (cd "$out/sim" && "$sim" --start title --frames 41 --png png --png-frames 40) || fail "the simulator failed"
    convert "$out/fullscreen_again_picture.png" -sample 25% "$out/again_logical.png"
    for name in again_logical sim/png/000040; do
        convert "$out/$name.png" -crop 208x24+40+172 +repage -fill black +opaque '#007FBF' "$out/$(basename $name)_row.png"
    done
    lit=$(convert "$out/000040_row.png" -fill white +opaque black -format '%[fx:int(mean*w*h)]' info:)
    [ "$lit" -gt 100 ] || fail "the simulator's key row has only $lit lit pixels"
    d=$(differ "$out/again_logical_row.png" "$out/000040_row.png")
    [ $((d * 10)) -lt "$lit" ] || fail "after the switches the key row differs from the simulator's in $d of $lit pixels"
    echo "e2e_comforts $case_name: x4 at 1920x1080 with bands of 320 and 60, F11 and Alt+Return switch"
    ;;
*)
    fail "unknown case"
    ;;
esac

stop_xvfb
exit 0
