#!/bin/sh
# Usage: same_bytes.sh SOURCE_DIR SECOND_BUILD_DIR FIRST_DATA_DIR
# Builds the data target in SECOND_BUILD_DIR (a fresh tree each run) and compares it with FIRST_DATA_DIR.
src=$1
second=$2
first=$3
rm -rf "$second"
cmake -S "$src" -B "$second" -DCMAKE_BUILD_TYPE=Release >"$second.log" 2>&1 || { cat "$second.log"; exit 1; }
cmake --build "$second" -j "$(nproc)" --target data >>"$second.log" 2>&1 || { tail -40 "$second.log"; exit 1; }
count=$(find "$first" -type f | wc -l)
[ "$count" -gt 0 ] || { echo "no data files in $first"; exit 1; }
if diff -r "$first" "$second/data"; then
    echo "data: $count files, the same bytes in both builds"
    rm -rf "$second" "$second.log"
    exit 0
fi
echo "data differs between two builds of the same sources"
exit 1
