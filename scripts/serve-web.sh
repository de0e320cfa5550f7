#!/bin/sh
# Serves the browser build on this machine only: open http://127.0.0.1:8000/ (another port: serve-web.sh PORT).
# Builds it first when build-web/ has no page yet.
set -e
cd "$(dirname "$0")/.."
[ -f build-web/kestavim.js ] || ./scripts/build-web.sh
port=${1:-8000}
echo "KESTAVIM at http://127.0.0.1:$port/ (Ctrl-C stops)"
exec python3 -m http.server --bind 127.0.0.1 --directory build-web "$port"
