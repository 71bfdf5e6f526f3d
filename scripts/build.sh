#!/usr/bin/env bash
# Configures and builds Tarvik into ./build (or $TARVIK_BUILD), with all cores. The build is
# optimised without debug information; TARVIK_BUILD_TYPE=RelWithDebInfo adds it (for a debugger).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${TARVIK_BUILD:-build}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE="${TARVIK_BUILD_TYPE:-Release}"
cmake --build "$BUILD" -j"$(nproc)"
