#!/bin/sh
# settings.ini at work in the real game under Xvfb. Usage:
#   settings.sh CASE KESTAVIM KESTAVIM_SIM DATA_DIR VIRTUAL_PAD_SO OUT_DIR DOCS PROBE_SO
# The game runs in OUT/work with XDG_CONFIG_HOME=OUT/config, so its file is
# OUT/config/kestavim/settings.ini. It runs with the frame-event probe (PROBE_SO): keys and pad
# buttons are held until a frame has read them, the volume keys tapped until the game took them,
# and every wait ends when what it waits for has happened (a minute only ends one that never would).
#   window:     window = window starts the game with no question (its window, 640 x 480, and the title's
#               save come without an answer); the file is not written.
#   scale:      scale = 3 gives a 960 x 720 window; --scale 2 overrides it for one run, and the file stays.
#   mute:       mute = yes: SDL's disk-audio output is digital silence over the opening and the title,
#               which without the file are not.
#   wasd:       left/right/up/down = a/d/w/s, jump = space and shot = j, p: space starts a run from the
#               title, d and space run and jump the cat (the recording's buttons, the cat's place at its
#               end); P, bound, shoots instead of pausing, and the game says so once.
#   resize:     the window resized to 1000 x 800 shows the picture at x 3, centred, black around it;
#               at the end the file holds scale = 3 beside the player's own lines.
#   volume:     -, = and M change the volume with the overlay over the picture; the file gets the levels,
#               its comments kept; a recording made meanwhile has no trace of them.
#   paused:     the volume keys work in a paused stage: the paused picture shows the overlay, then
#               shows it no more.
#   pad:        a virtual pad (SDL 2's virtual joystick, preloaded) with the default mapping starts a run
#               with button 0, runs with axis 0 and jumps with button 0.
#   pad_file:   the same with the file's mapping: right = button 6, jump = button 7.
#   docs_example: no display: the example of docs/settings.md (the 7th argument) reads without a bad
#               line, every value from the file.
#   bad_file:   no display: each bad line named once (settings.ini:LINE: reason), the rest applied,
#               --settings shows where every value came from, the file untouched.
case_name=$1
game=$2
sim=$3
data=$4
pad_shim=$5
out=$6
probe=$8
here=$(dirname "$0")
. "$here/../e2e/xvfb_session.sh"

fail() {
    echo "e2e_settings $case_name: $*" >&2
    [ -n "$game_pid" ] && kill -0 $game_pid 2>/dev/null && kill $game_pid
    stop_xvfb
    exit 1
}

rm -rf "$out"
mkdir -p "$out/work" "$out/config/kestavim" "$out/sim"
work=$out/work
ln -s "$data" "$work/data"
ln -s "$data" "$out/sim/data"
file=$out/config/kestavim/settings.ini
XDG_CONFIG_HOME=$out/config
export XDG_CONFIG_HOME

# The probe's logs (probe_session.sh: press, tap, wait_key, probe_wait, wait_shown).
events=$out/events
keys=$out/keys
. "$here/../e2e/probe_session.sh"

# key_name KEY: the probe's name of an xdotool key as a grep pattern: the volume keys as SDL
# spells them.
key_name() {
    case $1 in
    minus) echo - ;;
    equal) echo = ;;
    KP_Subtract) echo '\[-\]' ;;
    KP_Add) echo '\[+\]' ;;
    *) echo "${1##*+}" | tr 'A-Z' 'a-z' ;;
    esac
}

# What the game starts with: the probe, and for the pad the virtual pad shim beside it.
preload="LD_PRELOAD=$probe"

# start_game ARGS...: the game in the working directory (audio as $audio says, dummy by default),
# its window found and focused.
start_game() {
    cd "$work" || fail "no working directory"
    : >"$events"
    : >"$keys"
    # shellcheck disable=SC2086
    env SDL_AUDIODRIVER=${audio:-dummy} $preload KV_FRAME_EVENTS="$events" KV_KEY_EVENTS="$keys" "$game" "$@" \
        >>"$out/game.log" 2>&1 &
    game_pid=$!
    cd - >/dev/null
    window=$(wait_window 60 --name '^KESTAVIM$') || fail "no KESTAVIM window"
    xdotool windowfocus --sync "$window" 2>/dev/null || xdotool mousemove --window "$window" 20 20
}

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
    xdotool windowfocus --sync "$window" 2>/dev/null
    xdotool key Escape
    wait_exit 60
}

