#!/bin/bash
# Installs the build into a staging directory (DESTDIR, prefix /usr, as the Debian package does)
# and checks that every file a player needs is there, with the right kind and mode.
#
#   stage_install.sh BUILD_DIR STAGE_DIR
#
# The staged tree is left in STAGE_DIR for the launcher test that runs the game from it.
set -u
build=$1
stage=$2
rm -rf "$stage"
if ! DESTDIR=$stage cmake --install "$build" --prefix /usr >"$stage.log" 2>&1; then
  cat "$stage.log"
  echo "FAIL: the install into $stage failed"
  exit 1
fi
root=$stage/usr
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Every file the game reads from data/: the window icon, the eleven images, the twenty sounds,
# the eight tunes and the stages (every stage of the run's shape on every difficulty).
data_files="icon.bmp"
for name in neko enemy map0 map1 effect font0 heart title vestril back0 back1; do
  data_files="$data_files img_$name"
done
for n in $(seq 0 19); do data_files="$data_files $n.wav"; done
for n in $(seq 0 7); do data_files="$data_files $n.pttune"; done
kv_root=$(cd "$(dirname "$0")/../.." && pwd)
. "$kv_root/scripts/run_shape.sh"
for d in $KV_DIFFICULTIES; do for s in $KV_RUN_STAGES; do data_files="$data_files $KV_STAGE_FILE_PREFIX$d$s"; done; done

expect_file() {  # expect_file PATH MODE
  local path=$root/$1
  if [ ! -f "$path" ] || [ -L "$path" ]; then
    fail "missing file /usr/$1"
  elif [ "$(stat -c %a "$path")" != "$2" ]; then
    fail "/usr/$1 has mode $(stat -c %a "$path"), expected $2"
  fi
}

expect_file games/kestavim 755
expect_file lib/games/kestavim/kestavim 755
expect_file share/applications/org.kestavim.kestavim.desktop 644
expect_file share/metainfo/org.kestavim.kestavim.metainfo.xml 644
expect_file share/man/man6/kestavim.6.gz 644
expect_file share/doc/kestavim/copyright 644
expect_file share/doc/kestavim/changelog.gz 644
for size in 32 64 128; do
  expect_file share/icons/hicolor/${size}x${size}/apps/kestavim.png 644
done
for f in $data_files; do
  expect_file share/games/kestavim/data/$f 644
done

# The kinds of the files: a launcher script that sh accepts, an ELF game, PNGs of the named
# size (width and height are the big-endian words at bytes 16 and 20), gzip files that unpack.
if [ -f "$root/games/kestavim" ]; then
  head -c 9 "$root/games/kestavim" | grep -q '^#!/bin/sh' || fail "the launcher is not a /bin/sh script"
  sh -n "$root/games/kestavim" || fail "the launcher has a syntax error"
fi
if [ -f "$root/lib/games/kestavim/kestavim" ]; then
  [ "$(head -c 4 "$root/lib/games/kestavim/kestavim" | od -An -tx1 | tr -d ' ')" = 7f454c46 ] ||
    fail "the game binary is not an ELF file"
fi
for size in 32 64 128; do
  png=$root/share/icons/hicolor/${size}x${size}/apps/kestavim.png
  [ -f "$png" ] || continue
  [ "$(head -c 8 "$png" | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] || fail "$png is not a PNG"
  dims=$(od -An -tu1 -j16 -N8 "$png" | awk '{print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8}')
  [ "$dims" = "${size}x${size}" ] || fail "$png is $dims, expected ${size}x${size}"
done
for gz in share/man/man6/kestavim.6.gz share/doc/kestavim/changelog.gz; do
  [ -f "$root/$gz" ] && { gzip -t "$root/$gz" || fail "/usr/$gz is not a valid gzip file"; }
done

# The data is the build's data, byte for byte, and nothing lies outside the known directories.
build_data=$(sed -n 's/^KV_DATA_DIR:[A-Z]*=//p' "$build/CMakeCache.txt" 2>/dev/null)
[ -n "$build_data" ] || build_data=$build/data
for f in $data_files; do
  [ -f "$build_data/$f" ] && [ -f "$root/share/games/kestavim/data/$f" ] &&
    { cmp -s "$build_data/$f" "$root/share/games/kestavim/data/$f" || fail "data/$f differs from the build's"; }
done
unexpected=$(cd "$stage" && find . -type f | sed 's|^\./||' |
  grep -v -E '^usr/(games/kestavim|lib/games/kestavim/kestavim|share/(games/kestavim/data/[^/]+|applications/org\.kestavim\.kestavim\.desktop|metainfo/org\.kestavim\.kestavim\.metainfo\.xml|icons/hicolor/(32x32|64x64|128x128)/apps/kestavim\.png|man/man6/kestavim\.6\.gz|doc/kestavim/(copyright|changelog\.gz)))$')
[ -z "$unexpected" ] || fail "files outside the expected layout: $unexpected"

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "staged install in $stage: all $(cd "$stage" && find . -type f | wc -l) files as expected"
