#!/bin/sh
# Packs the browser build for upload to a game portal or any static web host: kestavim-web.zip with
# index.html at its root and every file beside it (the page uses relative addresses only, so it runs from
# any directory of a site), and a gzip copy of each larger file (NAME.gz) for servers that send
# precompressed files when the browser accepts them. The page needs no special header: the plain files
# alone run it, served with any content types.
# Usage: scripts/package-web.sh [--web DIR] [--out FILE]   (defaults: build-web, kestavim-web.zip)
# Builds the page first when DIR has none.
set -e
here=$(pwd)
web= out=kestavim-web.zip
while [ $# -gt 0 ]; do
  case "$1" in
    --web) web=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    *) echo "package-web.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
case "$out" in /*) ;; *) out="$here/$out" ;; esac
case "$web" in ''|/*) ;; *) web="$here/$web" ;; esac
cd "$(dirname "$0")/.."
[ -n "$web" ] || web=build-web
if [ ! -f "$web/sw.js" ]; then
  if [ "$web" = build-web ]; then ./scripts/build-web.sh; else echo "package-web.sh: $web/sw.js: no browser build there" >&2; exit 1; fi
fi
command -v zip >/dev/null || { echo "package-web.sh: zip is not installed" >&2; exit 1; }
# The files the offline worker keeps are the page's files; the worker itself joins them.
files=$(sed -n "s/^var FILES = \[\(.*\)\];/\1/p" "$web/sw.js" | tr -d "',")
[ -n "$files" ] || { echo "package-web.sh: $web/sw.js:1: no list of files (var FILES = [...])" >&2; exit 1; }
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
for f in $files sw.js; do
  [ -f "$web/$f" ] || { echo "package-web.sh: $web/$f: missing from the build" >&2; exit 1; }
  cp "$web/$f" "$stage/$f"
  # Text and the game's binaries shrink; the icons are compressed already.
  case "$f" in
    *.png) ;;
    *) [ "$(wc -c < "$stage/$f")" -lt 1024 ] || gzip -9 -n -k "$stage/$f" ;;
  esac
done
touch -d @0 "$stage"/*
rm -f "$out"
(cd "$stage" && zip -q -X -9 "$out" $(ls))
echo "packed $out: $(unzip -Z1 "$out" | wc -l) files, $(wc -c < "$out") bytes"
