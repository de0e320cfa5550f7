#!/bin/sh
# Readies the browser tests: Debian's Emscripten and Chromium (installed when missing), the browser build
# of this source tree into WEB_DIR, and puppeteer-core with pngjs from the npm registry into NODE_DIR.
# Usage: setup.sh SOURCE_DIR BUILD_DIR WEB_DIR NODE_DIR
set -e
src=$1 build=$2 web=$3 node=$4
"$src/scripts/build-web.sh" --build "$build" --out "$web" -j "${KV_WEB_JOBS:-4}"
mkdir -p "$node"
cp "$src/tests/web/package.json" "$src/tests/web/package-lock.json" "$node/"
if ! cmp -s "$node/package-lock.json" "$node/node_modules/.package-lock.json" 2>/dev/null; then
  (cd "$node" && npm ci --no-audit --no-fund --loglevel=error)
fi
