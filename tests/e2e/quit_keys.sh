#!/usr/bin/env bash
# Escape, q, Q and F2 (which arrives as Escape's code) each end the windowed demo with
# exit status 1 after its fade to black; a window-close request does not end it.
set -euo pipefail
source "$(dirname "$0")/common.bash" "$1"
start_xvfb

for key in q Q Escape F2; do
  start_demo
  sleep 0.3
  if [ "$key" = Q ]; then xdotool keydown shift key q keyup shift; else xdotool key "$key"; fi
  wait_exit 1
  echo "ok: $key quits with status 1"
done

# Q arrives as 'q' (no shift is applied); a real capital Q code can only come from a
# key whose unshifted symbol is Q, which no keyboard has. Space then q: still quits.
start_demo
xdotool key space
sleep 0.2
xdotool key q
wait_exit 1
echo "ok: space then q quits with status 1"
