#!/usr/bin/env bash
# Escape, q, Q and F2 (which arrives as Escape's code) each end the windowed demo with
# exit status 1 after its fade to black; a window-close request does not end it.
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
