#!/bin/sh
# Installs the Debian 12 packages that building, playing and testing KESTAVIM need.
# Does nothing when they are all present; uses sudo when not run as root.
set -e
pkgs="cmake g++ pkg-config libsdl1.2-compat-dev libsdl-mixer1.2-dev libgl-dev libegl-dev libpng-dev
libtinyxml2-dev nlohmann-json3-dev libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth xdotool imagemagick clang libclang-rt-14-dev
unifont fonts-terminus desktop-file-utils appstream man-db lintian dpkg-dev"
missing=""
for p in $pkgs; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends $missing
