#!/bin/sh
# Counts how many starts of the real game on a live, loaded Xvfb end at once
# instead of opening the window. Usage: start_count.sh KESTAVIM DATA_DIR STARTS [PARALLEL]
# PARALLEL games start side by side (default 4) against one server, while an
# X client keeps the server busy; each start runs --windowed until its window
# is mapped, then is ended by SIGTERM. A start that ends by itself before that
# is a refusal: its status and first line are tallied. On demand, not in the
# test command (`cmake --build . --target start-count`).
game=$1
data=$2
starts=$3
parallel=${4:-4}
here=$(dirname "$0")
. "$here/xvfb_session.sh"

work=$(mktemp -d)
ln -s "$data" "$work/data"
start_xvfb || { echo "start_count: no X server" >&2; exit 1; }

# The load on the server: window look-ups in a tight loop (KV_COUNT_LOAD=0: none).
load_pid=""
if [ "${KV_COUNT_LOAD:-1}" = 1 ]; then
    (while :; do xdotool search --name '' >/dev/null 2>&1; done) &
    load_pid=$!
fi

# one_start N: one game; prints "ok" or "refused STATUS FIRST-LINE".
one_start() {
    dir=$work/run$1
    mkdir -p "$dir"
    ln -sf "$data" "$dir/data"
    (cd "$dir" && exec env SDL_AUDIODRIVER=dummy "$game" --windowed >/dev/null 2>"$dir/err") &
    pid=$!
    seen=0
    while kill -0 $pid 2>/dev/null; do
        if xdotool search --onlyvisible --pid $pid >/dev/null 2>&1; then
            seen=1
            kill -TERM $pid
            break
        fi
        sleep 0.05
    done
    wait $pid
    status=$?
    if [ $seen = 1 ]; then
        echo ok
    else
        echo "refused $status $(tail -n 1 "$dir/err")"
    fi
    rm -rf "$dir"
}

n=0
: >"$work/results"
while [ $n -lt "$starts" ]; do
    j=0
    batch=""
    while [ $j -lt "$parallel" ] && [ $n -lt "$starts" ]; do
        one_start $n >>"$work/results" &
        batch="$batch $!"
        j=$((j + 1))
        n=$((n + 1))
    done
    for p in $batch; do wait $p; done
done
if [ -n "$load_pid" ]; then
    kill $load_pid 2>/dev/null
    wait $load_pid 2>/dev/null
fi
stop_xvfb
ok=$(grep -c '^ok$' "$work/results")
echo "start_count: $ok of $starts starts opened the window"
grep -v '^ok$' "$work/results" | sort | uniq -c
rm -rf "$work"
