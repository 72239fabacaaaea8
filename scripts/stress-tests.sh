#!/usr/bin/env bash
# Runs the test suite of an existing test build (make build-test) three times in a row while every core
# is kept busy, printing each run's time and result: a test that passes only on an idle machine fails
# here. stress-ng loads the cores where installed, else one busy shell loop a core does.
#   scripts/stress-tests.sh                       the whole suite
#   RUNS=1 CTEST_ARGS="-R '^brendosta\.'" scripts/stress-tests.sh   a part of it, once
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${RUNS:-3}
cores=$(nproc)
test_dir=${TEST_DIR:-build/test}
[ -f "$test_dir/CTestTestfile.cmake" ] || {
  echo "stress-tests: no test build in $test_dir (make build-test first)" >&2
  exit 2
}

load_pids=()
stop_load() {
  local pid
  for pid in "${load_pids[@]}"; do
    kill "$pid" 2> /dev/null || true
  done
  for pid in "${load_pids[@]}"; do
    wait "$pid" 2> /dev/null || true
  done
  load_pids=()
}
trap stop_load EXIT

if command -v stress-ng > /dev/null; then
  echo "stress-tests: stress-ng keeps $cores cores busy"
  stress-ng --cpu "$cores" --cpu-method all --quiet &
  load_pids+=($!)
else
  echo "stress-tests: stress-ng is not installed; $cores busy loops keep the cores busy"
  for ((i = 0; i < cores; ++i)); do
    (while :; do :; done) &
    load_pids+=($!)
  done
fi

failed=0
results=()
for ((run = 1; run <= runs; ++run)); do
  echo "== run $run of $runs"
  start=$(date +%s)
  result=passed
  make -s run-tests JOBS="$cores" TEST_DIR="$test_dir" CTEST_ARGS="${CTEST_ARGS:-}" || result=FAILED
  seconds=$(($(date +%s) - start))
  results+=("$(printf 'run %d: %s in %d:%02d' "$run" "$result" $((seconds / 60)) $((seconds % 60)))")
  [ $result = passed ] || failed=1
done
stop_load

echo "== stress-tests: $runs runs with $cores cores busy"
printf '  %s\n' "${results[@]}"
exit $failed
