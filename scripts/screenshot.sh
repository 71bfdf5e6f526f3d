#!/usr/bin/env bash
# Makes the README's picture of the main window: builds when needed, starts the simulated demo
# station, runs the program with a registry and program folder of its own, logs in through the
# online menu, opens a terminal view and saves the window as a PNG.
#   bash scripts/screenshot.sh [OUTPUT.png]       # default docs/tarvik-main-window.png
#   TARVIK_SCREENSHOT_X=1 bash scripts/screenshot.sh   # a real window under xvfb-run instead of
#                                                        # the offscreen platform
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/sim-helpers.sh
BUILD=${TARVIK_BUILD:-build}
OUT=$(realpath -m "${1:-docs/tarvik-main-window.png}")
[ "${TARVIK_NO_BUILD:-0}" = 1 ] || quiet_build
BIN="$BUILD/bin"
RUNDIR=$(mktemp -d)
cleanup() {
  stop_sim
  rm -rf "$RUNDIR"
}
trap cleanup EXIT

start_sim "$BIN" "$BUILD/share/tarvik/stations/demo.xml" "$RUNDIR" --no-tcp

# A program folder, data folder and registry of its own: a fresh description cache, English, no
# splash wait, a window of 1280 x 800 pixels (lengths in twips), COM1 on the simulated station.
cp -r "$BUILD/share/tarvik" "$RUNDIR/program"
mkdir -p "$RUNDIR/registry" "$RUNDIR/data"
cat > "$RUNDIR/registry/HKCU.reg.ini" <<'INI'
[SOFTWARE\Halvren\Tarvik_V4\Common]
Splash=sz:0
Language=sz:1
Device=sz:0
Port=sz:1
MainLeft=sz:0
MainTop=sz:0
MainWidth=sz:19200
MainHeight=sz:12000
DeleteDevices=sz:0
INI

export TARVIK_REGISTRY_ROOT="$RUNDIR/registry" TARVIK_DATA_DIR="$RUNDIR/data"
export TARVIK_RESOURCE_DIR="$RUNDIR/program" TARVIK_SERIAL_DEVICE_1="$SIM_LINK"
export TARVIK_DEMO_SCREENSHOT="$OUT"
mkdir -p "$(dirname "$OUT")"
if [ "${TARVIK_SCREENSHOT_X:-0}" = 1 ]; then
  xvfb-run -a -s "-screen 0 1400x900x24" "$BIN/Tarvik"
else
  QT_QPA_PLATFORM=offscreen "$BIN/Tarvik"
fi
echo "Picture: $OUT"