# shot NAME: the game window's picture as OUT/NAME.png.
shot() { import -window "$window" "$out/$1.png"; }
mean() { convert "$1" -colorspace gray -format '%[fx:int(mean*1000)]' info:; }
lit() { convert "$1" -crop "$2" +repage -format '%[fx:int(maxima*255)]' info:; }

# white PNG: the white pixels where the volume overlay's letters show (logical x 40 to 280, y 202
# to 222): over a thousand of "MUSIC 30  SFX 80", a few of the title's sparkles, none of a paused
# (dimmed) stage.
white() {
    convert "$1" -crop 480x40+80+404 +repage -fill black +opaque white -format '%[fx:int(mean*w*h)]' info:
}

# field LINE KEY: the value after KEY in the recording's closing line.
field() { printf '%s\n' "$1" | sed -n "s/.* $2 \([^ ]*\).*/\1/p"; }

# start_x: where the cat stands at the start of stage 0 of EASY.
start_x() {
    (cd "$out/sim" && "$sim" --start stage --frames 1 --trace -) | sed -n 's/.*"p":{"x":\([-0-9.e]*\).*/\1/p'
}

# hold INPUT, release INPUT, push INPUT: INPUT ("key NAME", "pad b N" or "pad a N VALUE"; the
# pad's commands go to the FIFO on fd 4) held until a frame has read it so, released until one has
# read it so, or both.
hold() {
    m=$(keys_mark)
    case $1 in
    key)
        xdotool keydown "$2"
        wait_key "$m" "saw down $(key_name "$2")"
        ;;
    pad)
        echo "$2 $3 ${4:-1}" >&4
        if [ "$2" = a ]; then wait_key "$m" "saw axis $3 $4"; else wait_key "$m" "saw down button $3"; fi
        ;;
    esac
}
release() {
    m=$(keys_mark)
    case $1 in
    key)
        xdotool keyup "$2"
        wait_key "$m" "saw up $(key_name "$2")"
        ;;
    pad)
        if [ "$2" = a ]; then
            echo "a $3 0" >&4
            wait_key "$m" "saw axis $3 0"
        else
            echo "b $3 0" >&4
            wait_key "$m" "saw up button $3"
        fi
        ;;
    esac
}
push() {
    hold "$@"
    release "$@"
}
# last_frame: the frame of the recording's last line written so far (it is flushed every 60
# frames, so this follows the game's own frames, however slowly they come).
last_frame() { grep -v '^#' "$work/demo.txt" 2>/dev/null | tail -n 1 | sed 's/ .*//'; }

# start_run INPUT: from the title (once it has faded in, 20 frames from its entry, which wrote the
# save) a run started with INPUT; the run's start writes the save anew.
start_run() {
    wait_save 60
    wait_passes 24
    title_save=$(stat -c %i "$work/save")
    # shellcheck disable=SC2086
    push $1
    run_saved() { [ "$(stat -c %i "$work/save" 2>/dev/null)" != "$title_save" ]; }
    probe_wait "save from the run's start" run_saved
}

