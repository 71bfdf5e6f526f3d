#!/usr/bin/env bash
# What a cold build costs: builds a clean copy of this tree (the files git tracks, as they are in the
# working tree) in a temporary folder with the compiler cache off, runs the whole test suite there,
# and prints the CPU seconds (user + system, all processes) of configure, build and tests against
# the goal of 3,600 CPU-seconds (30 minutes on 2 cores). TARVIK_JOBS sets the parallelism (default:
# all cores); KEEP=1 keeps the folder.
set -euo pipefail
cd "$(dirname "$0")/.."
GOAL=3600
source scripts/jobs.sh
WORK=$(mktemp -d "${TMPDIR:-/tmp}/tarvik-cost.XXXXXX")
if [ "${KEEP:-0}" != 1 ]; then trap 'rm -rf "$WORK"' EXIT; fi
mkdir -p "$WORK/src"
git ls-files -z --cached --others --exclude-standard | while IFS= read -r -d '' f; do
  [ -e "$f" ] && printf '%s\0' "$f"
done | xargs -0 cp --parents -t "$WORK/src"

export CCACHE_DISABLE=1 QT_QPA_PLATFORM=offscreen
TIMEFORMAT='%U %S'
# step <name> <command...>: runs the command (its output into the folder's <name>.log) and
# records its CPU seconds.
declare -A CPU
step() {
  local name=$1; shift
  local t
  if ! { t=$( { time "$@" >"$WORK/$name.log" 2>&1 ; } 2>&1 ); }; then
    echo "$name failed; see $WORK/$name.log" >&2
    tail -20 "$WORK/$name.log" >&2
    trap - EXIT
    exit 1
  fi
  CPU[$name]=$(awk '{printf "%.0f", $1 + $2}' <<<"$t")
  printf '%-10s %6s CPU-seconds\n' "$name" "${CPU[$name]}"
}
step configure cmake -S "$WORK/src" -B "$WORK/build" -G Ninja -DTARVIK_CCACHE=OFF
step build cmake --build "$WORK/build" -j"$TARVIK_JOBS"
step tests ctest --test-dir "$WORK/build" --timeout 300 -j"$TARVIK_JOBS"
total=$(( CPU[configure] + CPU[build] + CPU[tests] ))
ratio=$(awk -v t="$total" -v g="$GOAL" 'BEGIN{printf "%.2f", t / g}')
echo "cold build + tests: $total CPU-seconds (goal $GOAL, ratio $ratio)"
