#!/bin/sh
# Long fuzz runs: builds the libFuzzer targets (clang, ASan, UBSan) and runs
# each for MINUTES minutes, at most JOBS at once, keeping a growing corpus per
# target in BUILD/fuzz-corpus/NAME. Prints executions, executions per second
# and coverage per target; exits non-zero if any target found a crash, leak,
# timeout or report (the input is then in BUILD/fuzz-artifacts).
# Usage: scripts/fuzz.sh [-m MINUTES | -s SECONDS] [-j JOBS] [-b BUILD_DIR] [-d DATA_DIR] [TARGET...]
#   MINUTES default 10, JOBS default 2, BUILD_DIR default build-fuzz,
#   DATA_DIR: a built data/ whose stages and images join the seeds.
# The *_load targets only load and validate (thousands of inputs a second);
# the others also play or render what they loaded (tens to hundreds).
set -u
src=$(cd "$(dirname "$0")/.." && pwd)
seconds=600
jobs=2
build=$src/build-fuzz
data=""
usage="usage: $0 [-m MINUTES | -s SECONDS] [-j JOBS] [-b BUILD_DIR] [-d DATA_DIR] [TARGET...]"
while getopts m:s:j:b:d: opt; do
    case $opt in
    m) seconds=$((OPTARG * 60)) ;;
    s) seconds=$OPTARG ;;
    j) jobs=$OPTARG ;;
    b) build=$OPTARG ;;
    d) data=$OPTARG ;;
    *) echo "$usage" >&2; exit 2 ;;
    esac
done
shift $((OPTIND - 1))
case $build in /*) ;; *) build=$(pwd)/$build ;; esac

. "$src/tests/fuzz/fuzz_seeds.sh"
targets=${*:-$(fuzz_target_names)}
for name in $targets; do
    case " $(fuzz_target_names) " in
    *" $name "*) ;;
    *) echo "fuzz.sh: no target $name (targets: $(fuzz_target_names))" >&2; exit 2 ;;
    esac
done

sh "$src/tests/fuzz/clang_build.sh" "$src" "$build" fuzz_targets || exit 1

[ -n "$data" ] && fuzz_data_seeds "$data" "$build/data-seeds"
logs=$build/fuzz-logs
mkdir -p "$build/fuzz-artifacts" "$logs"
rm -f "$logs"/*.pid "$logs"/*.rc

# Fsync-heavy save points run on a memory file system when there is one. The
# targets' scratch directories live in one area of this run, removed at its
# end however it ends (a target that crashed cannot remove its own). That area
# is made in $KV_FUZZ_SCRATCH when it is set (the script's test watches a
# directory of its own there).
if [ -n "${KV_FUZZ_SCRATCH:-}" ]; then
    scratch=$(mktemp -d "$KV_FUZZ_SCRATCH/kv-fuzz-run-XXXXXX") || exit 1
elif [ -d /dev/shm ] && [ -w /dev/shm ]; then
    scratch=$(mktemp -d /dev/shm/kv-fuzz-run-XXXXXX)
else
    mkdir -p "$build/fuzz-scratch"
    scratch=$(mktemp -d "$build/fuzz-scratch/run-XXXXXX")
fi

# Background runs ignore Ctrl+C, so an interrupted run stops its own
# fuzzers (by the ids they left) before the scratch area goes.
stop_fuzzers() {
    for f in "$logs"/*.pid; do
        [ -f "$f" ] && kill "$(cat "$f")" 2>/dev/null
    done
    wait
}
trap 'rm -rf "$scratch"' EXIT
trap 'stop_fuzzers; exit 130' INT
trap 'stop_fuzzers; exit 143' TERM

run_one() {
    name=$1
    corpus=$build/fuzz-corpus/$name
    mkdir -p "$corpus"
    for dir in $(fuzz_seed_dirs "$src" "$build/data-seeds" "$name"); do
        [ -d "$dir" ] && find "$dir" -maxdepth 1 -type f -exec cp -n {} "$corpus/" \;
    done
    TMPDIR=$scratch "$build/tests/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
        -max_len="$(fuzz_max_len "$name")" -print_final_stats=1 \
        -artifact_prefix="$build/fuzz-artifacts/$name-" "$corpus" >"$logs/$name.log" 2>&1 &
    echo $! >"$logs/$name.pid"
    wait $!
    echo $? >"$logs/$name.rc"
    rm -f "$logs/$name.pid"
}

# A simple pool: start up to JOBS runs, wait for the oldest, go on.
set -- $targets
pids=""
for name; do
    run_one "$name" &
    pids="$pids $!"
    set -- $pids
    if [ $# -ge "$jobs" ]; then
        wait "$1"
        shift
        pids="$*"
    fi
done
wait

status=0
printf '%-18s %6s %12s %8s %8s %8s %s\n' target exit executions exec/s cov ft corpus
for name in $targets; do
    log=$logs/$name.log
    rc=$(cat "$logs/$name.rc" 2>/dev/null || echo "?")
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
    cov=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 | cut -d' ' -f2)
    ft=$(grep -o 'ft: [0-9]*' "$log" | tail -n 1 | cut -d' ' -f2)
    files=$(find "$build/fuzz-corpus/$name" -type f | wc -l)
    printf '%-18s %6s %12s %8s %8s %8s %s\n' "$name" "$rc" "${execs:-?}" "${rate:-?}" "${cov:-?}" "${ft:-?}" "$files"
    [ "$rc" = 0 ] || status=1
done
exit $status