# play_a_bit RIGHT JUMP: from the title, a run started with JUMP, then RIGHT held and JUMP pushed
# until 300 frames of the run went by (the fade into the stage, then running and jumping); then
# $extra is pushed twice. Each of RIGHT, JUMP, $extra is "key NAME" or "pad a N VALUE" / "pad b N".
play_a_bit() {
    right=$1 jump=$2
    start_run "$jump"
    start=$(last_frame)
    # shellcheck disable=SC2086
    hold $right
    n=0
    while [ "$(last_frame)" -lt $((start + 300)) ]; do
        n=$((n + 1))
        [ $n -gt 400 ] && fail "300 frames of the run did not come"
        # shellcheck disable=SC2086
        push $jump
    done
    # shellcheck disable=SC2086
    [ -n "$extra" ] && push $extra && push $extra
    # shellcheck disable=SC2086
    release $right
    quit_game
    demo=$work/demo.txt
    end=$(grep '^# end ' "$demo") || fail "the recording has no closing line"
    [ "$(field "$end" mode)" = 0 ] || fail "the run did not reach a stage: $end"
    x0=$(start_x)
    [ -n "$x0" ] || fail "the simulator gave no start position"
    awk "BEGIN { exit !($(field "$end" x) > $x0 + 48) }" || fail "the cat did not run: from $x0 to $(field "$end" x)"
    grep -q '^[0-9]* [A-Z]*R[A-Z]*J' "$demo" || fail "the recording never holds right and jump together"
    echo "e2e_settings $case_name: a run started, the cat ran from $x0 to $(field "$end" x) and jumped"
}

case $case_name in
window)
    printf '# asked every time otherwise\nwindow = window\n' >"$file"
    cp "$file" "$out/before.ini"
    start_xvfb || fail "no X server"
    start_game
    [ "$(window_size "$window")" = 640x480 ] || fail "the window is $(window_size "$window")"
    wait_save 60
    quit_game
    cmp -s "$file" "$out/before.ini" || fail "the file was rewritten"
    echo "e2e_settings $case_name: no question, a 640x480 window, the file unchanged"
    ;;
scale)
    printf 'window = window\nscale = 3\n' >"$file"
    cp "$file" "$out/before.ini"
    KV_XVFB_SCREEN=1600x1200 start_xvfb || fail "no X server"
    start_game
    [ "$(window_size "$window")" = 960x720 ] || fail "scale = 3 gives $(window_size "$window")"
    wait_save 60
    quit_game
    start_game --scale 2
    [ "$(window_size "$window")" = 640x480 ] || fail "--scale 2 over scale = 3 gives $(window_size "$window")"
    quit_game
    cmp -s "$file" "$out/before.ini" || fail "the file was rewritten"
    echo "e2e_settings $case_name: 960x720 from the file, 640x480 with --scale 2, the file unchanged"
    ;;
mute)
    # The disk driver writes what the mixer makes, at the pace of playing; two seconds of the
    # opening (22050 frames of four bytes a second) are waited for.
    start_xvfb || fail "no X server"
    for run in loud muted; do
        if [ $run = muted ]; then printf 'window = window\nmute = yes\n' >"$file"; else printf 'window = window\n' >"$file"; fi
        raw=$out/$run.raw
        SDL_DISKAUDIOFILE=$raw audio=disk start_game
        two_seconds() { [ "$(stat -c %s "$raw" 2>/dev/null || echo 0)" -ge 352800 ]; }
        probe_wait "$run: two seconds of disk output" two_seconds
        quit_game
        nonzero=$(od -A n -v -t x1 "$raw" | tr -s ' ' '\n' | grep -c -v '^\(00\)\?$')
        eval "${run}_nonzero=$nonzero"
        echo "$run: $(stat -c %s "$raw") bytes, $nonzero not zero"
    done
    [ "$loud_nonzero" -gt 1000 ] || fail "without mute the output is silent too ($loud_nonzero bytes not zero)"
    [ "$muted_nonzero" = 0 ] || fail "mute = yes: $muted_nonzero bytes of the output are not zero"
    echo "e2e_settings $case_name: mute = yes gives digital silence ($loud_nonzero bytes not zero without it)"
    ;;
wasd)
    printf 'window = window\nleft = a\nright = d\nup = w\ndown = s\njump = space\nshot = j, p\n' >"$file"
    start_xvfb || fail "no X server"
    start_game --record "$work/demo.txt"
    extra="key p"
    play_a_bit "key d" "key space"
    [ "$(grep -c 'so it no longer' "$out/game.log")" = 1 ] || fail "the note on P: $(cat "$out/game.log")"
    grep -q "^kestavim: $file:7: p is bound to shot, so it no longer pauses$" "$out/game.log" ||
        fail "the note on P: $(cat "$out/game.log")"
    # P shot, and the play went on (a pause would have stopped the recording's frames before it).
    grep -q '^[0-9]* [A-Z]*S' "$demo" || fail "P did not shoot"
    ;;
