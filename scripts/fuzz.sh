#!/bin/sh
# Long fuzz runs: builds the libFuzzer targets (clang, ASan, UBSan) and runs
# each for MINUTES minutes, at most JOBS at once, keeping a growing corpus per
# target in BUILD/fuzz-corpus/NAME. Prints executions and coverage per target;
# exits non-zero if any target found a crash, leak, timeout or report (the
# input is then in BUILD/fuzz-artifacts).
# Usage: scripts/fuzz.sh [-m MINUTES] [-j JOBS] [-b BUILD_DIR] [-d DATA_DIR] [TARGET...]
#   MINUTES default 10, JOBS default 2, BUILD_DIR default build-fuzz,
#   DATA_DIR: a built data/ whose stages and images join the seeds.
set -u
src=$(cd "$(dirname "$0")/.." && pwd)
minutes=10
jobs=2
build=$src/build-fuzz
data=""
while getopts m:j:b:d: opt; do
    case $opt in
    m) minutes=$OPTARG ;;
    j) jobs=$OPTARG ;;
    b) build=$OPTARG ;;
    d) data=$OPTARG ;;
    *) echo "usage: $0 [-m MINUTES] [-j JOBS] [-b BUILD_DIR] [-d DATA_DIR] [TARGET...]" >&2; exit 2 ;;
    esac
done
shift $((OPTIND - 1))
case $build in /*) ;; *) build=$(pwd)/$build ;; esac

. "$src/tests/fuzz/fuzz_seeds.sh"
targets=${*:-$(fuzz_target_names)}

sh "$src/tests/fuzz/clang_build.sh" "$src" "$build" fuzz_targets || exit 1

[ -n "$data" ] && fuzz_data_seeds "$data" "$build/data-seeds"
mkdir -p "$build/fuzz-artifacts" "$build/fuzz-logs" "$build/fuzz-scratch"
seconds=$((minutes * 60))

run_one() {
    name=$1
    corpus=$build/fuzz-corpus/$name
    mkdir -p "$corpus"
    for dir in $(fuzz_seed_dirs "$src" "$build/data-seeds" "$name"); do
        [ -d "$dir" ] && find "$dir" -maxdepth 1 -type f -exec cp -n {} "$corpus/" \;
    done
    # Fsync-heavy save points run on a memory file system when there is one.
    scratch=$build/fuzz-scratch
    [ -d /dev/shm ] && [ -w /dev/shm ] && scratch=/dev/shm
    TMPDIR=$scratch "$build/tests/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
        -max_len="$(fuzz_max_len "$name")" -print_final_stats=1 \
        -artifact_prefix="$build/fuzz-artifacts/$name-" "$corpus" >"$build/fuzz-logs/$name.log" 2>&1
    echo $? >"$build/fuzz-logs/$name.rc"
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
printf '%-14s %6s %12s %8s %8s %8s %s\n' target exit executions exec/s cov ft corpus
for name in $targets; do
    log=$build/fuzz-logs/$name.log
    rc=$(cat "$build/fuzz-logs/$name.rc" 2>/dev/null || echo "?")
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
    cov=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 | cut -d' ' -f2)
    ft=$(grep -o 'ft: [0-9]*' "$log" | tail -n 1 | cut -d' ' -f2)
    files=$(find "$build/fuzz-corpus/$name" -type f | wc -l)
    printf '%-14s %6s %12s %8s %8s %8s %s\n' "$name" "$rc" "${execs:-?}" "${rate:-?}" "${cov:-?}" "${ft:-?}" "$files"
    [ "$rc" = 0 ] || status=1
done
exit $status
