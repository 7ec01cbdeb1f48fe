#!/usr/bin/env bash
# zorpplay's own keys under a private 1024x768 Xvfb, with the window at the screen's
# corner (there is no window manager to place a full screen). F12 writes the shown
# frame as exact blocks; F11 and Alt+Return switch to the whole screen at the largest
# whole scale (3) and back; a larger window gives the largest scale that fits; a quit
# key while paused plays the fade. Pause holds the frame (two screenshots, one name),
# Return resumes it, and closing the window ends the show with status 0.
set -euo pipefail
source "$(dirname "$0")/common.bash" "$1"
xvfb_screen=1024x768x24
start_xvfb

# shows WIDTH HEIGHT SCALE: the screen's top-left WIDTH x HEIGHT holds the show as exact
# SCALE x SCALE blocks, centred, black all round.
shows() {
  local width=$1 height=$2 scale=$3 left top show_width show_height border brightest
  show_width=$((320 * scale)) show_height=$((240 * scale))
  left=$(((width - show_width) / 2)) top=$(((height - show_height) / 2))
  xdotool sync >/dev/null 2>&1 || true
  import -window root -depth 8 "ppm:$scratch/root.ppm" 2>/dev/null
  convert "$scratch/root.ppm" -crop "${show_width}x${show_height}+$left+$top" +repage "$scratch/show.ppm"
  blocks "$scratch/show.ppm" 320 240 || return 1
  for border in "${left}x$height+0+0" "$((width - left - show_width))x$height+$((left + show_width))+0" \
                "${width}x$top+0+0" "${width}x$((height - top - show_height))+0+$((top + show_height))"; do
    case $border in 0x*|*x0+*) continue ;; esac
    brightest=$(convert "$scratch/root.ppm" -crop "$border" +repage -format '%[fx:maxima]' info:)
    [ "$brightest" = 0 ] || return 1
  done
}

# blocks FILE WIDTH HEIGHT: the picture is exactly its WIDTH x HEIGHT reduction grown back.
blocks() {
  convert "$1" -sample "${2}x${3}!" "$scratch/small.ppm"
  convert "$scratch/small.ppm" -sample "$(identify -format '%wx%h' "$1")!" "$scratch/back.ppm"
  [ "$(compare -metric AE "$1" "$scratch/back.ppm" null: 2>&1)" = 0 ]
}

# until_shown WIDTH HEIGHT SCALE WHAT: lets the show present one frame at a time (at most
# 30) until the screen shows it so.
until_shown() {
  for _ in $(seq 30); do
    run_frames 1
    shows "$1" "$2" "$3" && return 0
  done
  fail "$4: the screen does not show ${1}x$2 with the show centred at scale $3"
}

# tap KEY...: presses and releases the keys; a second client's round trip makes sure the
# server has passed them on before the frozen show is let on.
tap() {
  xdotool key "$@"
  xdotool getmouselocation >/dev/null
}

# frame NAME: the frame number in a picture's name.
frame() { local number=${1#zorpplay-}; echo $((10#${number%%[-.]*})); }

# pictures: the screenshots written so far, oldest first.
pictures() { (cd "$scratch/cwd" && ls -tr zorpplay-*.png 2>/dev/null) || true; }

# await_picture COUNT: waits up to 10 s for the COUNTth screenshot and prints its name.
await_picture() {
  for _ in $(seq 100); do
    [ "$(pictures | wc -l)" -ge "$1" ] && { pictures | sed -n "${1}p"; return 0; }
    sleep 0.1
  done
  fail "no picture number $1 in the working folder"
}

program_args=(--scale 2 --fps 240)
start_gated zorpplay SDL_VIDEO_WINDOW_POS=0,0
run_frames 360
shows 640 480 2 || fail "the window is not the show at scale 2"

# F12: the frame on the screen, at the show's scale, under the name of its frame number.
tap F12
run_frames 2
picture=$(await_picture 1)
[[ $picture =~ ^zorpplay-[0-9]{6}\.png$ ]] || fail "the picture is named $picture"
grep -qx "zorpplay: wrote $picture (640x480)" "$scratch/stderr" || fail "no line names $picture"
import -window "$window" -depth 8 "ppm:$scratch/window.ppm" 2>/dev/null
[ "$(compare -metric AE "$scratch/cwd/$picture" "$scratch/window.ppm" null: 2>&1)" = 0 ] ||
  fail "$picture is not the frame on the screen"
blocks "$scratch/cwd/$picture" 320 240 || fail "$picture is not 2 x 2 blocks"
echo "ok: F12 writes the shown frame as $picture, 2 x 2 blocks"

tap F11
until_shown 1024 768 3 "F11"
echo "ok: F11 shows scale 3 centred on the whole screen"
tap alt+Return
until_shown 640 480 2 "Alt+Return"
echo "ok: Alt+Return goes back to the window at scale 2"

xdotool windowsize "$window" 1000 740
until_shown 1000 740 3 "a 1000x740 window"
xdotool windowsize "$window" 700 500
until_shown 700 500 2 "a 700x500 window"
echo "ok: a resized window shows the largest whole scale, centred"

# Paused, the show presents nothing until q, which resumes it: the 64 frames of the
# fade follow, then status 0.
tap Pause
run_frames 2
xdotool keydown q
xdotool getmouselocation >/dev/null
run_frames 64
run_free
wait_exit 0
xdotool keyup q
echo "ok: q while paused plays the fade and ends the show with status 0"

# Running freely: two pictures while paused are of one frame and take two names; after
# Return the show goes on.
rm -f "$scratch"/cwd/zorpplay-*.png
program_args=(--scale 1)
start_demo zorpplay SDL_VIDEO_WINDOW_POS=0,0
xdotool key Pause F12
first=$(await_picture 1)
xdotool key F12
second=$(await_picture 2)
[ "$second" = "${first%.png}-2.png" ] || fail "paused, $first was followed by $second"
cmp -s "$scratch/cwd/$first" "$scratch/cwd/$second" || fail "paused, $first and $second differ"
xdotool key Return F12
third=$(await_picture 3)
[ "$(frame "$third")" -gt "$(frame "$first")" ] || fail "after Return, $first was followed by $third"
echo "ok: Pause holds frame $(frame "$first") ($first, $second); Return resumes ($third)"
"$run_dir/../zorpclose" "$window" || fail "cannot send the close request"
wait_exit 0
echo "ok: closing the window ends the show with status 0"