resize)
    printf '# my own line\nwindow = window\n' >"$file"
    KV_XVFB_SCREEN=1600x1200 start_xvfb || fail "no X server"
    start_game
    wait_save 60
    xdotool windowsize "$window" 1000 800
    resized() { [ "$(window_size "$window")" = 1000x800 ]; }
    probe_wait "1000x800 window" resized
    # The title as the simulator draws it, at x 3: the same squares, the key row in its own blue
    # (the sparkles move, and may cover a few of its pixels).
    (cd "$out/sim" && "$sim" --start title --frames 41 --png png --png-frames 40) || fail "the simulator failed"
    convert "$out/sim/png/000040.png" -crop 208x24+40+172 +repage -fill black +opaque '#007FBF' "$out/sim_row.png"
    lit=$(convert "$out/sim_row.png" -fill white +opaque black -format '%[fx:int(mean*w*h)]' info:)
    [ "$lit" -gt 100 ] || fail "the simulator's key row has only $lit lit pixels"
    # Until the game has drawn the title at the new size: black bands of 20 and 40 pixels round a
    # lit picture, and the key row as the simulator has it (a fade still running changes its blue).
    # Each look is at a picture shown after the one before; for a minute.
    deadline=$(($(date +%s) + 60))
    while :; do
        wait_shown "$(events_mark)"
        shot resized
        black=0
        for band in 1000x40+0+0 1000x40+0+760 20x720+0+40 20x720+980+40; do
            [ "$(lit "$out/resized.png" "$band")" = 0 ] && black=$((black + 1))
        done
        convert "$out/resized.png" -crop 960x720+20+40 +repage "$out/picture.png"
        convert "$out/picture.png" -sample 320x240! -crop 208x24+40+172 +repage -fill black +opaque '#007FBF' \
            "$out/row.png"
        d=$(compare -metric AE "$out/row.png" "$out/sim_row.png" null: 2>&1 | sed 's/[^0-9].*//')
        [ $black = 4 ] && [ "$(identify -format %wx%h "$out/resized.png")" = 1000x800 ] &&
            [ "$(mean "$out/picture.png")" -gt 20 ] && [ $((d * 10)) -lt "$lit" ] && break
        [ "$(date +%s)" -gt $deadline ] && fail "1000x800 never showed the title centred in bands of 20 and 40 (black bands $black of 4, the key row differs from the simulator's in $d of $lit pixels)"
    done
    convert "$out/picture.png" -sample 320x240! -sample 960x720! "$out/crisp.png"
    d=$(compare -metric AE "$out/picture.png" "$out/crisp.png" null: 2>&1 | sed 's/[^0-9].*//')
    [ "$d" = 0 ] || fail "$d pixels are not in whole 3 x 3 squares"
    quit_game
    grep -qx 'scale = 3' "$file" || fail "the file does not keep scale = 3: $(cat "$file")"
    grep -qx '# my own line' "$file" || fail "the player's line is gone"
    echo "e2e_settings $case_name: 1000x800 shows x 3 centred in bands of 20 and 40; the file keeps scale = 3"
    ;;
