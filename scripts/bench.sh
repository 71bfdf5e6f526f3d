#!/usr/bin/env bash
# The scan benchmark: builds, then scans the 64-terminal station of the simulated station through
# the serial transport at 38400 baud and prints round trips, wall time and its ratio to the
# link-time floor. Extra arguments go to the benchmark (e.g. --baud 19200, --station FILE).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/sim-helpers.sh
BUILD=${TARVIK_BUILD:-build}
quiet_build
"$BUILD/bin/tarvik-scan-bench" "$@"
