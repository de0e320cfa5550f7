#!/bin/sh
# selftest.sh CHECK_SCRIPT
# The layer check on small made-up trees: a clean one passes, and each kind of
# fault (an include pointing up, drawing in the stage's logic) fails it.
set -u
check=${1:?usage: selftest.sh CHECK_SCRIPT}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0

tree() { # a fresh clean tree in $work/src
  rm -rf "$work/src"
  mkdir -p "$work/src/platform" "$work/src/stage/actors" "$work/src/screens" "$work/src/game"
  echo '#pragma once' > "$work/src/platform/draw.h"
  echo '#include "platform/draw.h"' > "$work/src/screens/picture.cpp"
  echo '#include "stage/actors/pool.h"' > "$work/src/stage/flow.cpp"
  echo '#include "stage/flow.h"' > "$work/src/stage/actors/pool.h"
  echo '#pragma once' > "$work/src/stage/flow.h"
  printf '#include "screens/picture.h"\n#include "stage/flow.h"\n' > "$work/src/game/game.cpp"
  echo '#pragma once' > "$work/src/screens/picture.h"
}

expect() { # expected exit (0 or 1), what the tree shows
  sh "$check" "$work/src" > "$work/out" 2>&1
  got=$?
  if [ "$got" -ne "$1" ]; then
    echo "selftest: $2: exit $got, expected $1"; cat "$work/out"; status=1
  fi
}

tree; expect 0 "a clean tree"
tree; echo '#include "screens/picture.h"' >> "$work/src/stage/flow.cpp"; expect 1 "the stage including a screen"
tree; echo '#include "game/game.h"' >> "$work/src/platform/draw.h"; touch "$work/src/game/game.h"
expect 1 "the platform including the game"
tree; echo '#include "platform/draw.h"' >> "$work/src/stage/flow.cpp"; expect 1 "the stage's logic including drawing"
tree; echo '#include "screens/picture.h"' > "$work/src/main.cpp"; expect 1 "the entry including a screen"
exit $status
