#!/bin/sh
# Installs the Debian 12 packages of the browser build and its tests: Emscripten, Chromium and Node's npm.
# Does nothing when they are present; uses sudo when not run as root.
set -e
pkgs="emscripten chromium make"
missing=""
for p in $pkgs; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing="$missing $p"
done
# Node and npm count as present however they came (a Node build that brings its own npm conflicts with
# Debian's npm package).
command -v node >/dev/null 2>&1 || missing="$missing nodejs"
command -v npm >/dev/null 2>&1 || missing="$missing npm"
[ -z "$missing" ] && exit 0
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends $missing