volume)
    printf '# volume below\nwindow = window\nmusic_volume = 50\n' >"$file"
    start_xvfb || fail "no X server"
    start_game --record "$work/demo.txt"
    wait_save 60
    shot before
    [ "$(white "$out/before.png")" -lt 200 ] || fail "white letters before any volume key"
    tap minus
    tap minus
    # It shows from the press until the file is written, a second after the last press.
    deadline=$(($(date +%s) + 60)) best=0
    until grep -qx 'music_volume = 30' "$file" 2>/dev/null; do
        [ "$(date +%s)" -gt $deadline ] && fail "the file did not get the first change: $(cat "$file")"
        shot overlay
        w=$(white "$out/overlay.png")
        [ "$w" -gt "$best" ] && best=$w && cp "$out/overlay.png" "$out/overlay_best.png"
    done
    [ "$best" -gt 800 ] || fail "no overlay: at most $best white pixels where it shows"
    # Then it goes.
    overlay_gone() { shot after && [ "$(white "$out/after.png")" -lt 200 ]; }
    probe_wait "end of the overlay" overlay_gone
    tap equal
    tap KP_Add
    tap m
    # The overlay shows at the bottom of the picture, over it, and goes after a second; the
    # file then holds the levels.
    muted() { grep -qx 'mute = yes' "$file" 2>/dev/null; }
    probe_wait "mute = yes in the file" muted
    quit_game
    [ "$(sed -n 1p "$file")" = '# volume below' ] || fail "the comment is gone"
    grep -qx 'music_volume = 50' "$file" || fail "music: $(cat "$file")"
    grep -qx 'effects_volume = 100' "$file" || fail "effects: $(cat "$file")"
    grep -qx 'mute = yes' "$file" || fail "mute: $(cat "$file")"
    ! grep -v '^#' "$work/demo.txt" | grep -q '[^-0-9 LRUDJS]' || fail "the recording holds something else"
    [ "$(grep -vc '^#' "$work/demo.txt")" -le 1 ] || fail "the recording has button changes: $(cat "$work/demo.txt")"
    echo "e2e_settings $case_name: the overlay showed, the file holds the levels and its comment, the recording none"
    ;;
paused)
    printf 'window = window\n' >"$file"
    start_xvfb || fail "no X server"
    start_game --record "$work/demo.txt"
    start_run "key z"
    start=$(last_frame)
    i=0
    while [ "$(last_frame)" -lt $((start + 240)) ]; do
        press x
        i=$((i + 1))
        [ $i -gt 400 ] && fail "240 frames of the run did not come"
    done
    # Paused (the sound output held, then a picture shown): the picture is dimmed (no white where
    # the overlay would be) and stands still. A paused stage reads no key state: P and the volume
    # keys are taken as events.
    m=$(events_mark)
    tap p
    wait_events "$m" 'P.*s.*d'
    shot paused
    [ "$(white "$out/paused.png")" = 0 ] || fail "the stage did not pause"
    tap minus
    tap minus
    deadline=$(($(date +%s) + 60)) best=0
    until grep -qx 'music_volume = 80' "$file" 2>/dev/null; do
        [ "$(date +%s)" -gt $deadline ] && fail "the file did not get the change: $(cat "$file")"
        shot overlay
        w=$(white "$out/overlay.png")
        [ "$w" -gt "$best" ] && best=$w && cp "$out/overlay.png" "$out/overlay_best.png"
    done
    [ "$best" -gt 800 ] || fail "no overlay over the paused stage: at most $best white pixels where it shows"
    overlay_gone() { shot after && [ "$(white "$out/after.png")" = 0 ]; }
    probe_wait "end of the overlay over the paused stage" overlay_gone
    quit_game
    echo "e2e_settings $case_name: over the paused stage the overlay showed ($best white pixels) and went"
    ;;
pad | pad_file)
    [ -f "$pad_shim" ] || fail "no virtual pad shim"
    if [ $case_name = pad_file ]; then
        printf 'window = window\nright = right, button 6\njump = z, button 7\n' >"$file"
        run_right="pad b 6" run_jump="pad b 7"
    else
        printf 'window = window\n' >"$file"
        run_right="pad a 0 32767" run_jump="pad b 0"
    fi
    fifo=$out/pad.fifo
    mkfifo "$fifo" || fail "no FIFO"
    start_xvfb || fail "no X server"
    # The shim beside the probe: it attaches the pad before SDL starts, so by the window it has
    # said so, and its reader waits on the FIFO. SDL reads a pad only for the window with the focus.
    preload="LD_PRELOAD=$probe:$pad_shim KV_PAD_FIFO=$fifo"
    start_game --record "$work/demo.txt"
    grep -q 'virtual_pad: attached' "$out/game.log" || fail "no virtual pad: $(cat "$out/game.log")"
    exec 4>"$fifo"
    play_a_bit "$run_right" "$run_jump"
    exec 4>&-
    ;;
