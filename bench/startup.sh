#!/usr/bin/env bash
# Time from process start to the first playable frame of a restored game (median of 20 runs),
# headless and in a real window on Xvfb, and the peak resident memory of a full scripted game.
set -euo pipefail
bin=$1
assets=$2
work=$(mktemp -d)
trap 'rm -rf "$work"; [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null || true' EXIT

# A saved game to restore: deal once and quit.
"$bin" --headless --assets "$assets" --data-dir "$work/data" --frames 400 >/dev/null 2>&1

first_frame() {
  "$@" 2>&1 | sed -n 's/.*first playable frame after \([0-9.]*\) ms.*/\1/p' | head -n 1
}
median() { sort -n | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }

for i in $(seq 20); do first_frame "$bin" --headless --assets "$assets" --data-dir "$work/data" --frames 120; done |
  median | xargs printf 'first playable frame, headless: %s ms (median of 20)\n'

if command -v Xvfb >/dev/null; then
  Xvfb :97 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  sleep 1
  for i in $(seq 20); do
    first_frame env DISPLAY=:97 SDL_VIDEODRIVER=x11 "$bin" --assets "$assets" --data-dir "$work/data" --frames 60
  done | median | xargs printf 'first playable frame, Xvfb window: %s ms (median of 20)\n'
fi

script="$work/full.txt"
{ echo "frames 120"; for i in $(seq 3); do echo "key space"; echo "frames 60"; done
  for i in $(seq 3); do echo "key z"; echo "frames 60"; done; echo "key n"; echo "frames 200"; echo "quit"; } >"$script"
"$bin" --headless --size 1080x1920 --assets "$assets" --data-dir "$work/full" --script "$script" 2>&1 |
  sed -n 's/.*peak resident memory \([0-9]*\) MiB.*/peak resident memory of a scripted game: \1 MiB/p'
