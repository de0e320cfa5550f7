#!/bin/sh
# Both presenting paths show the same window: kv_present_paths draws the same
# stage picture once through the GL window and once through the software
# window, each under the same Xvfb; the two window pictures must match pixel
# for pixel, be 640 x 480, and hold a real picture (many colours, not a blank).
# Usage: present_paths.sh KV_PRESENT_PATHS DATA_DIR OUT_DIR
program=$1
data=$2
out=$3
here=$(dirname "$0")
. "$here/xvfb_session.sh"

work=$(mktemp -d)
pid=""
fail() {
    echo "present_paths: $*" >&2
    [ -n "$pid" ] && kill $pid 2>/dev/null
    stop_xvfb
    rm -rf "$work"
    exit 1
}
mkdir -p "$out"
ln -s "$data" "$work/data"
start_xvfb || fail "no X server"
cd "$work" || fail "no scratch directory"
for path in gl software; do
    SDL_AUDIODRIVER=dummy "$program" $path "$work/$path.ready" >"$out/present_$path.log" 2>&1 &
    pid=$!
    i=0
    until [ -s "$work/$path.ready" ]; do
        i=$((i + 1))
        [ $i -gt 600 ] && fail "$path: no picture within 60 s"
        kill -0 $pid 2>/dev/null || fail "$path: the program ended early"
        sleep 0.1
    done
    [ "$(cat "$work/$path.ready")" = $path ] || fail "$path: took the $(cat "$work/$path.ready") path"
    w=$(wait_window 10 --name '^KESTAVIM-PATHS$') || fail "$path: no window"
    [ "$(window_size "$w")" = 640x480 ] || fail "$path: window is $(window_size "$w")"
    import -window "$w" "$out/present_$path.png" || fail "$path: no screenshot"
    xdotool windowfocus --sync "$w" 2>/dev/null
    xdotool key --window "$w" Escape
    wait $pid
    pid=""
done
stop_xvfb
colours=$(identify -format %k "$out/present_gl.png")
[ "$colours" -ge 16 ] || fail "the picture has only $colours colours"
differ=$(compare -metric AE "$out/present_gl.png" "$out/present_software.png" null: 2>&1)
[ "$differ" = 0 ] || fail "$differ window pixels differ between the paths (see $out/present_*.png)"
rm -rf "$work"
echo "present_paths: both paths show the same $colours-colour picture"
