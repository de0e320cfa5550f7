#!/bin/sh
# Builds the Debian package of KESTAVIM with CPack and checks it with lintian.
#
#   scripts/build-deb.sh [--install-check] [BUILD_DIR]     (default BUILD_DIR: build-deb)
#
# Configures a Release build, builds the game, its data and the packaging files, runs
# `cpack -G DEB` and then lintian on the .deb: ends non-zero when lintian reports an error (its
# warnings and notes are shown). The package is left in BUILD_DIR; its path is the last line.
#
# --install-check also installs the package on this machine with apt-get (root or sudo), starts the
# installed game under Xvfb for a fresh home directory (tests/packaging/test_launcher_xvfb.sh),
# then purges the package and checks that none of its files are left. It refuses to run when
# kestavim is already installed, so it never replaces a player's own install.
set -e
cd "$(dirname "$0")/.."
src=$(pwd)
install_check=0
if [ "${1:-}" = --install-check ]; then
  install_check=1
  shift
fi
build=${1:-build-deb}
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
if [ "$install_check" -eq 1 ] && dpkg-query -W -f='${Status}' kestavim 2>/dev/null | grep -q 'ok installed'; then
  echo "build-deb: kestavim is already installed here; remove it first or leave out --install-check" >&2
  exit 1
fi

./scripts/install-deps.sh
cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc)" --target kestavim data kestavim_packaging
rm -f "$build"/kestavim_*.deb
(cd "$build" && cpack -G DEB >cpack.log 2>&1) || { cat "$build/cpack.log"; exit 1; }
deb=$(cd "$build" && pwd)/$(cd "$build" && ls kestavim_*.deb)
echo "package: $deb"
dpkg-deb --info "$deb" | sed -n '/Package:/,$p'
echo "lintian:"
status=0
lintian --display-info --fail-on error "$deb" >"$build/lintian.txt" 2>&1 || status=$?
grep -v 'running with root privileges' "$build/lintian.txt" || true
if [ "$status" -eq 0 ]; then
  echo "lintian: no errors"
else
  echo "lintian: errors found (status $status)"
fi

if [ "$install_check" -eq 1 ]; then
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get install -y -q "$deb" >"$build/apt-install.log" 2>&1 || { cat "$build/apt-install.log"; exit 1; }
  dpkg-query -L kestavim >"$build/installed-files.txt"
  echo "installed: $(wc -l <"$build/installed-files.txt") paths"
  check=0
  ./tests/packaging/test_launcher_xvfb.sh "" || check=1
  $sudo apt-get remove --purge -y -q kestavim >"$build/apt-remove.log" 2>&1 || { cat "$build/apt-remove.log"; exit 1; }
  while read -r path; do
    if [ -e "$path" ] && [ ! -d "$path" ]; then
      echo "left after removal: $path"
      check=1
    fi
  done <"$build/installed-files.txt"
  for dir in /usr/lib/games/kestavim /usr/share/games/kestavim /usr/share/doc/kestavim; do
    [ ! -e "$dir" ] || { echo "left after removal: $dir"; check=1; }
  done
  if [ "$check" -eq 0 ]; then
    echo "install check: installed with apt-get, played under Xvfb, removed without leftovers"
  else
    echo "install check: FAILED"
    [ "$status" -ne 0 ] || status=1
  fi
fi
echo "$deb"
exit "$status"
