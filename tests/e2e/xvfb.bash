# A private X server for every script that needs one: Xvfb with one 640x480 screen of
# 24-bit depth (or the size in xvfb_screen, e.g. 800x600x24), on a display number it picks itself, reachable only through local sockets.
# DISPLAY is exported only once a client has really connected; a start that does not get
# there in time is stopped and tried again.
#
# -noreset: by default the server resets itself whenever its last client leaves, and a
# client that connects during that reset is dropped ("Can't open display"). Scripts that
# run one client after another (the demo, xdotool, import) would hit that now and then.
# -r: no key repeat, so that a key held down (xdotool keydown) is one press however long
# the loaded machine takes until it comes up again.
#
# Usage: source xvfb.bash; xvfb_start DIR || ...; ...; xvfb_stop
# DIR keeps the server's log (xvfb.log) and the display number it reports.

xvfb_pid=""

# xvfb_start DIR: up to three starts, each given 10 s to report its display number and
# 10 s more to accept a client. Returns 1, with the last server log on standard error,
# when none got there.
xvfb_start() {
  local dir=$1 attempt
  for attempt in 1 2 3; do
    : >"$dir/xvfb-display"
    Xvfb -displayfd 3 -screen 0 "${xvfb_screen:-640x480x24}" -nolisten tcp -noreset -r \
      3>"$dir/xvfb-display" >"$dir/xvfb.log" 2>&1 &
    xvfb_pid=$!
    xvfb_wait_ready "$dir/xvfb-display" && return 0
    echo "Xvfb start $attempt of 3 did not accept a client" >&2
    xvfb_stop
  done
  sed 's/^/  Xvfb: /' "$dir/xvfb.log" >&2
  return 1
}

# xvfb_wait_ready FILE: waits for the server to write its display number (a whole line)
# to FILE, exports DISPLAY, then waits until a client can connect.
xvfb_wait_ready() {
  local file=$1 tries
  for tries in $(seq 100); do
    [ "$(wc -l <"$file")" -ge 1 ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || return 1
    sleep 0.1
  done
  [ "$(wc -l <"$file")" -ge 1 ] || return 1
  export DISPLAY=":$(head -n 1 "$file")"
  for tries in $(seq 100); do
    xdpyinfo >/dev/null 2>&1 && return 0
    kill -0 "$xvfb_pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# xvfb_stop: ends the server and waits for it (5 s, then it is killed).
xvfb_stop() {
  [ -n "$xvfb_pid" ] || return 0
  kill "$xvfb_pid" 2>/dev/null || true
  for _ in $(seq 50); do kill -0 "$xvfb_pid" 2>/dev/null || break; sleep 0.1; done
  kill -9 "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=""
}
