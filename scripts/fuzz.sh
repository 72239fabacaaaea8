#!/usr/bin/env bash
# Links the libFuzzer targets of fuzz/ from the sanitised test build (clang, ASan + UBSan, every object
# instrumented for the fuzzer; `make configure-test` sets it up) and runs each for a fixed time, FUZZ_JOBS at
# once, from its seed corpus. The targets are linked a batch at a time while the earlier ones run. Fails on
# any finding: the input that triggered it is kept under <build>/findings/ and its log is printed. Add the
# input to fuzz/corpus/<target>/ with its fix. FUZZ_DISCARD=1 deletes each target once it ran clean, and
# links no further ahead than two batches: a hundred targets at once would take gigabytes.
#
# Usage: scripts/fuzz.sh [seconds per target, default 60] [target...]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
build=${FUZZ_BUILD_DIR:-build/test}
jobs=${FUZZ_JOBS:-$(nproc)}
discard=${FUZZ_DISCARD:-}

if [ "$build" = build/test ]; then
  make -s configure-test
fi
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for src in fuzz/*.cpp; do targets+=("$(basename "$src" .cpp)"); done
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
  # limit measures the code under test rather than ASan's hold on freed blocks. The PNG decoder takes no
  # block past its limits (32 MiB of pixels, 128 MiB for a colour profile): a larger one is a finding,
  # reported with its input rather than as the process's memory.
  local rss=2048 asan=detect_leaks=1:allocator_may_return_null=1 malloc=()
  case $name in
    wasm_module) rss=256 asan+=:quarantine_size_mb=16 ;;
    image_png) malloc=(-malloc_limit_mb=256) ;;
  esac
  if ASAN_OPTIONS=$asan UBSAN_OPTIONS=print_stacktrace=1 \
    "$build/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=$rss "${malloc[@]}" -max_len=4096 \
    -print_final_stats=1 -artifact_prefix="$build/findings/$name-" "$work" "fuzz/corpus/$name" "${extra[@]}" \
    > "$build/logs/$name.log" 2>&1; then
    echo "fuzz $name: $(grep -o 'stat::number_of_executed_units: [0-9]*' "$build/logs/$name.log" | grep -o '[0-9]*$') runs, nothing found"
    if [ -n "$FUZZ_DISCARD" ]; then rm -f "$build/fuzz/fuzz_$name"; fi
    rm -f "$build/fuzz-pending/$name"
  else
    rm -f "$build/fuzz-pending/$name"
    echo "fuzz $name: FOUND a fault; log $build/logs/$name.log" >&2
    tail -n 40 "$build/logs/$name.log" >&2
    echo "$name" >> "$build/fuzz-failed"
    return 1
  fi
}
export -f run_one
export FUZZ_DISCARD=$discard

# Names each target on standard output once it is linked. One build at a time in the build folder; as many
# links at once as targets run at once (CI runs this beside other work).
pending="$build/fuzz-pending"
rm -rf "$pending"
mkdir -p "$pending"
link_batches() {
  local i t
  for ((i = 0; i < ${#targets[@]}; i += jobs)); do
    local batch=("${targets[@]:i:jobs}")
    if [ -n "$discard" ]; then
      while [ "$(find "$pending" -type f | wc -l)" -ge $((2 * jobs)) ]; do sleep 1; done
    fi
    if ! cmake --build "$build" --target "${batch[@]/#/fuzz_}" -- -j "$jobs" > "$build/logs/fuzz-link.log" 2>&1; then
      echo "fuzz: linking ${batch[*]} failed:" >&2
      cat "$build/logs/fuzz-link.log" >&2
      return 1
    fi
    for t in "${batch[@]}"; do
      touch "$pending/$t"
      echo "$t"
    done
  done
}
# A finding is printed when it happens, among the other targets' lines; it is named again at the end, with
# the seed that reproduces it, so that the last lines of a long run say what failed.
rm -f "$build/fuzz-failed"
status=0
link_batches | xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ {} "$seconds" "$build" || status=$?
if [ -s "$build/fuzz-failed" ]; then
  while read -r name; do
    log="$build/logs/$name.log"
    echo "fuzz $name FAILED ($(grep -m1 -o 'Seed: [0-9]*' "$log" || echo 'no seed')); the input is under $build/findings/:" >&2
    grep -m1 -E '^==[0-9]+==ERROR|^SUMMARY|libFuzzer: (out-of-memory|timeout|deadly signal)' "$log" >&2 || tail -n 5 "$log" >&2
    # A clean clone keeps no build folder: a small input is printed whole, to be replayed from the log.
    for input in "$build/findings/$name"-*; do
      [ -f "$input" ] || continue
      if [ "$(stat -c %s "$input")" -le 2048 ]; then
        echo "  $(basename "$input") as Base64: $(base64 -w0 "$input")" >&2
      else
        echo "  $(basename "$input"): $(stat -c %s "$input") bytes" >&2
      fi
    done
  done < "$build/fuzz-failed"
fi
exit $status
