#!/usr/bin/env bash
# Builds the fuzz targets with clang (build-fuzz), replays the corpus of every target
# (fuzz/corpus/<target>/) and then fuzzes each target for a while, two at a time.
# Usage: tools/fuzz.sh [SECONDS [TARGET...]]   SECONDS per target, 20 by default;
#        targets by name without the fuzz_ prefix (img_load, sam_wav, ...), all by default.
# New inputs go to build-fuzz/work/<target>/ (seeded from the corpus), faults to
# build-fuzz/findings/<target>/, logs to build-fuzz/logs/. Exit status 1 on any fault.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
shift || true
build=build-fuzz

CC=clang CXX=clang++ cmake -S . -B "$build" -DZORP_FUZZ=ON -DZORP_TESTS=OFF -DZORP_WERROR=ON >/dev/null
cmake --build "$build" --target zorp_fuzzers -j2 >/dev/null

if [ $# -gt 0 ]; then
  targets=("$@")
else
  targets=()
  for source in fuzz/fuzz_*.cpp; do
    name=$(basename "$source" .cpp)
    targets+=("${name#fuzz_}")
  done
fi
mkdir -p "$build/logs"
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=0:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# Replays every corpus input once: a fault fixed before must stay fixed.
for target in "${targets[@]}"; do
  corpus=fuzz/corpus/$target
  [ -d "$corpus" ] || { echo "no corpus for $target" >&2; exit 1; }
  mkdir -p "$build/findings/$target"
  if ! "$build/fuzz/fuzz_$target" -runs=0 -rss_limit_mb=2048 -timeout=5 \
       -artifact_prefix="$build/findings/$target/" "$corpus" \
       >"$build/logs/$target.replay.log" 2>&1; then
    echo "FAIL replay $target (see $build/logs/$target.replay.log)" >&2
    tail -n 40 "$build/logs/$target.replay.log" >&2
    exit 1
  fi
  echo "ok replay $target: $(find "$corpus" -type f | wc -l) inputs"
done

[ "$seconds" -gt 0 ] || exit 0

# Fuzzes one target; prints one summary line.
fuzz_one() {
  local target=$1 work=$build/work/$1 findings=$build/findings/$1 log=$build/logs/$1.log status
  mkdir -p "$work" "$findings"
  "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=5 \
    -print_final_stats=1 -artifact_prefix="$findings/" "$work" "fuzz/corpus/$target" \
    >"$log" 2>&1 && status=0 || status=$?
  local runs
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  if [ "$status" -eq 0 ]; then
    echo "ok fuzz $target: ${runs:-?} runs in ${seconds}s"
  else
    echo "FAIL fuzz $target: status $status after ${runs:-?} runs; input in $findings/, log $log"
    grep -m 3 -E 'ERROR|SUMMARY|expectation failed|runtime error' "$log" | sed 's/^/    /'
  fi
  return "$status"
}

# Two at a time: the machine has two cores and others work on it too.
failed=0
pids=()
for target in "${targets[@]}"; do
  fuzz_one "$target" &
  pids+=($!)
  if [ ${#pids[@]} -eq 2 ]; then
    wait "${pids[0]}" || failed=1
    pids=("${pids[1]}")
  fi
done
for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
exit $failed
