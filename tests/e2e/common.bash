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

freeze() { kill -STOP "$demo_pid"; }
thaw() { kill -CONT "$demo_pid"; }

# demo_cpu: the processor time of the demo's main thread so far, in nanoseconds, into cpu_ns.
demo_cpu() { read -r cpu_ns _ <"/proc/$demo_pid/task/$demo_pid/schedstat" || fail "the demo ended"; }

# run_frames MICROSECONDS: runs the frozen demo until its main thread has had that much
# processor time (a frame takes some 40), at most about 10 s, and freezes it again.
# A fixed sleep may give the demo no frame at all on a loaded machine, and more frames
# than a part has (the scope part's 251 take a few milliseconds) on an idle one. It
# polls every millisecond, waiting on a pipe that nobody writes.
run_frames() {
  local start polls=0
  demo_cpu
  start=$cpu_ns
  thaw
  while demo_cpu; [ $((cpu_ns - start)) -lt $(($1 * 1000)) ] && [ "$polls" -lt 10000 ]; do
    read -r -t 0.001 -u "$pause_fd" _ || true
    polls=$((polls + 1))
  done
  freeze
}
mkfifo "$scratch/pause"
exec {pause_fd}<>"$scratch/pause"

# press KEY: one press of KEY that the frozen demo surely sees. The demo keeps only the
# last key event of a frame, so a press and release that reach it within one frame are
# lost. Here the key goes down while the demo is frozen; a second client's round trip
# makes sure the server has passed the press on; the demo runs some fifty frames, enough
# for a new part to show what it is (the scope part needs a few to darken the screen);
# the key comes up while it is frozen again. The demo acts once on a press, however long
# the key is held.
press() {
  xdotool keydown "$1"
  xdotool getmouselocation >/dev/null
  run_frames 2500
  xdotool keyup "$1"
}

# start_frozen: starts the demo (as start_demo) and freezes it once it has drawn its
# first frames (its start-up takes a varying share of processor time) and run some
# thousand more, so that its colour bars have filled in from black.
start_frozen() {
  local shown
  start_demo "$@"
  freeze
  for _ in $(seq 50); do
    run_frames 20000
    read -r shown _ < <(part)
    [ "$shown" != black ] && break
  done
  run_frames 40000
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
