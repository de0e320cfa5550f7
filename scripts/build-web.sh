#!/bin/sh
# Builds KESTAVIM for the browser into build-web/: index.html with kestavim.js, kestavim.wasm and
# kestavim.data (the game's data/, preloaded). Installs Debian's Emscripten when missing, builds the data
# natively with the host tools into build/data, then compiles the game with Emscripten.
# Usage: scripts/build-web.sh [-j N]
set -e
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=4
[ "${1:-}" = "-j" ] && [ -n "${2:-}" ] && jobs=$2
./scripts/install-deps.sh
./scripts/install-web-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$jobs" --target data
# Debian's Emscripten keeps its cache read-only and prebuilt (EM_CACHE stays unset), and its optimiser
# finds its Node modules only through NODE_PATH.
unset EM_CACHE
export NODE_PATH=/usr/share/nodejs
mkdir -p build-web
make -s -C src/platform/web -j "$jobs" SRC="$root" OUT="$root/build-web" DATA="$root/build/data"
echo "built $root/build-web/index.html (serve it with scripts/serve-web.sh)"
