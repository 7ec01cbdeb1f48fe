#!/usr/bin/env bash
# Whole-program checks: the windowed demo runs one full cycle of its three parts (balls,
# wave, scope, and the balls again) under a private Xvfb with SDL's disk audio driver,
# so that the audio thread plays the mix, and is then ended with q (status 1).
# Usage: tools/check-demo.sh MODE [SECONDS]
#   asan      AddressSanitizer + UndefinedBehaviorSanitizer, LeakSanitizer at exit (build-fuzz-asan)
#   valgrind  Valgrind memcheck on a plain build (build-fuzz-plain): no invalid access,
#             no use of uninitialised values in our code, no leak that nothing points to
#   tsan      ThreadSanitizer (build-fuzz-tsan): no data race
# SECONDS bounds the wait for the full cycle (default 600; valgrind 3600). Exit status 0
# when the check is clean; the logs stay in build-fuzz-check/MODE/.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$(pwd)
mode=${1:?usage: tools/check-demo.sh asan|valgrind|tsan [SECONDS]}
case $mode in
  asan) build=build-fuzz-asan sanitize=address,undefined limit=600 ;;
  valgrind) build=build-fuzz-plain sanitize= limit=3600 ;;
  tsan) build=build-fuzz-tsan sanitize=thread limit=600 ;;
  *) echo "unknown mode $mode" >&2; exit 2 ;;
esac
limit=${2:-$limit}

cmake -S . -B "$build" -DZORP_WERROR=ON -DZORP_SANITIZE="$sanitize" >/dev/null
cmake --build "$build" --target zorpdemo-window zorpdata zorpprobe -j2 >/dev/null
run_dir=$source_dir/$build/run
logs=$source_dir/build-fuzz-check/$mode
rm -rf "$logs"
mkdir -p "$logs"
source tests/e2e/common.bash "$run_dir"
start_xvfb

wrapper=()
case $mode in
  asan)
    export ASAN_OPTIONS="detect_leaks=1:log_path=$logs/asan:abort_on_error=0"
    export UBSAN_OPTIONS="print_stacktrace=1:log_path=$logs/ubsan"
    [ -f tools/lsan.supp ] && export LSAN_OPTIONS="suppressions=$source_dir/tools/lsan.supp:print_suppressions=1"
    ;;
  valgrind)
    wrapper=(valgrind --tool=memcheck --log-file="$logs/valgrind.log" --leak-check=full
             --suppressions="$source_dir/tools/valgrind.supp"
             --show-leak-kinds=definite --errors-for-leak-kinds=definite --num-callers=30)
    ;;
  tsan)
    export TSAN_OPTIONS="log_path=$logs/tsan:halt_on_error=0:second_deadlock_stack=1"
    ;;
esac

started=$(date +%s)
window_wait=300
start_demo zorpdemo-window SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$logs/audio.raw" "${wrapper[@]}"

# The parts follow one another in a fixed order: balls, wave, scope. The cycle is
# complete when the balls come back after the scope has been seen (a scope missed
# between two screenshots only makes the wait one cycle longer).
seen=""
while :; do
  kill -0 "$demo_pid" 2>/dev/null || fail "($mode) the demo ended during the cycle (seen: $seen)"
  [ $(( $(date +%s) - started )) -lt "$limit" ] || fail "($mode) no full cycle within $limit s (seen: $seen)"
  current=$(part 2>/dev/null | cut -d' ' -f1) || current=""
  echo "$(( $(date +%s) - started )) $current" >>"$logs/parts"
  case "$seen:$current" in
    :balls) seen=balls ;;
    balls:wave) seen=balls,wave ;;
    balls,wave:scope) seen=balls,wave,scope ;;
    balls,wave,scope:balls) seen="$seen,balls"; break ;;
  esac
  sleep 0.2
done
cycle=$(( $(date +%s) - started ))
# Held for a while: a slow program (valgrind) polls seldom, and a key pressed and
# released between two polls is not seen.
xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool keydown q
sleep 2
xdotool keyup q
for _ in $(seq 1200); do kill -0 "$demo_pid" 2>/dev/null || break; sleep 0.5; done
kill -0 "$demo_pid" 2>/dev/null && fail "($mode) the demo did not end after q"
status=0
wait "$demo_pid" || status=$?
demo_pid=""
cp "$scratch/stdout" "$scratch/stderr" "$logs/"
total=$(( $(date +%s) - started ))
echo "$mode: full cycle ($seen) after ${cycle}s, exit after ${total}s, status $status"
echo "audio written: $(stat -c %s "$logs/audio.raw" 2>/dev/null || echo 0) bytes," \
     "$(tr -d '\000' <"$logs/audio.raw" 2>/dev/null | wc -c) of them non-zero"

problems=0
[ "$status" -eq 1 ] || { echo "exit status $status, expected 1"; problems=1; }
[ -s "$logs/stdout" ] && { echo "the demo wrote to standard output:"; head "$logs/stdout"; problems=1; }
case $mode in
  asan|tsan)
    for report in "$logs"/asan.* "$logs"/ubsan.* "$logs"/tsan.*; do
      [ -s "$report" ] || continue
      if grep -q -E 'ERROR|runtime error|WARNING' "$report"; then
        echo "report $report:"; head -n 60 "$report"; problems=1
      else
        echo "suppressed (tools/lsan.supp):"; grep -E '^ +[0-9]+ +[0-9]+ ' "$report"
      fi
    done
    if grep -q -E 'runtime error|Sanitizer' "$logs/stderr"; then
      echo "sanitizer output on standard error:"; head -n 60 "$logs/stderr"; problems=1
    fi
    ;;
  valgrind)
    grep -E 'ERROR SUMMARY|definitely lost|indirectly lost|possibly lost|still reachable' "$logs/valgrind.log" || true
    # Our own code only: the X11 and SDL libraries have known noise of their own.
    if grep -q -E '^==[0-9]+== (Invalid (read|write|free)|Mismatched free|Source and destination overlap)' \
         "$logs/valgrind.log"; then
      echo "invalid accesses:"; grep -A 12 -E 'Invalid (read|write|free)|Mismatched|overlap' "$logs/valgrind.log" | head -n 80
      problems=1
    fi
    if grep -q 'definitely lost: [1-9]' "$logs/valgrind.log"; then
      echo "definite leaks:"; grep -B 2 -A 20 'definitely lost in' "$logs/valgrind.log" | head -n 80
      problems=1
    fi
    ;;
esac
[ "$problems" -eq 0 ] || fail "($mode) see $logs"
echo "ok ($mode): no reports; logs in $logs"