docs_example)
    sed -n '/^```$/,/^```$/p' "$7" | sed '1d;$d' >"$file"
    [ -s "$file" ] || fail "no example in $7"
    "$game" --settings >"$out/settings.txt" 2>"$out/errors.txt" || fail "--settings failed"
    [ ! -s "$out/errors.txt" ] || fail "the example has bad lines: $(cat "$out/errors.txt")"
    from_file=$(grep -c '# settings file, line' "$out/settings.txt")
    [ "$from_file" = 11 ] || fail "$from_file of 11 values come from the example: $(cat "$out/settings.txt")"
    grep -q '^jump = space, z, button 0, button 3 ' "$out/settings.txt" || fail "jump: $(cat "$out/settings.txt")"
    echo "e2e_settings $case_name: the example sets all 11 values without a bad line"
    ;;
bad_file)
    printf 'window = window\nscale = 12\nmute = perhaps\n# fine\njump = space, spcae\nvolume = 3\nmusic_volume = 40\n' >"$file"
    cp "$file" "$out/before.ini"
    "$game" --settings >"$out/settings.txt" 2>"$out/errors.txt" || fail "--settings failed"
    cat "$out/errors.txt"
    printf '%s\n' \
        "kestavim: $file:2: scale wants a whole number from 1 to 8, not '12'" \
        "kestavim: $file:3: mute wants yes or no, not 'perhaps'" \
        "kestavim: $file:5: 'spcae' is no key name, \"button N\" (0..11) or \"axis N-\"/\"axis N+\" (0, 1)" \
        "kestavim: $file:6: unknown key 'volume'" >"$out/want.txt"
    diff "$out/want.txt" "$out/errors.txt" || fail "the messages differ"
    for want in "^# settings file: $file (read)" "^window = window  *# settings file, line 1$" \
        "^scale = 2  *# default$" "^mute = no  *# default$" "^jump = z, button 0, button 3  *# default$" \
        "^music_volume = 40  *# settings file, line 7$" "^effects_volume = 100  *# default$"; do
        grep -q "$want" "$out/settings.txt" || fail "--settings lacks '$want': $(cat "$out/settings.txt")"
    done
    "$game" --settings --fullscreen --scale 5 >"$out/overridden.txt" 2>/dev/null || fail "--settings failed"
    grep -q '^window = fullscreen  *# command line$' "$out/overridden.txt" || fail "no command-line window"
    grep -q '^scale = 5  *# command line$' "$out/overridden.txt" || fail "no command-line scale"
    cmp -s "$file" "$out/before.ini" || fail "the file was rewritten"
    # Not a file, and a file of nothing but bad lines: one line each, and the defaults.
    rm "$file" && mkdir "$file"
    "$game" --settings >"$out/dir.txt" 2>"$out/dir_errors.txt" || fail "--settings failed"
    [ "$(wc -l <"$out/dir_errors.txt")" = 1 ] || fail "a directory gives: $(cat "$out/dir_errors.txt")"
    grep -q "^window = ask  *# default$" "$out/dir.txt" || fail "a directory does not give the defaults"
    rmdir "$file"
    printf '\377\376garbage\n=\nscale = = 3\n' >"$file"
    "$game" --settings >"$out/junk.txt" 2>"$out/junk_errors.txt" || fail "--settings failed"
    [ "$(wc -l <"$out/junk_errors.txt")" = 3 ] || fail "three bad lines give: $(cat "$out/junk_errors.txt")"
    [ "$(grep -c '# default$' "$out/junk.txt")" = 11 ] || fail "not every value is the default: $(cat "$out/junk.txt")"
    echo "e2e_settings $case_name: one line for each bad line, the defaults for them, the file untouched"
    ;;
*)
    fail "unknown case"
    ;;
esac

stop_xvfb
exit 0
