#!/bin/bash
# The installed launcher starts the real game in a real X server (Xvfb) for a player with an empty
# home directory: the start-up question is answered No with the N key, the game runs in
# ~/.local/share/kestavim, writes its save there when the title comes up, and quits on Escape.
#
#   test_launcher_xvfb.sh STAGE_DIR     (a staged install with prefix /usr, from stage_install.sh)
set -u
stage=$1
launcher=$stage/usr/games/kestavim
work=$(mktemp -d)
xvfb_pid=""
game_pid=""
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}
[ -x "$launcher" ] || fail "no staged launcher at $launcher"

# wait_for SECONDS COMMAND...: polls the command every 0.1 s until it succeeds.
wait_for() {
  local tries=$(($1 * 10))
  shift
  while [ "$tries" -gt 0 ]; do
    "$@" && return 0
    sleep 0.1
    tries=$((tries - 1))
  done
  return 1
}

# A free display number, chosen by the server itself. -noreset: when the question window closes
# the server may have no client left for a moment, and a server reset then would take the game's
# new window with it.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
wait_for 10 test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=:$(cat "$work/display")

home=$work/home
elsewhere=$work/elsewhere
mkdir -p "$home" "$elsewhere"
player_dir=$home/.local/share/kestavim
(cd "$elsewhere" && exec env -u XDG_DATA_HOME HOME="$home" SDL_AUDIODRIVER=dummy "$launcher") \
  >"$work/game.log" 2>&1 &
game_pid=$!

# window_size ID: WxH of a window.
window_size() {
  xdotool getwindowgeometry "$1" 2>/dev/null | sed -n 's/^ *Geometry: //p'
}
# question_window: finds the 320 x 120 question window of the game's process (SDL may replace a
# new window by another, so it is looked up afresh each time).
question_window() {
  for w in $(xdotool search --onlyvisible --pid "$game_pid" 2>/dev/null); do
    [ "$(window_size "$w")" = 320x120 ] && { window=$w; return 0; }
  done
  return 1
}
# The game's window: named KESTAVIM like the question's, but not of its size.
game_window() {
  for w in $(xdotool search --onlyvisible --name '^KESTAVIM$' 2>/dev/null); do
    [ "$(window_size "$w")" != 320x120 ] && { window=$w; return 0; }
  done
  return 1
}
game_ended() {
  ! kill -0 "$game_pid" 2>/dev/null
}

# The question: answer No. Key events go to the focused window and on a loaded machine the first
# focus request can come too early, so the answer is repeated until the game window appears.
wait_for 30 question_window || fail "no question window appeared; game output: $(cat "$work/game.log")"
tries=0
until game_window; do
  tries=$((tries + 1))
  [ "$tries" -le 10 ] || fail "no KESTAVIM window after answering N"
  game_ended && fail "the game ended after the question; output: $(cat "$work/game.log")"
  if question_window; then
    xdotool windowfocus --sync "$window" 2>/dev/null || xdotool mousemove --window "$window" 20 20 2>/dev/null
    xdotool key n
  fi
  wait_for 4 game_window && break
done

# The game window replaces it; the opening runs for 1.8 s and the title writes the save.
wait_for 60 test -f "$player_dir/save" || fail "no save in $player_dir; game output: $(cat "$work/game.log")"
[ "$(readlink "/proc/$game_pid/cwd")" = "$player_dir" ] ||
  fail "the game runs in $(readlink "/proc/$game_pid/cwd"), not in $player_dir"
[ "$(readlink "$player_dir/data")" = "$stage/usr/share/games/kestavim/data" ] ||
  fail "data links to '$(readlink "$player_dir/data")'"
wait_for 5 test "$(stat -c %s "$player_dir/save")" -eq 108 ||
  fail "the save has $(stat -c %s "$player_dir/save") bytes, expected 108"
[ -z "$(ls -A "$elsewhere")" ] || fail "files written in the starting directory: $(ls -A "$elsewhere")"

# The game window: 640 x 480. (Xvfb cannot change modes, so this does not tell a full-screen
# answer apart; that the save appeared at all shows the question was answered.)
game_window || fail "the game window is not shown"
size=$(window_size "$window")
[ "$size" = 640x480 ] || fail "the game window is $size, expected 640x480"

# Escape quits (repeated, like the answer, in case a focus request comes early); the game's
# normal quit ends with status 1.
tries=0
until game_ended; do
  tries=$((tries + 1))
  [ "$tries" -le 5 ] || fail "the game did not quit on Escape"
  xdotool windowfocus --sync "$window" 2>/dev/null || xdotool mousemove --window "$window" 20 20 2>/dev/null
  xdotool key Escape
  wait_for 2 game_ended && break
done
wait "$game_pid"
status=$?
game_pid=""
[ "$status" -eq 1 ] || fail "the game ended with status $status, expected 1"
echo "launcher under Xvfb: save written to $player_dir/save (108 bytes), game quit with status 1"
