#!/usr/bin/env bash
# The firmware download benchmark: builds, then downloads a 512 KiB image into the simulated
# station through the serial path at 115200 baud and over UDP, and prints bytes, wall time, the
# link's floor and the ratio. Extra arguments go to the benchmark (e.g. --kib 64, --only udp).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/sim-helpers.sh
BUILD=${TARVIK_BUILD:-build}
quiet_build
"$BUILD/bin/tarvik-firmware-bench" "$@"
