# Sourced by the scripts: TARVIK_JOBS, the one setting of how many jobs a script runs at once (builds,
# test runs, fuzzers), a whole number of at least 1; every core of the machine when it is not set.
if [ -z "${TARVIK_JOBS:-}" ]; then
  TARVIK_JOBS=$(nproc)
elif ! [[ "$TARVIK_JOBS" =~ ^[1-9][0-9]*$ ]]; then
  echo "TARVIK_JOBS must be a whole number of at least 1, not '$TARVIK_JOBS'." >&2
  exit 2
fi
export TARVIK_JOBS
