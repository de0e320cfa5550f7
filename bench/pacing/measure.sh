#!/bin/sh
# The game against its floor and the bare baseline, in alternating rounds, each program on a fresh Xvfb with the
# swap probe preloaded. Every figure is given per round and as the median over the rounds; the costs are also
# given as ratios within a round (game / floor, floor / baseline), since this machine's load swings between
# rounds much more than within one.
# Usage: measure.sh KESTAVIM KV_FLOOR KV_BASELINE DATA_DIR SWAP_PROBE.so [SECONDS] [ROUNDS]
# (default 20 s of play, 4 rounds). KV_GAME_ENV, if set, holds VAR=VALUE words put in the game's environment
# only (e.g. KV_GAME_ENV=LP_NUM_THREADS=2), to try a setting against the same floor.
# The game: started with --windowed (the question answered on the command line), the title reached after the opening, Z starts an EASY run, then for
# SECONDS Right is held with Z (jump) every 0.7 s and X (shot) every 1.1 s; the floor and the baseline get the
# same keys. CPU time is utime + stime over those SECONDS; peak resident memory is VmHWM at their end; launch is
# from the exec to the first presented frame. Input latency is
# from a key press taken from SDL's queue to the end of the next picture's drawing (what showing the picture at
# once would give) and to that picture's presentation.
game=$1 floor=$2 baseline=$3 data=$4 probe=$5 seconds=${6:-20} rounds=${7:-4}
if [ ! -x "$game" ] || [ ! -x "$floor" ] || [ ! -x "$baseline" ] || [ ! -d "$data" ] || [ ! -f "$probe" ]; then
    echo "usage: measure.sh KESTAVIM KV_FLOOR KV_BASELINE DATA_DIR SWAP_PROBE.so [SECONDS] [ROUNDS]" >&2
    exit 2
fi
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

# run NAME PROGRAM ROUND: one program's session; leaves NAME.ROUND.probe, .launch and .facts in $out.
run() {
    name=$1 program=$2 tag=$1.$3
    start_xvfb || { echo "Xvfb did not start" >&2; exit 1; }
    mkdir -p "$out/$tag"
    ln -s "$data" "$out/$tag/data"
    cd "$out/$tag" || exit 1
    extra="" args=""
    # The game answers its start-up question from the command line, so no time waits on a question.
    [ "$name" = game ] && extra=$KV_GAME_ENV args=--windowed
    # the launch time is taken by the process itself, just before it becomes the program
    env $extra KV_PROBE_LOG="$out/$tag.probe" LD_PRELOAD="$probe" SDL_AUDIODRIVER=dummy python3 -c '
import os, sys, time
open(sys.argv[1], "w").write("%d\n" % int(time.monotonic() * 1000000))
os.execv(sys.argv[2], sys.argv[2:])' "$out/$tag.launch" "$program" $args >/dev/null 2>&1 &
    pid=$!
    case $name in
    game)
        w=$(wait_game_window 30) || { echo "no game window" >&2; kill $pid; exit 1; }
        xdotool windowfocus --sync "$w" 2>/dev/null
        sleep 2.5   # the opening, then the title
        press z     # EASY run, first stage
        sleep 1.5   # the closing bars and the stage's opening
        ;;
    floor | baseline)
        w=$(wait_window 20 --name "^KESTAVIM-$(echo "$name" | tr a-z A-Z)\$") ||
            { echo "no $name window" >&2; kill $pid; exit 1; }
        xdotool windowfocus --sync "$w" 2>/dev/null
        sleep 1
        ;;
    esac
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
    echo "$begin $end $((cpu1 - cpu0)) $hwm $(getconf CLK_TCK)" >"$out/$tag.facts"
    cd "$here" || exit 1
    stop_xvfb
}

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
r=1
while [ $r -le "$rounds" ]; do
    # the order turns every round, so that no program always runs first or last
    if [ $((r % 2)) -eq 1 ]; then order="baseline floor game"; else order="game floor baseline"; fi
    for name in $order; do
        case $name in game) p=$game ;; floor) p=$floor ;; baseline) p=$baseline ;; esac
        run "$name" "$p" "$r"
    done
    echo "round $r done, load average $(cut -d' ' -f1-3 /proc/loadavg)"
    r=$((r + 1))
done

python3 - "$out" "$rounds" <<'PY'
import sys
out, rounds = sys.argv[1], int(sys.argv[2])
period = 1000.0 / 60.0
names = ("game", "floor", "baseline")

