#!/bin/sh
# Sanitizer soak: the simulator (built with ASan and UBSan) driven by random
# but plausible input over every stage, the title and the ending (reached
# through each difficulty's last-stage replay), FRAMES frames a run, for each
# SEED. Every run must exit 0 with no sanitizer report and a full trace; per
# seed one run is made twice and the two traces must match byte for byte.
# Usage: soak.sh SIM SOAK_INPUTS DATA_DIR REPLAY_DIR FRAMES SEED...
set -u
sim=$1
gen=$2
data=$3
replays=$4
frames=$5
shift 5
kv_root=$(cd "$replays/../.." && pwd)
. "$kv_root/scripts/run_shape.sh"
last_stage=$((KV_STAGES_PER_RUN - 1))
[ $# -gt 0 ] || { echo "soak: no seeds" >&2; exit 2; }

ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:halt_on_error=1}
UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
export ASAN_OPTIONS UBSAN_OPTIONS

work=$(mktemp -d "${TMPDIR:-/tmp}/kv-soak-XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
total=0
mode_counts=$work/modes
: >"$mode_counts"

fail() {
    echo "soak FAIL: $*" >&2
    failures=$((failures + 1))
}

# run NAME SEED KIND ARGS...: one simulator run in a fresh working directory;
# KIND is stage, menu or ending:D. Leaves the trace in $work/NAME.trace.
run() {
    name=$1
    seed=$2
    kind=$3
    shift 3
    dir=$work/$name.dir
    rm -rf "$dir"
    mkdir -p "$dir"
    ln -s "$data" "$dir/data"
    case $kind in
    ending:*)
        # The replay clears the difficulty's last stage; random menu input follows.
        d=${kind#ending:}
        replay=$replays/$KV_STAGE_FILE_PREFIX$d$last_stage.txt
        clear=$(sed -n 's/^# clear at frame \([0-9]*\).*/\1/p' "$replay")
        # FRAMES frames of menu input follow the clear, however long the stage took.
        n=$((clear + 1 + frames))
        grep -v '^#' "$replay" >"$dir/input"
        "$gen" "$seed" "$frames" menu $((clear + 1)) | grep -v '^#' >>"$dir/input"
        ;;
    *)
        n=$frames
        "$gen" "$seed" "$frames" "$kind" >"$dir/input"
        ;;
    esac
    (cd "$dir" && "$sim" --frames "$n" --input input --trace "$work/$name.trace" --trace-detail "$@" \
        2>"$work/$name.err")
    rc=$?
    total=$((total + n))
    if [ $rc -ne 0 ] || grep -q -E 'ERROR: |runtime error|SUMMARY: ' "$work/$name.err"; then
        fail "$name: exit $rc ($*)"
        head -n 30 "$work/$name.err" >&2
        cp "$dir/input" "${TMPDIR:-/tmp}/kv-soak-failed-$name.input" 2>/dev/null
    fi
    lines=$(wc -l <"$work/$name.trace")
    [ "$lines" -eq "$n" ] || fail "$name: $lines trace lines, not $n"
    grep -o '"mode":[0-9-]*' "$work/$name.trace" | sort | uniq -c >"$work/$name.modes"
    cat "$work/$name.modes" >>"$mode_counts"
    rm -rf "$dir"
}

has_mode() {
    grep -q "\"mode\":$2\$" "$work/$1.modes"
}

index=0
for seed; do
    endings=0
    for d in $KV_DIFFICULTIES; do
        for s in $KV_RUN_STAGES; do
            name=s${seed}_stage$d$s
            run "$name" "$seed" stage --seed "$seed" --start stage --difficulty $d --stage-index $s
            rm -f "$work/$name.trace"
        done
        name=s${seed}_ending$d
        # The replays were found with seed 1, so the ending runs keep it.
        run "$name" "$seed" "ending:$d" --seed 1 --start stage --difficulty $d --stage-index $last_stage
        # A replay that no longer clears is the replay test's failure; the
        # soak needs at least one way into the ending per seed.
        if has_mode "$name" 3; then
            endings=$((endings + 1))
        else
            echo "soak: $name: the replay of stage $d$last_stage did not reach the ending" >&2
        fi
        rm -f "$work/$name.trace"
    done
    [ $endings -gt 0 ] || fail "seed $seed: no run reached the ending"
    name=s${seed}_title
    run "$name" "$seed" menu --seed "$seed" --start title
    has_mode "$name" 1 || fail "$name: the title never ran"
    rm -f "$work/$name.trace"

    # Determinism: one stage of the shape (any difficulty), by seed, run twice.
    d=$((index % KV_DIFFICULTY_COUNT))
    s=$((index / KV_DIFFICULTY_COUNT % KV_STAGES_PER_RUN))
    index=$((index + 1))
    run "s${seed}_twice_a" "$seed" stage --seed "$seed" --start stage --difficulty $d --stage-index $s
    run "s${seed}_twice_b" "$seed" stage --seed "$seed" --start stage --difficulty $d --stage-index $s
    cmp -s "$work/s${seed}_twice_a.trace" "$work/s${seed}_twice_b.trace" ||
        fail "seed $seed, stage $d$s: two runs gave different traces"
    rm -f "$work/s${seed}_twice_a.trace" "$work/s${seed}_twice_b.trace"
done

modes=$(awk '{n[$2] += $1} END {for (m in n) printf "%s=%d ", m, n[m]}' "$mode_counts" | tr -d '"')
echo "soak: $total frames over $# seed(s), frames per mode: $modes, $failures failure(s)"
[ $failures -eq 0 ]
