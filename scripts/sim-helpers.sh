# Shell functions shared by the scripts that build and run the program against the simulated station.
# Source it: . scripts/sim-helpers.sh

# start_sim BIN_DIR STATION_FILE RUN_DIR [tarvik-sim options...]
# Starts tarvik-sim in the background and waits until it is ready. Sets SIM_PID, SIM_LINK (a link
# to its pseudo-terminal), SIM_TCP_PORT (empty with --no-tcp) and SIM_FIRMWARE_PORT (the UDP port
# of its firmware peer; empty when its coupler has no flash). Its output goes to RUN_DIR/sim.out.
# Its console commands come from SIM_STDIN when that is set (a named pipe), else from nowhere.
start_sim() {
  local bin=$1 station=$2 rundir=$3
  shift 3
  SIM_LINK="$rundir/station"
  "$bin/tarvik-sim" --station "$station" --link "$SIM_LINK" "$@" > "$rundir/sim.out" 2>&1 < "${SIM_STDIN:-/dev/null}" &
  SIM_PID=$!
  for _ in $(seq 100); do
    grep -q '^ready' "$rundir/sim.out" && break
    kill -0 "$SIM_PID" 2>/dev/null || break
    sleep 0.05
  done
  if ! grep -q '^ready' "$rundir/sim.out"; then
    echo "tarvik-sim did not start:" >&2
    cat "$rundir/sim.out" >&2
    return 1
  fi
  SIM_TCP_PORT=$(sed -n 's/^tcp: .*:\([0-9]*\)$/\1/p' "$rundir/sim.out" | head -n 1)
  SIM_FIRMWARE_PORT=$(sed -n 's/^firmware-udp: 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$rundir/sim.out" | head -n 1)
}

# stop_sim: ends the simulated station started by start_sim, if it still runs.
stop_sim() {
  if [ -n "${SIM_PID:-}" ]; then
    kill "$SIM_PID" 2>/dev/null || true
    wait "$SIM_PID" 2>/dev/null || true
    SIM_PID=""
  fi
}

# registry_file: the registry file of the current user's hive that the program will read.
registry_file() {
  local root=${TARVIK_REGISTRY_ROOT:-${XDG_CONFIG_HOME:-$HOME/.config}/Tarvik/registry}
  echo "$root/HKCU.reg.ini"
}

# serial_com_port: the COM port number of the serial channel's settings (the program's default 2).
serial_com_port() {
  local file port=""
  file=$(registry_file)
  if [ -f "$file" ]; then
    port=$(awk -F'=' '
      /^\[/ { common = ($0 == "[SOFTWARE\\Halvren\\Tarvik_V4\\Common]") }
      common && $1 == "Port" { sub(/^sz:/, "", $2); gsub(/\\s/, "", $2); print $2; exit }' "$file")
  fi
  case "$port" in ''|*[!0-9]*) port=2 ;; esac
  echo "$port"
}

# quiet_build: builds (scripts/build.sh), showing its output only when it fails.
quiet_build() {
  local log
  log=$(mktemp)
  if ! bash scripts/build.sh > "$log" 2>&1; then
    cat "$log" >&2
    rm -f "$log"
    return 1
  fi
  rm -f "$log"
}
