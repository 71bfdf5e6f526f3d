#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) into
# build-fuzz and runs each for SECONDS (default 60), several at a time. Each target starts from its
# seed corpus in tests/fuzz/corpus/<name>; what it finds lands in build-fuzz/fuzz-work/<name>, findings in
# build-fuzz/crashes/<name>/: a crash (crash-*), an input that runs past -timeout (timeout-*: 30 s of the
# wall clock, TARVIK_FUZZ_TIMEOUT; the largest sound seeds take a few seconds instrumented, three times
# that on a busy machine, while a hang or a cost beyond linear runs far past it), one that
# takes more memory than -rss_limit_mb (oom-*), a leak (leak-*) or a slow input (slow-unit-*). Every
# such file is a finding: the script lists them and exits non-zero when there are any.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/jobs.sh
SECONDS_EACH=${1:-60}
BUILD=${TARVIK_FUZZ_BUILD:-build-fuzz}
if ! command -v clang++ >/dev/null 2>&1; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get install -y --no-install-recommends clang libclang-rt-dev
fi
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVIK_FUZZ=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$BUILD" -j"$TARVIK_JOBS" --target tvk_fuzz_all

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
rm -rf "$BUILD/crashes"
mkdir -p "$BUILD/crashes" "$BUILD/fuzz-work" "$BUILD/fuzz-logs"
# Each fuzzer runs several threads of its own at times: half the jobs run at once.
JOBS=$(( TARVIK_JOBS > 1 ? TARVIK_JOBS / 2 : 1 ))

run_one() {
  local exe=$1 name=${1##*/fuzz_}
  mkdir -p "$BUILD/fuzz-work/$name" "$BUILD/crashes/$name"
  "$exe" -max_total_time="$SECONDS_EACH" -timeout="${TARVIK_FUZZ_TIMEOUT:-30}" -rss_limit_mb=2048 -max_len=262144 \
    -artifact_prefix="$BUILD/crashes/$name/" \
    "$BUILD/fuzz-work/$name" "tests/fuzz/corpus/$name" >"$BUILD/fuzz-logs/$name.log" 2>&1 || true
  printf '%-28s %s\n' "$name" "$(grep -Eo 'Done [0-9]+ runs in [0-9]+ second.*' "$BUILD/fuzz-logs/$name.log" | tail -1)"
}
export -f run_one
export BUILD SECONDS_EACH
ls "$BUILD"/fuzz/fuzz_* | xargs -P "$JOBS" -I{} bash -c 'run_one {}'

crashes=$(find "$BUILD/crashes" -type f | sort)
if [ -n "$crashes" ]; then
  echo "Findings: crashes, time-outs, out-of-memory (logs in $BUILD/fuzz-logs):"
  echo "$crashes"
  exit 1
fi
echo "No findings."
