#!/usr/bin/env bash
# The script windows' benchmark: builds, then converts a terminal script of 250 and of 1,001
# registers in the conversion window and types keys into the result, and shows a script
# description of one word of 31,250 and of 125,000 characters; prints the window's processor time
# per conversion, per key and per description. Extra arguments go to the benchmark (e.g. --keys 50).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/jobs.sh
BUILD=${TARVIK_BUILD:-build}
if [ ! -f "$BUILD/build.ninja" ] && [ ! -f "$BUILD/Makefile" ]; then
  cmake -S . -B "$BUILD" -G Ninja > /dev/null
fi
cmake --build "$BUILD" --target tarvik-scripts-bench -j"$TARVIK_JOBS" > /dev/null
"$BUILD/bin/tarvik-scripts-bench" "$@"
