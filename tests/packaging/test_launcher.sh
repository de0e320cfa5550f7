#!/bin/bash
# The launcher's handling of the player's directory, against a fake install tree whose "game" only
# reports where it was started and what data/ it sees.
#
#   test_launcher.sh LAUNCHER
#
# Each case starts from a fresh home directory, prepares what the player's directory already holds,
# runs the launcher and checks its exit status, its message, the link and the game's report.
set -u
launcher_src=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# The fake install: prefix/games/kestavim, prefix/lib/games/kestavim/kestavim, prefix/share/.../data.
prefix=$work/prefix
installed_data=$prefix/share/games/kestavim/data
mkdir -p "$prefix/games" "$prefix/lib/games/kestavim" "$installed_data"
cp "$launcher_src" "$prefix/games/kestavim"
chmod 755 "$prefix/games/kestavim"
echo installed >"$installed_data/marker"
cat >"$prefix/lib/games/kestavim/kestavim" <<'EOF'
#!/bin/sh
# Fake game: where it runs, which data it reads, which arguments it got; exits 7.
{ echo "cwd=$(pwd -P)"; echo "marker=$(cat data/marker 2>/dev/null)"; echo "args=$*"; } >"$REPORT"
exit 7
EOF
chmod 755 "$prefix/lib/games/kestavim/kestavim"
other_data=$work/old-prefix-data
mkdir -p "$other_data"
echo old >"$other_data/marker"

fail() {
  echo "FAIL [$case_name]: $*"
  failures=$((failures + 1))
}

# run_launcher: runs the launcher with HOME=$home and the environment in "$@" (NAME=VALUE ...);
# sets status, message and report.
run_launcher() {
  rm -f "$work/report"
  message=$(env -u XDG_DATA_HOME HOME="$home" REPORT="$work/report" "$@" "${launcher:-$prefix/games/kestavim}" one two 2>&1)
  status=$?
  report=$(cat "$work/report" 2>/dev/null)
}

new_home() {
  case_name=$1
  home=$work/home-$case_name
  mkdir -p "$home"
  player_dir=$home/.local/share/kestavim
  launcher=""
}

expect_started_in() {
  local dir=$1 marker=$2
  [ "$status" -eq 7 ] || fail "exit status $status, expected the game's 7 (message: $message)"
  [ "$report" = "$(printf 'cwd=%s\nmarker=%s\nargs=one two' "$(cd "$dir" && pwd -P)" "$marker")" ] ||
    fail "game report: $report"
}

expect_link() {
  local link=$1/data
  [ -L "$link" ] || fail "$link is not a symbolic link"
  [ "$(readlink "$link")" = "$installed_data" ] || fail "$link points to $(readlink "$link")"
}

# A first start: the directory is made, data/ is linked, the game runs there with its arguments.
new_home fresh
run_launcher
expect_started_in "$player_dir" installed
expect_link "$player_dir"
[ -z "$message" ] || fail "unexpected message: $message"

# A second start changes nothing and keeps the save.
echo progress >"$player_dir/save"
before=$(ls -l --time-style=+%s.%N "$player_dir/data")
run_launcher
expect_started_in "$player_dir" installed
[ "$(ls -l --time-style=+%s.%N "$player_dir/data")" = "$before" ] || fail "the link was remade"
[ "$(cat "$player_dir/save")" = progress ] || fail "the save changed"

# XDG_DATA_HOME, when absolute, replaces ~/.local/share.
new_home xdg
run_launcher XDG_DATA_HOME="$work/xdg-data"
expect_started_in "$work/xdg-data/kestavim" installed
expect_link "$work/xdg-data/kestavim"
[ ! -e "$home/.local" ] || fail "made $home/.local although XDG_DATA_HOME was set"

# A relative or empty XDG_DATA_HOME is ignored.
for value in relative/dir ""; do
  new_home "xdg-ignored-${value%%/*}"
  cd "$work"
  run_launcher XDG_DATA_HOME="$value"
  cd - >/dev/null
  expect_started_in "$player_dir" installed
  [ ! -e "$work/relative" ] || fail "used the relative XDG_DATA_HOME"
done

