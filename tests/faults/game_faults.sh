#!/bin/sh
# The real game under Xvfb with broken data: no data/ at all, every data file
# empty, cut to half its length, or replaced by random bytes, and a read-only
# working directory (as root the game runs as an unprivileged user there).
# Each time the question is answered with N, the game must play its opening
# through to the title (the title's entry writes the save; where nothing can
# be written, the title's tune, which starts just after that save point,
# reaches the sound output, which SDL's disk driver writes into a FIFO), still
# be running then, and end on Escape with status 1. A save left behind must be
# a whole 108-byte record; the read-only directory leaves none, and a file
# size limit of 0 (ulimit -f) keeps the old save whole and leaves no
# temporary file.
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

# at_title DIR: the game has entered the title: a whole save in DIR, or, with
# nothing that can be saved, the first sound in the disk driver's output.
at_title() {
    if [ -n "$audio" ]; then
        [ -s "$audio.heard" ]
    else
        [ "$(stat -c %s "$1/save" 2>/dev/null)" = 108 ]
    fi
}

# listen: a FIFO for the sound output; the first byte that is not silence
# goes to $audio.heard, the rest is drained until the game closes it.
listen() {
    sound_dir=$(mktemp -d)
    chmod 777 "$sound_dir"
    audio=$sound_dir/sound
    mkfifo -m 666 "$audio"
    { tr -d '\000' <"$audio" | { head -c 1 >"$audio.heard"; cat >/dev/null; }; } &
    listener=$!
}

# play DIR [USER-PREFIX]: starts the game in DIR, answers N, lets it play into
# the title, quits.
play() {
    cd "$1" || return
    sound="SDL_AUDIODRIVER=dummy"
    [ -n "$audio" ] && sound="SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$audio"
    # shellcheck disable=SC2086
    env $sound $2 sh -c "${limit:+ulimit -f $limit && }exec \"\$0\"" "$game" >"$out/fault_$case.log" 2>&1 &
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
    # The opening is 108 frames; the limit only ends a wait that never would.
    tries=0
    until at_title "$1"; do
        tries=$((tries + 1))
        kill -0 $game_pid 2>/dev/null || { fail_case "the game ended by itself"; return; }
        [ $tries -lt 1200 ] || { fail_case "the title never came"; return; }
        sleep 0.1
    done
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
for case in nodata empty half random readonly filelimit; do
    work=$(mktemp -d)
    chmod 755 "$work"
    user=""
    audio=""
    limit=""
    case $case in
    nodata) ;;
    filelimit)
        lay_out "$work" copy
        printf 'KESTAVIMSAVEDATA' >"$work/save"
        head -c 92 /dev/zero >>"$work/save"
        cp "$work/save" "$out/save.$case"
        limit=0
        listen
        ;;
    readonly)
        lay_out "$work" copy
        chmod 555 "$work"
        listen
        [ "$(id -u)" = 0 ] && user="setpriv --reuid=65534 --regid=65534 --clear-groups"
        ;;
    *) lay_out "$work" $case ;;
    esac
    before=$failures
    play "$work" "$user"
    if [ $case = readonly ]; then
        [ -e "$work/save" ] && fail_case "a save appeared in the read-only directory"
        chmod 755 "$work"
    elif [ $case = filelimit ]; then
        cmp -s "$work/save" "$out/save.$case" || fail_case "the save changed under the file size limit"
        left=$(ls "$work" | tr '\n' ' ')
        [ "$left" = "data save " ] || fail_case "left behind: $left"
        rm -f "$out/save.$case"
    else
        whole_save_or_none "$work"
    fi
    [ $failures = $before ] && echo "game faults, $case: opening, title, Escape -> status 1"
    rm -rf "$work"
    if [ -n "$audio" ]; then
        # A listener still waiting for a writer gets an end of file.
        (exec 3<>"$audio")
        wait $listener
        rm -rf "$sound_dir"
    fi
done
stop_xvfb
[ $failures = 0 ]
