#!/bin/sh
# update-replay-digests.sh [BUILD_DIR]
# Rewrites the line "# pinned: ..." of every replay in tests/replays (the score at the clear and the
# sha256 of the simulator's trace) from what the simulator of BUILD_DIR (default: build) plays now.
# Run it after a change of behaviour that is meant, or after new replays from tools/stagebot; a
# replay that no longer passes its other checks (clear frame, time left, save) is left as it was and
# the script fails. Review the diff of tests/replays before committing it.
set -e
cd "$(dirname "$0")/.."
build=${1:-build}
[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j 4 --target kestavim-sim data
KV_UPDATE_REPLAY_PINS=1 ctest --test-dir "$build" -L '^replay$' -j 4 --output-on-failure
git diff --stat -- "tests/replays/*.txt" 2>/dev/null || true
