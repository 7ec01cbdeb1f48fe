#!/usr/bin/env bash
# Without a display the demo stops at once: one line on standard error saying why,
# nothing on standard output, and an exit status that is neither 0 nor 1.
set -uo pipefail
run_dir=$(cd "$1" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
ln -s "$run_dir/gfx" "$scratch/gfx"
ln -s "$run_dir/snd" "$scratch/snd"

# Both with SDL left to choose its driver (it must not fall back to drawing text on
# standard output) and with the X11 driver named.
for case in "zorpdemo-window" "zorpdemo" "zorpdemo-window x11"; do
  read -r program driver <<<"$case"
  (cd "$scratch" && exec env -u DISPLAY ${driver:+SDL_VIDEODRIVER=$driver} SDL_AUDIODRIVER=dummy timeout 20 \
    "$run_dir/$program" >"$scratch/stdout" 2>"$scratch/stderr")
  status=$?
  if [ "$status" -eq 0 ] || [ "$status" -eq 1 ] || [ "$status" -eq 124 ]; then
    echo "FAIL: $program exit status $status without a display" >&2; exit 1
  fi
  [ -s "$scratch/stdout" ] && { echo "FAIL: $program wrote to standard output" >&2; exit 1; }
  lines=$(wc -l <"$scratch/stderr")
  [ "$lines" -eq 1 ] || { echo "FAIL: $program wrote $lines lines to standard error:" >&2; cat "$scratch/stderr" >&2; exit 1; }
  echo "ok: $program stops with status $status: $(cat "$scratch/stderr")"
done
