#!/bin/sh
# scripts/fuzz.sh leaves no scratch directories behind, neither after a run
# nor when it is stopped with SIGTERM in the middle of one (which also stops
# its fuzzers), and reports a rate for every target it ran.
# Usage: test_fuzz_script.sh SOURCE_DIR CLANG_BUILD_DIR (built by the fuzz smoke)
set -u
src=$1
build=$2
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# The script's scratch area goes into a directory of this test's own (on the
# memory file system, as the script's would), so that another suite fuzzing
# at the same time leaves nothing here.
area=$(mktemp -d /dev/shm/kv-fuzztest-XXXXXX 2>/dev/null) || area=$(mktemp -d) || exit 1
trap 'rm -rf "$area"' EXIT
KV_FUZZ_SCRATCH=$area
export KV_FUZZ_SCRATCH
# What is left in the scratch area.
left_behind() { ls -A "$area" | tr '\n' ' '; }

# A whole run of two fast targets.
out=$(sh "$src/scripts/fuzz.sh" -s 2 -j 2 -b "$build" save_load stage_text_load 2>&1)
rc=$?
[ $rc -eq 0 ] || fail "run: exit $rc: $out"
for name in save_load stage_text_load; do
    printf '%s\n' "$out" | grep -Eq "^$name +0 +[0-9]+ +[0-9]+ " || fail "no rate for $name in: $out"
done
[ -z "$(left_behind)" ] || fail "a run left $(left_behind)"

# Stopped while a target runs (its log from an earlier test gone, so the one read is this run's).
rm -f "$build/fuzz-logs/save.log" "$build/fuzz-logs/save.pid"
sh "$src/scripts/fuzz.sh" -s 120 -j 1 -b "$build" save >/dev/null 2>&1 &
script=$!
i=0
while [ $i -lt 600 ] && ! [ -f "$build/fuzz-logs/save.pid" ]; do
    sleep 0.1
    i=$((i + 1))
done
fuzzer=$(cat "$build/fuzz-logs/save.pid" 2>/dev/null)
[ -n "$fuzzer" ] || fail "the fuzzer did not start"
# In the middle of the run: the fuzzer has read its corpus and is fuzzing (libFuzzer's INITED).
i=0
while [ -n "$fuzzer" ] && [ $i -lt 600 ] && kill -0 "$fuzzer" 2>/dev/null &&
      ! grep -q INITED "$build/fuzz-logs/save.log" 2>/dev/null; do
    sleep 0.1
    i=$((i + 1))
done
[ -z "$fuzzer" ] || grep -q INITED "$build/fuzz-logs/save.log" || fail "the fuzzer did not begin fuzzing within a minute"
kill -TERM $script
i=0
while [ $i -lt 200 ] && kill -0 $script 2>/dev/null; do
    sleep 0.1
    i=$((i + 1))
done
kill -0 $script 2>/dev/null && { fail "fuzz.sh still runs 20 s after SIGTERM"; kill -KILL $script; }
wait $script 2>/dev/null
[ -n "$fuzzer" ] && kill -0 "$fuzzer" 2>/dev/null && { fail "its fuzzer still runs"; kill -KILL "$fuzzer"; }
[ -z "$(left_behind)" ] || fail "a stopped run left $(left_behind)"

[ $failures -eq 0 ] || exit 1
echo "fuzz.sh: nothing left behind"
