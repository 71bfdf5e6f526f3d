#!/usr/bin/env bash
# Configures and builds Tarvik into ./build (or $TARVIK_BUILD), TARVIK_JOBS jobs at once (default: every
# core). The build is optimised without debug information; TARVIK_BUILD_TYPE=RelWithDebInfo adds it (for a debugger).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/jobs.sh
BUILD=${TARVIK_BUILD:-build}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE="${TARVIK_BUILD_TYPE:-Release}"
cmake --build "$BUILD" -j"$TARVIK_JOBS"
