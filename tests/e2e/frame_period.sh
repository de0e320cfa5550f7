#!/bin/sh
# Frame period of the real game under Xvfb: runs it for SECONDS with the swap
# probe preloaded, answers the question with N, quits with Escape, and prints
# the mean, spread and extremes of the intervals between presented frames.
# Usage: frame_period.sh KESTAVIM DATA_DIR SWAP_TIMER.so [SECONDS]
game=$1
data=$2
probe=$3
seconds=${4:-10}
here=$(dirname "$0")
. "$here/xvfb_session.sh"

work=$(mktemp -d)
ln -s "$data" "$work/data"
start_xvfb || exit 1
cd "$work" || exit 1
KV_SWAP_LOG="$work/swaps" LD_PRELOAD="$probe" SDL_AUDIODRIVER=dummy "$game" >/dev/null 2>&1 &
game_pid=$!
dialog=$(wait_window 30 --onlyvisible --pid $game_pid) || { echo "no question window" >&2; kill $game_pid; stop_xvfb; exit 1; }
xdotool windowfocus --sync "$dialog" 2>/dev/null
xdotool key n
window=$(wait_game_window 20) || { echo "no game window" >&2; kill $game_pid; stop_xvfb; exit 1; }
sleep "$seconds"
xdotool windowfocus --sync "$window" 2>/dev/null
xdotool key Escape
wait $game_pid
stop_xvfb
# Skip the first half second (window mapping, first frames).
awk -v skip=30 '
    NR > 1 { d = ($1 - prev) / 1000.0; if (NR - 1 > skip) { n++; s += d; ss += d * d;
             if (n == 1 || d < lo) lo = d; if (n == 1 || d > hi) hi = d; if (d > 25) slow++ } }
    { prev = $1 }
    END { if (n == 0) { print "no frames"; exit 1 }
          m = s / n; sd = sqrt(ss / n - m * m);
          printf "frames %d  mean %.3f ms  sd %.3f ms  min %.3f ms  max %.3f ms  over 25 ms: %d  (%.2f fps)\n",
                 n, m, sd, lo, hi, slow + 0, 1000 / m }' "$work/swaps"
rm -rf "$work"
