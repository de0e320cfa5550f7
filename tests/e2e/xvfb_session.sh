# Shared by the end-to-end scripts (sourced): a private Xvfb on a free display,
# and helpers that wait for windows. Sets DISPLAY; stop_xvfb ends it. The
# screen is 1024 x 768 unless KV_XVFB_SCREEN names another size (WxH);
# KV_XVFB_RESETS=1 lets the server reset when its last client leaves, as a
# desktop's X server may.
# The game under test reads no settings file of the player running the tests:
# its XDG_CONFIG_HOME is a directory that does not exist (a script that tests
# settings sets its own after sourcing this).
XDG_CONFIG_HOME=${TMPDIR:-/tmp}/kestavim-e2e-no-settings
export XDG_CONFIG_HOME

start_xvfb() {
    xvfb_fd_file=$(mktemp)
    # -displayfd lets the server pick a free display and tell us which.
    # -noreset: when the question window closes, the game may briefly be the
    # server's only client gone; a resetting server would then refuse the game
    # window's connection and SDL would fall back to an off-screen driver.
    noreset=-noreset
    [ "${KV_XVFB_RESETS:-0}" = 1 ] && noreset=""
    Xvfb -displayfd 3 -screen 0 "${KV_XVFB_SCREEN:-1024x768}x24" -nolisten tcp $noreset 3>"$xvfb_fd_file" >/dev/null 2>&1 &
    xvfb_pid=$!
    i=0
    while [ ! -s "$xvfb_fd_file" ]; do
        i=$((i + 1))
        if [ $i -gt 600 ] || ! kill -0 $xvfb_pid 2>/dev/null; then
            echo "Xvfb did not start" >&2
            return 1
        fi
        sleep 0.1
    done
    DISPLAY=:$(head -n 1 "$xvfb_fd_file")
    export DISPLAY
    rm -f "$xvfb_fd_file"
}

stop_xvfb() {
    [ -n "$xvfb_pid" ] && kill $xvfb_pid 2>/dev/null && wait $xvfb_pid 2>/dev/null
    xvfb_pid=""
}

# wait_window SECONDS xdotool-search-arguments...: prints the first match.
wait_window() {
    limit=$(($1 * 10))
    shift
    i=0
    while [ $i -lt $limit ]; do
        w=$(xdotool search "$@" 2>/dev/null | head -n 1)
        if [ -n "$w" ]; then
            echo "$w"
            return 0
        fi
        sleep 0.1
        i=$((i + 1))
    done
    return 1
}

# wait_game_window SECONDS: prints the game's window (0: looks once): named KESTAVIM like the
# start-up question's, but never of the question's 320 x 120 (which the
# game's first video mode may also resize into the game window).
wait_game_window() {
    limit=$(($1 * 10))
    i=0
    while :; do
        for w in $(xdotool search --onlyvisible --name '^KESTAVIM$' 2>/dev/null); do
            if [ "$(window_size "$w" 2>/dev/null)" != 320x120 ]; then
                echo "$w"
                return 0
            fi
        done
        [ $i -ge $limit ] && return 1
        sleep 0.1
        i=$((i + 1))
    done
}

# quit_by_escape WINDOW PID: presses Escape in WINDOW until the game PID (a
# child of this shell) ends, again every 2 s in case the first focus request
# came too early, for at most a minute. Sets quit_status to the game's exit
# status; returns 1 if the game was still running.
quit_by_escape() {
    i=0
    while kill -0 "$2" 2>/dev/null; do
        if [ $((i % 20)) = 0 ]; then
            [ $i -ge 600 ] && return 1
            xdotool windowfocus --sync "$1" 2>/dev/null || xdotool mousemove --window "$1" 20 20
            xdotool key Escape
        fi
        i=$((i + 1))
        sleep 0.1
    done
    wait "$2"
    quit_status=$?
}

# window_size WINDOW: prints WIDTHxHEIGHT; window_pos WINDOW: prints X Y.
window_size() {
    eval "$(xdotool getwindowgeometry --shell "$1")"
    echo "${WIDTH}x${HEIGHT}"
}
window_pos() {
    eval "$(xdotool getwindowgeometry --shell "$1")"
    echo "$X $Y"
}

# pixel_at PNG X Y: prints the pixel's colour as ImageMagick names it (e.g. #FFFFFF).
pixel_at() {
    convert "$1" -crop "1x1+$2+$3" +repage -depth 8 txt:- | sed -n 2p | grep -o '#[0-9A-Fa-f]\{6\}'
}

# wait_save SECONDS: until "$work/save" exists with its 108 bytes; else the caller's fail.
wait_save() {
    i=0
    while [ "$(stat -c %s "$work/save" 2>/dev/null)" != 108 ]; do
        i=$((i + 1))
        [ $i -gt $(($1 * 10)) ] && fail "no 108-byte save after $1 s"
        sleep 0.1
    done
}
