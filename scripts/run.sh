#!/usr/bin/env bash
# Sets up (Debian packages), builds and starts Tarvik. When no device is named, the simulated
# demo station is started first and the program's serial channel is pointed at it, so that
# Online > Login shows the station in the tree at once. Without a display it runs the scripted demo
# session offscreen and prints where its picture is.
#   TARVIK_DEVICE=/dev/ttyUSB0 bash scripts/run.sh     # a real station on a serial line
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/sim-helpers.sh
BUILD=${TARVIK_BUILD:-build}
bash scripts/install-deps.sh
bash scripts/build.sh
BIN="$BUILD/bin"
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  # No display to show a window on: run the scripted demo session (login, a view) offscreen and
  # save its picture instead of waiting on a window nobody sees.
  echo "No display: running the scripted demo session instead of the window."
  TARVIK_NO_BUILD=1 exec bash scripts/screenshot.sh "${TARVIK_DEMO_PICTURE:-$BUILD/tarvik-demo.png}"
fi
RUNDIR=""
cleanup() {
  stop_sim
  [ -n "$RUNDIR" ] && rm -rf "$RUNDIR"
  return 0
}
trap cleanup EXIT
if [ -z "${TARVIK_DEVICE:-}" ] && [ -x "$BIN/tarvik-sim" ]; then
  RUNDIR=$(mktemp -d)
  # TARVIK_STATION names another shipped station file (e.g. drives.xml).
  STATION_FILE="$BUILD/share/tarvik/stations/$(basename "${TARVIK_STATION:-demo.xml}")"
  [ -f "$STATION_FILE" ] || { echo "No station file $STATION_FILE" >&2; exit 1; }
  # Its console: a named pipe that stays open while the program runs, so that a command written to
  # it (echo restart > .../console) reaches the simulated station.
  SIM_CONSOLE="$RUNDIR/console"
  mkfifo "$SIM_CONSOLE"
  exec 3<>"$SIM_CONSOLE"
  # A free firmware port of its own, so that a download reaches this station and no other one that
  # holds the family's port.
  SIM_STDIN="$SIM_CONSOLE" start_sim "$BIN" "$STATION_FILE" "$RUNDIR" --tcp-port 0 --firmware-port 0
  export TARVIK_DEVICE="$SIM_LINK"
  # The device-access channel reaches the simulated station through the port it chose.
  [ -n "$SIM_TCP_PORT" ] && export TARVIK_NELM_TCP_PORT="$SIM_TCP_PORT"
  [ -n "$SIM_FIRMWARE_PORT" ] && export TARVIK_FIRMWARE_UDP_PORT="$SIM_FIRMWARE_PORT"
  echo "Simulated station on $TARVIK_DEVICE (serial) and 127.0.0.1:${SIM_TCP_PORT:-?} (device access, net id 127.0.0.1.1.1; firmware UDP port ${SIM_FIRMWARE_PORT:-none})"
  echo "Its console: echo restart > $SIM_CONSOLE   (switches the coupler off and on; answers in $RUNDIR/sim.out)"
fi
# The serial channel's COM port (the one its settings name, and COM1) reaches the chosen device.
COM_PORT=$(serial_com_port)
export TARVIK_SERIAL_DEVICE_1="${TARVIK_DEVICE:-/dev/ttyS0}"
export "TARVIK_SERIAL_DEVICE_${COM_PORT}=${TARVIK_DEVICE:-/dev/ttyS$((COM_PORT - 1))}"
echo "COM$COM_PORT of the serial channel: ${TARVIK_DEVICE:-/dev/ttyS$((COM_PORT - 1))}"
"$BIN/Tarvik" 3>&-
