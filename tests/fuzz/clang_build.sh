#!/bin/sh
# Configures and builds targets of the clang build with KV_FUZZ=ON
# (everything in it sanitized with ASan and UBSan), for the fuzz smoke and
# the sanitizer soak. Usage: clang_build.sh SOURCE_DIR BUILD_DIR TARGET...
src=$1
build=$2
shift 2
# Configured every time, so that directories added since the last run join.
if [ -f "$build/CMakeCache.txt" ]; then
    cmake -S "$src" -B "$build" >"$build.configure.log" 2>&1
else
    cmake -S "$src" -B "$build" -DKV_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >"$build.configure.log" 2>&1
fi || { cat "$build.configure.log" >&2; echo "clang build: configure failed" >&2; exit 1; }
cmake --build "$build" -j4 --target "$@" >"$build.build.log" 2>&1 ||
    { tail -n 40 "$build.build.log" >&2; echo "clang build: build of $* failed" >&2; exit 1; }
