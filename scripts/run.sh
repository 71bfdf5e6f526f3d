#!/usr/bin/env bash
# Sets up (Debian packages), builds and starts Tarvik. When no device is named, the simulated
# station is started first and the program's serial channel is pointed at it.
#   TARVIK_DEVICE=/dev/ttyUSB0 bash scripts/run.sh     # a real station on a serial line
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${TARVIK_BUILD:-build}
bash scripts/install-deps.sh
bash scripts/build.sh
BIN="$BUILD/bin"
SIM_PID=""
cleanup() { [ -n "$SIM_PID" ] && kill "$SIM_PID" 2>/dev/null || true; }
trap cleanup EXIT
if [ -z "${TARVIK_DEVICE:-}" ] && [ -x "$BIN/tarvik-sim" ]; then
  RUNDIR=$(mktemp -d)
  "$BIN/tarvik-sim" --station "$BUILD/share/tarvik/stations/demo.xml" --link "$RUNDIR/station" \
      --tcp-port 0 > "$RUNDIR/sim.out" 2>&1 &
  SIM_PID=$!
  for _ in $(seq 50); do [ -e "$RUNDIR/station" ] && grep -q '^tcp:' "$RUNDIR/sim.out" && break; sleep 0.1; done
  export TARVIK_DEVICE="$RUNDIR/station"
  # The device-access channel reaches the simulated station through the port it chose.
  TCP_PORT=$(sed -n 's/^tcp: .*:\([0-9]*\).*/\1/p' "$RUNDIR/sim.out" | head -n 1)
  [ -n "$TCP_PORT" ] && export TARVIK_NELM_TCP_PORT="$TCP_PORT"
  echo "Simulated station on $TARVIK_DEVICE (serial) and 127.0.0.1:${TCP_PORT:-?} (device access)"
fi
# The serial channel's COM port 1 reaches the chosen device.
export TARVIK_SERIAL_DEVICE_1="${TARVIK_DEVICE:-/dev/ttyS0}"
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: starting under a virtual X server (xvfb-run)."
  exec_cmd=(xvfb-run -a "$BIN/Tarvik")
else
  exec_cmd=("$BIN/Tarvik")
fi
"${exec_cmd[@]}"