# Links that no longer lead to the installed data are remade: dangling, or to another install.
for target in "$work/removed-prefix/data" "$other_data"; do
  new_home "stale-$(basename "$target")"
  mkdir -p "$player_dir"
  ln -s "$target" "$player_dir/data"
  run_launcher
  expect_started_in "$player_dir" installed
  expect_link "$player_dir"
  [ -z "$(ls -A "$player_dir" | grep -v '^data$')" ] || fail "left behind: $(ls -A "$player_dir")"
done
[ "$(cat "$other_data/marker")" = old ] || fail "touched the other install's data"

# A real directory data/ is the player's own and is used as it is.
new_home own-data
mkdir -p "$player_dir/data"
echo own >"$player_dir/data/marker"
run_launcher
expect_started_in "$player_dir" own
[ ! -L "$player_dir/data" ] || fail "replaced the player's own data directory"

# A file in the way: an error naming it, the file kept, the game not started.
new_home file-in-way
mkdir -p "$player_dir"
echo keep >"$player_dir/data"
run_launcher
[ "$status" -eq 1 ] || fail "exit status $status, expected 1"
[[ "$message" == *"$player_dir/data"*"in the way"* ]] || fail "message: $message"
[ "$(cat "$player_dir/data")" = keep ] || fail "the file was changed"
[ -z "$report" ] || fail "the game was started"

# Started through a symbolic link elsewhere on the PATH: the install is still found.
new_home via-symlink
mkdir -p "$work/bin"
ln -sf "$prefix/games/kestavim" "$work/bin/kestavim"
launcher=$work/bin/kestavim
run_launcher
expect_started_in "$player_dir" installed
expect_link "$player_dir"

# Nowhere to keep the save, or a broken install: status 1 with a message, nothing started.
new_home no-home
rm -rf "$home"
message=$(env -u XDG_DATA_HOME -u HOME REPORT="$work/report" "$prefix/games/kestavim" 2>&1)
status=$?
[ "$status" -eq 1 ] && [[ "$message" == *"HOME"* ]] || fail "status $status, message: $message"

new_home blocked
echo not-a-directory >"$work/a-file"
run_launcher XDG_DATA_HOME="$work/a-file/share"
[ "$status" -eq 1 ] && [[ "$message" == *"cannot create"* ]] || fail "status $status, message: $message"
[ -z "$report" ] || fail "the game was started"

# A home the player cannot write (root is made an ordinary player for it, as permissions do not bind
# root): one line naming the directory and the reason, status 1, nothing started.
new_home read-only-home
chmod 555 "$home"
chmod 711 "$work"
as_player=""
[ "$(id -u)" = 0 ] && as_player="setpriv --reuid=65534 --regid=65534 --clear-groups"
message=$($as_player env -u XDG_DATA_HOME HOME="$home" REPORT="$work/report" "$prefix/games/kestavim" 2>&1)
status=$?
chmod 700 "$work"
[ "$status" -eq 1 ] || fail "exit status $status, expected 1 (message: $message)"
[ "$(printf '%s\n' "$message" | wc -l)" -eq 1 ] || fail "not one line: $message"
[[ "$message" == "kestavim: cannot create $player_dir: "* ]] || fail "message: $message"
[[ "$message" == *"ermission denied"* ]] || fail "message gives no reason: $message"
[ ! -e "$home/.local" ] || fail "made $home/.local"
[ -z "$report" ] || fail "the game was started"

new_home broken-install
mv "$installed_data" "$installed_data.moved"
run_launcher
[ "$status" -eq 1 ] && [[ "$message" == *"data is missing"* ]] || fail "status $status, message: $message"
[ ! -e "$player_dir" ] || fail "made the player's directory for a broken install"
mv "$installed_data.moved" "$installed_data"

# Demo files are named from where the command was typed: a relative --record or --play file is made
# absolute before the game starts in the player's directory; other arguments pass as they are.
new_home demo-paths
mkdir -p "$work/typed-here"
rm -f "$work/report"
( cd "$work/typed-here" && env -u XDG_DATA_HOME HOME="$home" REPORT="$work/report" "$prefix/games/kestavim" \
    --scale 3 --record my.demo --play /abs/run.demo --record 'two words' >/dev/null 2>&1 )
here=$(cd "$work/typed-here" && pwd)
[ "$(sed -n 's/^args=//p' "$work/report")" = "--scale 3 --record $here/my.demo --play /abs/run.demo --record $here/two words" ] ||
  fail "demo paths: $(sed -n 's/^args=//p' "$work/report")"

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "launcher: all cases passed"
