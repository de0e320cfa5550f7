#!/bin/sh
# check_layers.sh SRC_DIR
# The include graph of the game's code points down its layers:
#   platform (src/platform, src/tunelib) < data and the mode contract (src/data, src/mode)
#   < stage (src/stage, src/stage/actors) < screens < game < the entry point (src/main.cpp).
# Every quoted include of a file under SRC_DIR is an edge from its layer to the
# included file's layer; an edge to the same or a lower layer is fine, one that
# points up is reported with its file and line. The stage's logic also draws
# nothing, so it includes neither the drawing primitives nor the textures.
# Then the graph between directories must have no cycle. Exit 1 on any fault.
set -eu
src=${1:?usage: check_layers.sh SRC_DIR}
cd "$src"

rank() { # layer rank of a path below src/, or nothing for a file outside the layers
  case $1 in
    platform/*|tunelib/*) echo 0 ;;
    data/*|mode/*) echo 1 ;;
    stage/*) echo 2 ;;
    screens/*) echo 3 ;;
    game/*) echo 4 ;;
    main.cpp) echo 5 ;;
  esac
}
dir_of() { # the directory node of a path below src/
  case $1 in
    */*) echo "${1%/*}" ;;
    *) echo . ;;
  esac
}

faults=0
edges=$(mktemp)
trap 'rm -f "$edges"' EXIT
for f in $(find . -name '*.cpp' -o -name '*.h' | sed 's|^\./||' | sort); do
  from=$(rank "$f")
  [ -n "$from" ] || continue
  grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$f" | while IFS= read -r hit; do
    line=${hit%%:*}
    inc=$(printf '%s\n' "$hit" | sed 's/^[^"]*"\([^"]*\)".*/\1/')
    # Relative to the including file's directory first, then to src/.
    if [ -f "$(dirname "$f")/$inc" ] && [ "$(dirname "$f")" != . ]; then
      target=$(dirname "$f")/$inc
    elif [ -f "$inc" ]; then
      target=$inc
    else
      continue  # a system or generated header
    fi
    to=$(rank "$target")
    [ -n "$to" ] || continue
    if [ "$to" -gt "$from" ]; then
      echo "src/$f:$line: includes $inc, a layer above its own"
    fi
    case $f in
      stage/*)
        case $target in
          platform/draw.h|platform/texture.h|platform/window_canvas.h|platform/gl_offscreen.h)
            echo "src/$f:$line: stage logic includes $inc, a drawing header" ;;
        esac ;;
    esac
    from_dir=$(dir_of "$f"); to_dir=$(dir_of "$target")
    [ "$from_dir" = "$to_dir" ] || echo "$from_dir $to_dir" >> "$edges"
  done
done > "$edges.faults"
if [ -s "$edges.faults" ]; then
  cat "$edges.faults"
  faults=1
fi
rm -f "$edges.faults"

# Directories as one node per layer-sharing group would hide a cycle inside the
# stage (src/stage <-> src/stage/actors is one layer), so cycles are looked for
# between the layers: an edge between two directories of different layers.
cycle=$(sort -u "$edges" | while read -r a b; do
  ra=$(rank "$a/x"); rb=$(rank "$b/x")
  [ "$ra" = "$rb" ] || echo "$a $b"
done | awk '
  { n[$1] = 1; n[$2] = 1; adj[$1] = adj[$1] " " $2 }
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
