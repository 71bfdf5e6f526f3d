#!/usr/bin/env bash
# Runs the whole test suite (built first) as somebody whose own settings differ from every default:
# a home folder whose registry holds another language, COM port and a tiny time-out, whose data
# folder is read-only and holds a station of its own, and whose environment names these folders.
# Every test must pass, and the home folder must be unchanged byte for byte afterwards: the tests
# neither depend on nor change what the person running them has set. Extra arguments go to ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/jobs.sh
BUILD=${TARVIK_BUILD:-build}
bash scripts/build.sh

FOREIGN=$(mktemp -d "${TMPDIR:-/tmp}/tarvik-foreign-home.XXXXXX")
trap 'chmod -R u+w "$FOREIGN"; rm -rf "$FOREIGN"' EXIT
registry=$FOREIGN/.config/Tarvik/registry
data=$FOREIGN/.local/share/Tarvik
mkdir -p "$registry" "$data/Report" "$data/Cache/Devices"
cat > "$registry/HKCU.reg.ini" <<'INI'
; Tarvik registry, hive HKEY_CURRENT_USER

[SOFTWARE\Halvren\Tarvik_V4\Common]
Language=sz:0\s
Device=sz:0
Port=sz:7
Baud=sz:9600
Timeout=sz:5
Splash=sz:9
AccessLevel=sz:2
NelmPexilNetId=sz:10.1.1.1.1.1
NelmPexilPort=sz:851
INI
cat > "$registry/HKLM.reg.ini" <<'INI'
; Tarvik registry, hive HKEY_LOCAL_MACHINE

[SOFTWARE\Halvren\Tarvik_V4\Common]
Language=dword:65537
INI
printf '<Station><Comment>somebody else'"'"'s station</Comment><Devices/></Station>\n' > "$data/test2b.xml"
printf 'somebody else'"'"'s report\r\n' > "$data/Report/TrvkFP.txt"
chmod -R a-w "$data"

snapshot() {
  (cd "$FOREIGN" && find . -printf '%p %m %s %T@\n' | sort && find . -type f -exec sha256sum {} + | sort)
}
before=$(snapshot)

status=0
env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_CACHE_HOME \
  HOME="$FOREIGN" TARVIK_REGISTRY_ROOT="$registry" TARVIK_DATA_DIR="$data" \
  TARVIK_SERIAL_DEVICE_7=/dev/null TARVIK_NELM_TCP_PORT=1 QT_QPA_PLATFORM=offscreen \
  ctest --test-dir "$BUILD" --output-on-failure --timeout 300 -j"$TARVIK_JOBS" --repeat until-pass:2 "$@" || status=$?

after=$(snapshot)
if [ "$before" != "$after" ]; then
  echo "The tests changed the home folder of the person running them:" >&2
  diff <(echo "$before") <(echo "$after") >&2 || true
  exit 1
fi
if [ "$status" -ne 0 ]; then
  echo "Tests failed under a foreign home folder." >&2
  exit "$status"
fi
echo "All tests passed under a foreign home folder, which they left unchanged."
