#!/bin/sh
# Builds KESTAVIM for the browser: OUT/index.html with kestavim.js, kestavim.wasm and kestavim.data (the
# game's data/, preloaded), the offline worker sw.js, the manifest and its icons. Installs Debian's
# Emscripten when missing, builds the data and the icons natively with the host tools in BUILD, then
# compiles the game with Emscripten.
# Usage: scripts/build-web.sh [--build BUILD] [--out OUT] [-j N]   (defaults: build, build-web, 4)
set -e
cd "$(dirname "$0")/.."
root=$(pwd)
build=build out=build-web jobs=4
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    -j) jobs=$2; shift 2 ;;
    *) echo "build-web.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
./scripts/install-deps.sh
./scripts/install-web-deps.sh
if [ ! -f "$build/CMakeCache.txt" ]; then cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null; fi
cmake --build "$build" -j "$jobs" --target data kestavim_packaging imgconv
mkdir -p "$out" "$build/web-icons"
build=$(cd "$build" && pwd) out=$(cd "$out" && pwd)
# The home-screen icons: the window icon's 32 x 32 pixels enlarged without smoothing, as the desktop's are.
for size in 192 512; do
  icon="$build/web-icons/icon-$size.png"
  if [ ! -f "$icon" ] || [ "$build/packaging/icon-source/icon.xpm" -nt "$icon" ]; then
    "$build/tools/imgconv/imgconv" --palette assets/images/palette.txt --no-key --expect 32x32 \
      --scale $((size / 32)) --preview "$icon" "$build/packaging/icon-source/icon.xpm" >/dev/null
  fi
done
# Debian's Emscripten keeps its cache read-only and prebuilt (EM_CACHE stays unset), and its optimiser
# finds its Node modules only through NODE_PATH.
unset EM_CACHE
export NODE_PATH=/usr/share/nodejs
make -s -C src/platform/web -j "$jobs" SRC="$root" OUT="$out" DATA="$build/data" ICONS="$build/web-icons"
# What a visitor downloads, file by file, as it is and with gzip (docs/web.md quotes this table).
echo "built $out/index.html (serve it with scripts/serve-web.sh, pack it with scripts/package-web.sh)"
total=0 total_gz=0
for f in $(sed -n "s/^var FILES = \[\(.*\)\];/\1/p" "$out/sw.js" | tr -d "',") sw.js; do
  size=$(wc -c < "$out/$f") gz=$(gzip -9 -n -c "$out/$f" | wc -c)
  total=$((total + size)) total_gz=$((total_gz + gz))
  printf '  %-22s %9d bytes %9d with gzip\n' "$f" "$size" "$gz"
done
printf '  %-22s %9d bytes %9d with gzip\n' "in all" "$total" "$total_gz"
