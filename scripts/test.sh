#!/usr/bin/env bash
# Builds Tarvik and runs every test, headless, TARVIK_JOBS at once (default: every core). Extra arguments go to ctest (e.g. -L viewkit).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/jobs.sh
BUILD=${TARVIK_BUILD:-build}
bash scripts/build.sh
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$BUILD" --output-on-failure --timeout 300 -j"$TARVIK_JOBS" "$@"
