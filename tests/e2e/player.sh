#!/usr/bin/env bash
# zorpplay under a private Xvfb. In a window: twice the screen's size, every pixel an
# exact 2 x 2 block of a frame of the ball part; Space moves on to the wave part; q
# plays the fade and ends with status 0. With --fullscreen on an 800x600 screen: the
# largest whole scale (2) centred, black all round.
set -euo pipefail
source "$(dirname "$0")/common.bash" "$1"
xvfb_screen=800x600x24
start_xvfb

# shot FILE [WINDOW]: a screenshot of the show's window (or of another, e.g. root).
shot() {
  xdotool sync >/dev/null 2>&1 || true
  import -window "${2:-$window}" -depth 8 "ppm:$1" 2>/dev/null
}

# blocks FILE WIDTH HEIGHT: the picture is exactly its WIDTH x HEIGHT reduction grown back.
blocks() {
  convert "$1" -sample "${2}x${3}!" "$scratch/small.ppm"
  convert "$scratch/small.ppm" -sample "$(identify -format '%wx%h' "$1")!" "$scratch/back.ppm"
  [ "$(compare -metric AE "$1" "$scratch/back.ppm" null: 2>&1)" = 0 ]
}

# wait_size WIDTHxHEIGHT: the show's window first appears at the demo's own size and is
# then set to its mode; it must reach this size within 10 s.
wait_size() {
  local geometry
  for _ in $(seq 100); do
    geometry=$(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: //p')
    [ "$geometry" = "$1" ] && return 0
    sleep 0.1
  done
  fail "the window is $geometry, not $1"
}

# shown_part FILE: the part a scaled screenshot shows, as the probe names it.
shown_part() { convert "$1" -sample 320x240! ppm:- | "$probe" | cut -d' ' -f1; }

# The show runs through the frame gate: 360 frames (1.5 s at 240 frames a second) bring
# in enough colours for the probe to tell the parts apart, well inside the ball part's
# 750 frames.
program_args=(--scale 2 --fps 240)
start_gated zorpplay
wait_size 640x480
run_frames 360
shot "$scratch/window.ppm"
blocks "$scratch/window.ppm" 320 240 || fail "the window's pixels are not 2 x 2 blocks"
[ "$(shown_part "$scratch/window.ppm")" = balls ] || fail "the show does not start with the ball part"
echo "ok: a 640x480 window of exact 2 x 2 blocks of the ball part"

press space
shot "$scratch/window.ppm"
[ "$(shown_part "$scratch/window.ppm")" = wave ] || fail "Space did not move on to the wave part"
echo "ok: Space moves on to the wave part"

# Held until the show has ended: a press and release within one frame would be lost.
xdotool keydown q
run_free
wait_exit 0
xdotool keyup q
echo "ok: q ends the show with status 0"

program_args=(--fullscreen --fps 240)
start_gated zorpplay
wait_size 800x600
run_frames 360
shot "$scratch/screen.ppm" root
[ "$(identify -format '%wx%h' "$scratch/screen.ppm")" = 800x600 ] || fail "the screenshot is not the whole screen"
convert "$scratch/screen.ppm" -crop 640x480+80+60 +repage "$scratch/show.ppm"
blocks "$scratch/show.ppm" 320 240 || fail "the centred show is not 2 x 2 blocks"
[ "$(shown_part "$scratch/show.ppm")" = balls ] || fail "the centred show is not the ball part"
for border in 80x600+0+0 80x600+720+0 640x60+80+0 640x60+80+540; do
  brightest=$(convert "$scratch/screen.ppm" -crop "$border" +repage -format '%[fx:maxima]' info:)
  [ "$brightest" = 0 ] || fail "the border $border is not black"
done
echo "ok: --fullscreen centres scale 2 on black"
xdotool keydown Escape
run_free
wait_exit 0
xdotool keyup Escape
echo "ok: Escape ends the fullscreen show with status 0"
