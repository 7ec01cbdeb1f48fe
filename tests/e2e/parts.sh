#!/usr/bin/env bash
# Space moves to the next part, through all three and back to the balls; 3 hides and
# shows the balls; q during each part ends the demo with status 1.
set -euo pipefail
source "$(dirname "$0")/common.bash" "$1"
start_xvfb

next_of() { case $1 in balls) echo wave ;; wave) echo scope ;; scope) echo balls ;; *) echo none ;; esac; }

# goto_part NAME: presses space until the demo shows that part.
goto_part() {
  local current
  for _ in 1 2 3 4; do
    read -r current _ < <(part)
    [ "$current" = "$1" ] && return 0
    press space
  done
  fail "could not reach the $1 part"
}

start_frozen

# Space: each press brings the next part, through all three and back to the balls.
for round in 1 2 3 4; do
  read -r before _ < <(part)
  press space
  read -r after _ < <(part)
  [ "$after" = "$(next_of "$before")" ] || fail "space moved from $before to $after"
  echo "ok: space moves $before -> $after"
done

# 3 hides the balls (every column one colour) and 3 shows them again. The switch
# lives across parts, so it is checked whenever the ball part is next on screen.
press 3
goto_part balls
read -r current uniform < <(part)
[ "$uniform" -eq 320 ] || fail "3 did not hide the balls ($uniform columns of one colour)"
echo "ok: 3 hides the balls"
press 3
goto_part balls
read -r current uniform < <(part)
[ "$uniform" -lt 320 ] || fail "3 did not show the balls again"
echo "ok: 3 shows the balls"
xdotool keydown q
run_free
wait_exit 1
xdotool keyup q

# q ends the demo during each part.
for target in balls wave scope; do
  start_frozen
  goto_part "$target"
  xdotool keydown q
  run_free
  wait_exit 1
  xdotool keyup q
  echo "ok: q during $target ends with status 1"
done
