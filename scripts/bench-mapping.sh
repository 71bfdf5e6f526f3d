#!/usr/bin/env bash
# The mapping benchmark: builds, then maps a station of 255 terminals (tables built in code) 100
# times through CreateTerminals2 and prints the median time of one mapping and its ratio to the
# 20 ms goal. An argument names another catalogue file.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/jobs.sh
BUILD=${TARVIK_BUILD:-build}
if [ ! -f "$BUILD/build.ninja" ] && [ ! -f "$BUILD/Makefile" ]; then
  cmake -S . -B "$BUILD" -G Ninja > /dev/null
fi
cmake --build "$BUILD" --target tarvik-mapping-bench -j"$TARVIK_JOBS" > /dev/null
"$BUILD/bin/tarvik-mapping-bench" "$@"
