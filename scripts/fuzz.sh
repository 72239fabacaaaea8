#!/usr/bin/env bash
# Links the libFuzzer targets of fuzz/ from the sanitised test build (clang, ASan + UBSan, every object
# instrumented for the fuzzer; `make configure-test` sets it up) and runs each for a fixed time, all at
# once, from its seed corpus. Fails on any finding: the input that triggered it is kept under
# <build>/findings/ and its log is printed. Add the input to fuzz/corpus/<target>/ with its fix.
#
# Usage: scripts/fuzz.sh [seconds per target, default 60] [target...]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
build=${FUZZ_BUILD_DIR:-build/test}
jobs=${FUZZ_JOBS:-$(nproc)}

if [ "$build" = build/test ]; then
  make -s configure-test
fi
targets=("$@")
# As many compiles and links at once as fuzz targets will run at once: CI runs this beside other work.
if [ ${#targets[@]} -eq 0 ]; then
  cmake --build "$build" --target pelto_fuzz -- -j "$jobs"
  for exe in "$build"/fuzz/fuzz_*; do targets+=("$(basename "$exe" | sed 's/^fuzz_//')"); done
else
  cmake --build "$build" --target "${targets[@]/#/fuzz_}" -- -j "$jobs"
fi

mkdir -p "$build/findings" "$build/logs"
run_one() {
  local name=$1 seconds=$2 build=$3
  local work="$build/work/$name"
  mkdir -p "$work"
  # New inputs go to the work folder; the seed corpus in the tree is only read. The SVG targets also read
  # the crash files of the installed SVG test suite (never copied into the tree).
  local extra=()
  local svg_crashes=/usr/libexec/installed-tests/RSVG/fixtures/crash
  if [[ $name == svg_* ]] && [ -d "$svg_crashes" ]; then extra+=("$svg_crashes"); fi
  # A target with a memory bound of its own runs under it, with a small allocator quarantine so that the
  # limit measures the code under test rather than ASan's hold on freed blocks.
  local rss=2048 asan=detect_leaks=1:allocator_may_return_null=1
  case $name in
    wasm_module) rss=256 asan+=:quarantine_size_mb=16 ;;
  esac
  if ASAN_OPTIONS=$asan UBSAN_OPTIONS=print_stacktrace=1 \
    "$build/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=$rss -max_len=4096 \
    -print_final_stats=1 -artifact_prefix="$build/findings/$name-" "$work" "fuzz/corpus/$name" "${extra[@]}" \
    > "$build/logs/$name.log" 2>&1; then
    echo "fuzz $name: $(grep -o 'stat::number_of_executed_units: [0-9]*' "$build/logs/$name.log" | grep -o '[0-9]*$') runs, nothing found"
  else
    echo "fuzz $name: FOUND a fault; log $build/logs/$name.log" >&2
    tail -n 40 "$build/logs/$name.log" >&2
    return 1
  fi
}
export -f run_one
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ {} "$seconds" "$build"
