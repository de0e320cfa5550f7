#!/bin/sh
# Fuzz smoke of the test command: configures a clang build with KV_FUZZ=ON
# under the calling build tree, builds only the fuzz targets, and runs each
# for SECONDS seconds from its seeds (a fast load-only target for one). Any
# crash, leak, timeout or sanitizer report fails the test (libFuzzer then
# leaves the input in OUT/artifacts).
# Usage: fuzz_smoke.sh SOURCE_DIR CLANG_BUILD_DIR DATA_DIR SECONDS
set -u
src=$1
build=$2
data=$3
seconds=$4
here=$src/tests/fuzz

sh "$here/clang_build.sh" "$src" "$build" fuzz_targets || exit 1

. "$here/fuzz_seeds.sh"
fuzz_data_seeds "$data" "$build/data-seeds"
out=$build/smoke
rm -rf "$out"
mkdir -p "$out/artifacts"
status=0
for name in $(fuzz_target_names); do
    corpus=$out/corpus_$name
    mkdir -p "$corpus"
    # Seeds are copied so that the committed corpus never changes.
    fuzz_seed_dirs "$src" "$build/data-seeds" "$name" | while read -r dir; do
        [ -d "$dir" ] && find "$dir" -maxdepth 1 -type f -exec cp {} "$corpus/" \;
    done
    log=$out/$name.log
    # A load-only target tries thousands of inputs in a second.
    case $name in *_load) run=1 ;; *) run=$seconds ;; esac
    TMPDIR=$out "$build/tests/fuzz/fuzz_$name" -max_total_time="$run" -timeout=20 -rss_limit_mb=2048 \
        -max_len=$(fuzz_max_len "$name") -print_final_stats=1 -artifact_prefix="$out/artifacts/${name}-" \
        "$corpus" >"$log" 2>&1
    rc=$?
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    cov=$(grep -o 'cov: [0-9]* ft: [0-9]*' "$log" | tail -n 1)
    echo "fuzz_$name: exit $rc, ${execs:-?} executions, ${cov:-no coverage line}"
    if [ $rc -ne 0 ]; then
        status=1
        grep -m 20 -E 'ERROR|runtime error|SUMMARY|fuzz:|Test unit written' "$log" >&2
    fi
done
exit $status
