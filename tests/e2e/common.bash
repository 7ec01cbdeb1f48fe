# Shared steps of the end-to-end scripts: a private Xvfb server, the windowed demo
# started in a scratch folder that holds the data files, real key events through
# XTEST (xdotool), and screenshots classified by the probe. Every wait is bounded.
# Usage from a script: source common.bash RUN_DIR

run_dir=$(cd "$1" && pwd)
probe="$run_dir/../zorpprobe"
scratch=$(mktemp -d)
xvfb_pid=""
demo_pid=""
window=""

cleanup() {
  set +e
  if [ -n "$demo_pid" ]; then kill -CONT "$demo_pid"; kill -9 "$demo_pid"; fi 2>/dev/null
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid"; wait "$xvfb_pid"; fi 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; [ -f "$scratch/stderr" ] && sed 's/^/  demo stderr: /' "$scratch/stderr" >&2; exit 1; }

start_xvfb() {
  exec 3>"$scratch/display"
  Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do [ -s "$scratch/display" ] && break; sleep 0.1; done
  [ -s "$scratch/display" ] || fail "Xvfb did not start"
  export DISPLAY=":$(cat "$scratch/display")"
}

# start_demo [program]: starts the demo in the scratch folder and waits for its window.
start_demo() {
  local program=${1:-zorpdemo-window}
  mkdir -p "$scratch/cwd"
  ln -sfn "$run_dir/gfx" "$scratch/cwd/gfx"
  ln -sfn "$run_dir/snd" "$scratch/cwd/snd"
  (cd "$scratch/cwd" && exec env SDL_AUDIODRIVER=dummy "$run_dir/$program" >"$scratch/stdout" 2>"$scratch/stderr") &
  demo_pid=$!
  window=$(timeout 20 xdotool search --sync --onlyvisible --name '^ZORPDEMO$' | head -n 1) || fail "no window named ZORPDEMO"
  xdotool windowfocus --sync "$window" 2>/dev/null || true
}

freeze() { kill -STOP "$demo_pid"; }
thaw() { kill -CONT "$demo_pid"; }

# Runs the frozen demo for a moment (a few frames) and freezes it again.
step_frames() { thaw; sleep "${1:-0.05}"; freeze; }

# part: the part on screen, as the probe names it ("balls", "wave", "scope", "black"),
# followed by the number of columns that hold one colour from top to bottom.
part() {
  xdotool sync >/dev/null 2>&1 || true
  import -window "$window" -depth 8 ppm:- 2>/dev/null | "$probe"
}

# wait_exit STATUS: waits up to 30 s for the demo to end and checks its exit status.
wait_exit() {
  local expected=$1 status
  for _ in $(seq 300); do kill -0 "$demo_pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$demo_pid" 2>/dev/null && fail "the demo did not end"
  wait "$demo_pid" && status=0 || status=$?
  demo_pid=""
  [ "$status" -eq "$expected" ] || fail "exit status $status, expected $expected"
  [ -s "$scratch/stdout" ] && fail "the demo wrote to standard output"
  return 0
}
