#!/bin/sh
# Long sanitizer soak: the simulator built with ASan and UBSan (clang, the
# fuzz build) over every stage of the run on every difficulty, the title and
# the ending, 16000 frames a run; with three stages on three difficulties that
# is 15 runs a seed, so the five default seeds make 1.2 million frames.
# Usage: scripts/soak.sh [-b CLANG_BUILD_DIR] [-f FRAMES] -d DATA_DIR [SEED...]
#   CLANG_BUILD_DIR default build-fuzz; DATA_DIR a built data/ (e.g. build/data).
set -u
src=$(cd "$(dirname "$0")/.." && pwd)
build=$src/build-fuzz
frames=16000
data=""
while getopts b:f:d: opt; do
    case $opt in
    b) build=$OPTARG ;;
    f) frames=$OPTARG ;;
    d) data=$OPTARG ;;
    *) echo "usage: $0 [-b CLANG_BUILD_DIR] [-f FRAMES] -d DATA_DIR [SEED...]" >&2; exit 2 ;;
    esac
done
shift $((OPTIND - 1))
[ -n "$data" ] && [ -d "$data" ] || { echo "soak: -d DATA_DIR (a built data/) is needed" >&2; exit 2; }
case $build in /*) ;; *) build=$(pwd)/$build ;; esac
case $data in /*) ;; *) data=$(pwd)/$data ;; esac
[ $# -gt 0 ] || set -- 1 2 3 4 5

sh "$src/tests/fuzz/clang_build.sh" "$src" "$build" kestavim-sim soak-inputs || exit 1
exec sh "$src/tests/soak/soak.sh" "$build/tools/sim/kestavim-sim" "$build/tests/soak/soak-inputs" "$data" \
    "$src/tests/replays" "$frames" "$@"
