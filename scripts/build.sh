#!/usr/bin/env bash
# Configures and builds Tarvik into ./build (or $TARVIK_BUILD), with all cores.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${TARVIK_BUILD:-build}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$BUILD" -j"$(nproc)"
