#!/usr/bin/env bash
# Builds Tarvik with AddressSanitizer and UndefinedBehaviorSanitizer into build-asan and runs the whole
# suite there (extra arguments go to ctest, e.g. -L foundation; TARVIK_JOBS sets the parallel jobs, as in every script).
# Any sanitizer report fails its test.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${TARVIK_ASAN_BUILD:-build-asan}
source scripts/jobs.sh
# -O1 with line tables only: the reports keep file and line, the build takes far less time. The
# sources are compiled in unity batches as in the normal build, which takes a third of the time;
# TARVIK_ASAN_UNITY=OFF compiles each source on its own instead, so that a call that only compiles
# because another file of the batch has a file-local function of that name fails.
UNITY=${TARVIK_ASAN_UNITY:-ON}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVIK_SANITIZE=ON -DTARVIK_UNITY="$UNITY" \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" >/dev/null
cmake --build "$BUILD" -j"$TARVIK_JOBS"
export QT_QPA_PLATFORM=offscreen
# Leak reports are off: Qt's plugins and font caches keep memory to the end of the process on purpose.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1:detect_stack_use_after_return=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
# The checks of time are measured in the processor time of the reading thread, which a machine loaded
# with every test at once still stretches, and a sanitizer three to ten times over: a test that failed
# is run once more. A sanitizer report stops its test on each run.
ctest --test-dir "$BUILD" --output-on-failure --timeout 600 -j"$TARVIK_JOBS" --repeat until-pass:2 "$@"
