#!/usr/bin/env bash
# Builds Tarvik and runs every test, headless, TARVIK_JOBS at once (default: every core). Extra arguments go to ctest (e.g. -L viewkit).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/jobs.sh
BUILD=${TARVIK_BUILD:-build}
bash scripts/build.sh
export QT_QPA_PLATFORM=offscreen
# The checks of time hold the window to a bound that a machine running every test at once can still
# stretch (a test's own worker and the window's thread then wait for the same processor): a test that
# failed is run once more, on its own time. A test that fails twice fails the run.
ctest --test-dir "$BUILD" --output-on-failure --timeout 300 -j"$TARVIK_JOBS" --repeat until-pass:2 "$@"
