#!/usr/bin/env bash
# Escape, q, Q and F2 (which arrives as Escape's code) each end the windowed demo with
# exit status 1 after its fade to black, and so do SIGTERM and SIGINT, even delivered
# twice at once; a second signal during the fade ends it at once; a window-close request
# does not end it.
set -euo pipefail
source "$(dirname "$0")/common.bash" "$1"
start_xvfb

for key in q Q Escape F2; do
  start_demo
  # Held until the demo has ended: a press and release within one frame would be lost.
  if [ "$key" = Q ]; then keys=(shift q); else keys=("$key"); fi
  for held in "${keys[@]}"; do xdotool keydown "$held"; done
  wait_exit 1
  for held in "${keys[@]}"; do xdotool keyup "$held"; done
  echo "ok: $key quits with status 1"
done

# Q arrives as 'q' (no shift is applied); a real capital Q code can only come from a
# key whose unshifted symbol is Q, which no keyboard has. Space then q: still quits.
start_frozen
press space
xdotool keydown q
run_free
wait_exit 1
xdotool keyup q
echo "ok: space then q quits with status 1"

# SIGTERM and Ctrl-C (SIGINT) act as a quit key: the 64 frames of the fade (after the
# frame under way, if the signal comes before its frame tail), then exit status 1. The
# script's background jobs start with SIGINT ignored (and the demo leaves an ignored
# signal so), hence env --default-signal.
for signal in TERM INT; do
  start_frozen zorpdemo-window env --default-signal=INT
  kill -s "$signal" "$demo_pid"
  run_frames 64
  run_free
  wait_exit 1
  echo "ok: SIG$signal plays the fade and quits with status 1"
done

# One request delivered twice before the demo has seen it, as timeout(1) delivers it
# (to the program, then to its process group), is one request: the fade, then status 1.
start_frozen zorpdemo-window env --default-signal=INT
kill -s TERM "$demo_pid"
kill -s INT "$demo_pid"
run_frames 64
run_free
wait_exit 1
echo "ok: two signals at once play the fade and quit with status 1"

# A second signal during the fade ends the demo at once.
start_frozen
kill -s TERM "$demo_pid"
run_frames 10
kill -s TERM "$demo_pid"
wait_exit 143
echo "ok: a second SIGTERM ends the demo at once"

# A window-close request is dropped: 100 frames later (more than the fade's 64) the demo
# still runs; q then ends it.
start_frozen
"$run_dir/../zorpclose" "$window" || fail "cannot send the close request"
run_frames 100
xdotool keydown q
run_free
wait_exit 1
xdotool keyup q
echo "ok: a window-close request does not end the demo"
