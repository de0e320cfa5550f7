#!/bin/sh
# Builds KESTAVIM with its data and plays it. The game runs in build/, which holds data/ and keeps the save file.
set -e
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc)" --target kestavim
cd build && exec ./kestavim
