#!/bin/sh
# check_layers.sh SRC_DIR
# The include graph of the game's code points down its layers:
#   platform (src/platform, src/tunelib) < data and the mode contract (src/data, src/mode)
#   < stage (src/stage, src/stage/actors) < screens < game < the entry point (src/main.cpp).
# Every quoted include of a file under SRC_DIR is an edge from its layer to the
# included file's layer; an edge to the same or a lower layer is fine, one that
# points up is reported with its file and line. The stage's logic also draws
# nothing, so it includes neither the drawing primitives nor the textures; the
# entry reaches the screens only through the game's frame.
# Then the graph between directories must have no cycle. Exit 1 on any fault.
# One awk reads every source once; a second looks for the cycle.
set -eu
src=${1:?usage: check_layers.sh SRC_DIR}
cd "$src"

# The layers: a top directory below src/ and its rank (main.cpp, the entry point, is above them all).
layers='platform 0
tunelib 0
data 1
mode 1
stage 2
screens 3
game 4'

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Every file below src/, for telling our headers from system or generated ones.
find -L . -type f | sed 's|^\./||' > "$work/files"
find . \( -name '*.cpp' -o -name '*.h' \) | sed 's|^\./||' | sort > "$work/sources"

# shellcheck disable=SC2046
awk -v files="$work/files" -v edges="$work/edges" -v layers="$layers" '
  function rank(p,   top) {  # layer rank of a path below src/, or "" outside the layers
    if (p == "main.cpp") return 5
    if (p !~ /\//) return ""
    top = substr(p, 1, index(p, "/") - 1)
    return top in layer ? layer[top] : ""
  }
  function dir_of(p) { return p ~ /\// ? substr(p, 1, match(p, /\/[^\/]*$/) - 1) : "." }
  function normal(p,   parts, k, i, out, n, stack) {  # "a/./b/../c" as the file system reads it
    k = split(p, parts, "/")
    n = 0
    for (i = 1; i <= k; i++) {
      if (parts[i] == "" || parts[i] == ".") continue
      if (parts[i] == ".." && n > 0 && stack[n] != "..") { n--; continue }
      stack[++n] = parts[i]
    }
    out = ""
    for (i = 1; i <= n; i++) out = out (i > 1 ? "/" : "") stack[i]
    return out
  }
  BEGIN {
    while ((getline line < files) > 0) exists[line] = 1
    k = split(layers, rows, "\n")
    for (i = 1; i <= k; i++) { split(rows[i], row, " "); layer[row[1]] = row[2] }
  }
  FNR == 1 { f = FILENAME; from = rank(f); dir = dir_of(f) }
  from != "" && /^[[:space:]]*#[[:space:]]*include[[:space:]]*"/ {
    inc = $0
    sub(/^[^"]*"/, "", inc)
    sub(/".*/, "", inc)
    # Relative to the including file directory first, then to src/.
    if (dir != "." && exists[normal(dir "/" inc)]) target = dir "/" inc
    else if (exists[normal(inc)]) target = inc
    else next  # a system or generated header
    to = rank(target)
    if (to == "") next
    if (to > from) print "src/" f ":" FNR ": includes " inc ", a layer above its own"
    # The entry chooses the input and the pacing; the frame belongs to the game.
    if (f == "main.cpp" && target ~ /^screens\//)
      print "src/" f ":" FNR ": the entry includes " inc ": it calls the frame of the game, not a screen"
    if (f ~ /^stage\// && (target == "platform/draw.h" || target == "platform/texture.h" ||
                           target == "platform/window_canvas.h" || target == "platform/gl_offscreen.h"))
      print "src/" f ":" FNR ": stage logic includes " inc ", a drawing header"
    to_dir = dir_of(target)
    if (dir != to_dir) print dir " " to_dir > edges
  }
' $(cat "$work/sources") > "$work/faults"
touch "$work/edges"

faults=0
if [ -s "$work/faults" ]; then
  cat "$work/faults"
  faults=1
fi

# Directories as one node per layer-sharing group would hide a cycle inside the
# stage (src/stage <-> src/stage/actors is one layer), so cycles are looked for
# between the layers: an edge between two directories of different layers.
cycle=$(sort -u "$work/edges" | awk -v layers="$layers" '
  BEGIN {
    k = split(layers, rows, "\n")
    for (i = 1; i <= k; i++) { split(rows[i], row, " "); layer[row[1]] = row[2] }
  }
  function rank(d,   top) {  # of a directory below src/
    top = d ~ /\// ? substr(d, 1, index(d, "/") - 1) : d
    return top in layer ? layer[top] : ""
  }
  rank($1) != rank($2) { n[$1] = 1; n[$2] = 1; adj[$1] = adj[$1] " " $2 }
  function visit(v,   i, k, parts) {
    state[v] = 1
    k = split(adj[v], parts, " ")
    for (i = 1; i <= k; i++) {
      if (state[parts[i]] == 1) { print v " -> " parts[i]; found = 1; return }
      if (state[parts[i]] == 0) visit(parts[i])
      if (found) return
    }
    state[v] = 2
  }
  END { for (v in n) if (!found && state[v] == 0) visit(v) }')
if [ -n "$cycle" ]; then
  echo "include cycle between directories: $cycle"
  faults=1
fi
[ "$faults" -eq 0 ] && echo "layers: the include graph points down"
exit "$faults"