def median(v):
    v = sorted(v)
    n = len(v)
    return v[n // 2] if n % 2 else (v[n // 2 - 1] + v[n // 2]) / 2.0

def after(stamps, t):
    for s in stamps:
        if s > t:
            return s
    return None

def load(tag):
    launch = int(open(f"{out}/{tag}.launch").read())
    begin, end, cpu, hwm, tck = map(int, open(f"{out}/{tag}.facts").read().split())
    swaps, drawn, keys, marks = [], [], [], {}
    for line in open(f"{out}/{tag}.probe"):
        k, v = line.split()
        {"swap": swaps, "drawn": drawn, "key": keys}.get(k, marks.setdefault(k, [])).append(int(v))
    first = swaps[0]
    # No program waits on a question (the game is started with --windowed); the probe's question marks are
    # not used, since a software window's flips look like the question's updates to it.
    waited = 0
    s = [t for t in swaps if begin <= t <= end]
    iv = [(b - a) / 1000.0 for a, b in zip(s, s[1:])]
    # the schedule: one frame every 1/60 s from the first swap of the window; a frame is on time within 2 ms
    # (offsets taken against their median, so the fixed delay of the swap itself does not count)
    k = [round((t - s[0]) / 1000.0 / period) for t in s]
    off = sorted((t - s[0]) / 1000.0 - kk * period for t, kk in zip(s, k))
    med = off[len(off) // 2]
    ontime = sum(1 for t, kk in zip(s, k) if abs((t - s[0]) / 1000.0 - kk * period - med) <= 2.0)
    # latency of each key press taken during play: to the end of the next picture's drawing, and to its showing
    to_drawn, to_shown = [], []
    drawn.sort()
    swaps.sort()
    for key in keys:
        if not begin <= key <= end:
            continue
        d = after(drawn, key)
        w = after(swaps, d) if d else None
        if d and w:
            to_drawn.append((d - key) / 1000.0)
            to_shown.append((w - key) / 1000.0)
    return dict(frames=len(s), mean=sum(iv) / len(iv), hi=max(iv), ontime=100.0 * ontime / len(s),
                missing=(k[-1] + 1) - len(s), late=sum(1 for d in iv if d > 1.5 * period), cpu=cpu / tck,
                cpu_pct=100.0 * cpu / tck / ((end - begin) / 1e6), rss=hwm / 1024.0,
                launch=(first - launch - waited) / 1000.0, to_drawn=to_drawn, to_shown=to_shown)

runs = [{n: load(f"{n}.{r}") for n in names} for r in range(1, rounds + 1)]

print("\nper round: CPU s (game floor baseline), peak MiB, launch ms")
for i, rr in enumerate(runs, 1):
    print(f"  round {i}: CPU {rr['game']['cpu']:.2f} {rr['floor']['cpu']:.2f} {rr['baseline']['cpu']:.2f}"
          f"   MiB {rr['game']['rss']:.1f} {rr['floor']['rss']:.1f} {rr['baseline']['rss']:.1f}"
          f"   launch {rr['game']['launch']:.1f} {rr['floor']['launch']:.1f} {rr['baseline']['launch']:.1f}")

def med(name, key):
    return median([rr[name][key] for rr in runs])

print(f"\nmedians of {rounds} rounds{'':4}{'kestavim':>12}{'floor':>12}{'baseline':>12}")
def row(label, key, fmt):
    print(f"{label:30}" + "".join(f"{format(med(n, key), fmt):>12}" for n in names))
row("presented frames", "frames", ".0f")
row("mean frame period (ms)", "mean", ".3f")
row("longest period (ms)", "hi", ".2f")
row("frames within 2 ms (%)", "ontime", ".2f")
row("frames not presented", "missing", ".0f")
row("periods over 25 ms", "late", ".0f")
row("CPU time (s)", "cpu", ".2f")
row("CPU share of one core (%)", "cpu_pct", ".1f")
row("peak resident (MiB)", "rss", ".1f")
row("launch to first frame (ms)", "launch", ".1f")
print(f"worst over the rounds: frames not presented {max(rr['game']['missing'] for rr in runs)} (game),"
      f" periods over 25 ms {max(rr['game']['late'] for rr in runs)} (game),"
      f" frames within 2 ms {min(rr['game']['ontime'] for rr in runs):.2f} % (game, lowest)")

def ratio(label, f, fmt=".2f"):
    v = [f(rr) for rr in runs]
    print(f"{label:44}{format(median(v), fmt):>8}   (rounds: {' '.join(format(x, fmt) for x in v)})")
print("\nratios within a round, median")
ratio("CPU time, game / floor", lambda rr: rr["game"]["cpu"] / rr["floor"]["cpu"])
ratio("CPU time, floor / baseline", lambda rr: rr["floor"]["cpu"] / rr["baseline"]["cpu"])
ratio("CPU time, game / baseline", lambda rr: rr["game"]["cpu"] / rr["baseline"]["cpu"])
ratio("peak resident, game - floor (MiB)", lambda rr: rr["game"]["rss"] - rr["floor"]["rss"], ".1f")
ratio("peak resident, floor - baseline (MiB)", lambda rr: rr["floor"]["rss"] - rr["baseline"]["rss"], ".1f")
ratio("launch to first frame, game / floor", lambda rr: rr["game"]["launch"] / rr["floor"]["launch"])
ratio("launch to first frame, floor / baseline", lambda rr: rr["floor"]["launch"] / rr["baseline"]["launch"])

print("\ninput latency, all presses of all rounds (ms): median, 95th percentile, worst")
for n in names:
    d = sorted(x for rr in runs for x in rr[n]["to_drawn"])
    s = sorted(x for rr in runs for x in rr[n]["to_shown"])
    if not s:
        continue
    p95 = lambda v: v[min(len(v) - 1, int(0.95 * len(v)))]
    print(f"  {n:9} {len(s):4} presses   to the picture drawn {median(d):6.2f} {p95(d):6.2f} {d[-1]:6.2f}"
          f"   to the picture shown {median(s):6.2f} {p95(s):6.2f} {s[-1]:6.2f}")
PY
