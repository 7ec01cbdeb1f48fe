# Shared steps of the end-to-end scripts: a private Xvfb server (xvfb.bash), the windowed
# demo started in a scratch folder that holds the data files, real key events through
# XTEST (xdotool), and screenshots classified by the probe. Every wait is bounded.
# Usage from a script: source common.bash RUN_DIR

source "$(dirname "${BASH_SOURCE[0]}")/xvfb.bash"
run_dir=$(cd "$1" && pwd)
probe="$run_dir/../zorpprobe"
scratch=$(mktemp -d)
demo_pid=""
window=""

cleanup() {
  set +e
  if [ -n "$demo_pid" ]; then kill -CONT "$demo_pid"; kill -9 "$demo_pid"; fi 2>/dev/null
  xvfb_stop
  rm -rf "$scratch"
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; [ -f "$scratch/stderr" ] && sed 's/^/  demo stderr: /' "$scratch/stderr" >&2; exit 1; }

start_xvfb() { xvfb_start "$scratch" || fail "Xvfb did not start"; }

# start_demo [PROGRAM [WORD...]]: starts PROGRAM (a name in the run folder or a path;
# default zorpdemo-window) in the scratch folder through env(1), with the dummy audio
# driver and then the WORDs (more settings, a wrapper such as valgrind), followed by the
# arguments in the array program_args, and waits up to $window_wait seconds (default 20)
# for its window.
program_args=()
start_demo() {
  local program=${1:-zorpdemo-window}
  [ $# -gt 0 ] && shift
  case $program in */*) ;; *) program=$run_dir/$program ;; esac
  mkdir -p "$scratch/cwd"
  ln -sfn "$run_dir/gfx" "$scratch/cwd/gfx"
  ln -sfn "$run_dir/snd" "$scratch/cwd/snd"
  (cd "$scratch/cwd" && exec env SDL_AUDIODRIVER=dummy "$@" "$program" "${program_args[@]}" >"$scratch/stdout" 2>"$scratch/stderr") &
  demo_pid=$!
  window=$(timeout "${window_wait:-20}" xdotool search --sync --onlyvisible --name '^ZORPDEMO$' | head -n 1) ||
    fail "no window named ZORPDEMO"
  xdotool windowfocus --sync "$window" 2>/dev/null || true
}

# The frame gate (frame_gate.cpp), preloaded into a demo that start_frozen starts: the
# demo presents a frame only when the script grants one, so the scripts count frames
# and never guess them from time. grant_fd and done_fd are the script's ends of the
# current demo's two pipes.
gate_library="$run_dir/../libzorpframegate.so"
gates=0
grant_fd=""
done_fd=""

# start_gated [PROGRAM [WORD...]]: starts the demo (as start_demo) through the frame
# gate; it stands still at its first present until run_frames or run_free.
start_gated() {
  local program=${1:-zorpdemo-window} gate
  [ $# -gt 0 ] && shift
  gates=$((gates + 1))
  gate="$scratch/gate$gates"
  mkdir "$gate" && mkfifo "$gate/grant" "$gate/done" || fail "cannot make the frame gate's pipes"
  exec {grant_fd}<>"$gate/grant" {done_fd}<>"$gate/done"
  start_demo "$program" LD_PRELOAD="$gate_library" ZORP_FRAME_GATE="$gate" "$@"
}

# start_frozen [PROGRAM [WORD...]]: start_gated, then runs the demo until it has drawn
# its first frames and its colour bars have come in from black.
start_frozen() {
  local shown
  start_gated "$@"
  for _ in $(seq 100); do
    run_frames 10
    read -r shown _ < <(part)
    [ "$shown" != black ] && break
  done
  run_frames 200
}

# run_frames COUNT: lets the frozen demo present COUNT more frames and waits (at most
# 60 s) until it has; it then stands at its next present with the last one on screen.
run_frames() {
  local presented
  printf '%*s' "$1" '' >&"$grant_fd"
  read -r -N "$1" -t 60 -u "$done_fd" presented || fail "the demo did not present $1 frames within 60 s"
}

# run_free: the demo runs on without the gate (to its end, for instance).
run_free() { printf r >&"$grant_fd"; }

# press KEY: one press of KEY that the frozen demo surely sees. The demo keeps only the
# last key event of a frame, so a press and release within one frame would be lost.
# Here the key goes down while the demo stands still; a second client's round trip makes
# sure the server has passed the press on; the demo presents fifty frames, enough for a
# new part to show what it is (the scope part needs a few to darken the screen); the key
# comes up while it stands still again. The demo acts once on a press, however long the
# key is held.
press() {
  xdotool keydown "$1"
  xdotool getmouselocation >/dev/null
  run_frames 50
  xdotool keyup "$1"
}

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
