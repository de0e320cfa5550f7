#!/bin/sh
# Plays the real game and the baseline one after the other, each in its own Xvfb, with the swap probe
# preloaded, and prints side by side: frame periods over SECONDS of play, CPU time and peak resident memory over
# the same SECONDS, and the time from launch to the first presented frame (for the game without the time the
# start-up question waits for its answer).
# Usage: measure.sh KESTAVIM KV_BASELINE DATA_DIR SWAP_PROBE.so [SECONDS]
# The game: question answered with N, the title reached after the opening, Z starts an EASY run, then for
# SECONDS Right is held with Z (jump) every 0.7 s and X (shot) every 1.1 s; the baseline gets the same keys.
game=$1 baseline=$2 data=$3 probe=$4 seconds=${5:-60}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../tests/e2e/xvfb_session.sh"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

mono() { python3 -c 'import time; print(int(time.monotonic() * 1000000))'; }
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

press() {
    xdotool keydown "$1"
    sleep 0.1
    xdotool keyup "$1"
}

# run NAME PROGRAM: one program's session; leaves NAME.probe and NAME.facts in $out.
run() {
    name=$1 program=$2
    start_xvfb || { echo "Xvfb did not start" >&2; exit 1; }
    mkdir -p "$out/$name"
    ln -s "$data" "$out/$name/data"
    cd "$out/$name" || exit 1
    # the launch time is taken by the process itself, just before it becomes the program
    KV_PROBE_LOG="$out/$name.probe" LD_PRELOAD="$probe" SDL_AUDIODRIVER=dummy python3 -c '
import os, sys, time
open(sys.argv[1], "w").write("%d\n" % int(time.monotonic() * 1000000))
os.execv(sys.argv[2], [sys.argv[2]])' "$out/$name.launch" "$program" >/dev/null 2>&1 &
    pid=$!
    if [ "$name" = game ]; then
        q=$(wait_window 30 --onlyvisible --pid $pid) || { echo "no question window" >&2; kill $pid; exit 1; }
        xdotool windowfocus --sync "$q" 2>/dev/null
        xdotool key n
        w=$(wait_window 20 --name '^KESTAVIM$') || { echo "no game window" >&2; kill $pid; exit 1; }
        xdotool windowfocus --sync "$w" 2>/dev/null
        sleep 2.5   # the opening, then the title
        press z     # EASY run, first stage
        sleep 1.5   # the closing bars and the stage's opening
    else
        w=$(wait_window 20 --name '^KESTAVIM-BASELINE$') || { echo "no baseline window" >&2; kill $pid; exit 1; }
        xdotool windowfocus --sync "$w" 2>/dev/null
        sleep 1
    fi
    begin=$(mono)
    cpu0=$(cpu_ticks $pid)
    xdotool keydown Right
    t=0
    end_at=$(( $(mono) + seconds * 1000000 ))
    while [ "$(mono)" -lt "$end_at" ]; do
        case $((t % 11)) in 0 | 7) press z ;; esac
        case $((t % 11)) in 4) press x ;; esac
        sleep 0.1
        t=$((t + 1))
    done
    xdotool keyup Right
    end=$(mono)
    cpu1=$(cpu_ticks $pid)
    hwm=$(awk '/^VmHWM/ { print $2 }' "/proc/$pid/status")
    xdotool key Escape
    wait $pid
    echo "$begin $end $((cpu1 - cpu0)) $hwm $(getconf CLK_TCK)" >"$out/$name.facts"
    cd "$here" || exit 1
    stop_xvfb
}

run baseline "$baseline"
run game "$game"

python3 - "$out" <<'PY'
import sys
out = sys.argv[1]
def load(name):
    launch = int(open(f"{out}/{name}.launch").read())
    begin, end, cpu, hwm, tck = map(int, open(f"{out}/{name}.facts").read().split())
    swaps, marks = [], {}
    for line in open(f"{out}/{name}.probe"):
        k, v = line.split()
        if k == "swap": swaps.append(int(v))
        else: marks[k] = int(v)
    return launch, begin, end, cpu / tck, hwm / 1024.0, swaps, marks
period = 1000.0 / 60.0
rows = {}
for name in ("baseline", "game"):
    launch, begin, end, cpu, rss, swaps, marks = load(name)
    # start-up: launch to the first presented frame, less the question's wait for its answer
    first = swaps[0]
    waited = marks["question_closed"] - marks["question_shown"] if "question_shown" in marks else 0
    startup = (first - launch - waited) / 1000.0
    s = [t for t in swaps if begin <= t <= end]
    iv = [(b - a) / 1000.0 for a, b in zip(s, s[1:])]
    mean = sum(iv) / len(iv)
    # the schedule: one frame every 1/60 s from the first swap of the window; a frame is on time within 2 ms
    # (offsets taken against their median, so the fixed delay of the swap itself does not count)
    k = [round((t - s[0]) / 1000.0 / period) for t in s]
    off = sorted((t - s[0]) / 1000.0 - kk * period for t, kk in zip(s, k))
    med = off[len(off) // 2]
    ontime = sum(1 for t, kk in zip(s, k) if abs((t - s[0]) / 1000.0 - kk * period - med) <= 2.0)
    missing = (k[-1] + 1) - len(s)
    late = sum(1 for d in iv if d > 1.5 * period)
    rows[name] = dict(frames=len(s), mean=mean, lo=min(iv), hi=max(iv), ontime=100.0 * ontime / len(s),
                      missing=missing, late=late, cpu=cpu, cpu_pct=100.0 * cpu / ((end - begin) / 1e6),
                      rss=rss, startup=startup)
b, g = rows["baseline"], rows["game"]
print(f"{'':28}{'baseline':>12}{'kestavim':>12}{'ratio':>10}")
def row(label, key, fmt, ratio=True):
    r = f"{g[key] / b[key]:10.2f}" if ratio and b[key] else ""
    print(f"{label:28}{format(b[key], fmt):>12}{format(g[key], fmt):>12}{r}")
row("presented frames", "frames", "d", False)
row("mean frame period (ms)", "mean", ".3f")
row("shortest period (ms)", "lo", ".3f", False)
row("longest period (ms)", "hi", ".3f", False)
row("frames within 2 ms (%)", "ontime", ".2f", False)
row("frames not presented", "missing", "d", False)
row("periods over 25 ms", "late", "d", False)
row("CPU time (s)", "cpu", ".2f")
row("CPU share of one core (%)", "cpu_pct", ".1f", False)
row("peak resident (MiB)", "rss", ".1f")
print(f"{'peak resident over (MiB)':28}{'':>12}{g['rss'] - b['rss']:12.1f}")
row("launch to first frame (ms)", "startup", ".1f")
PY
