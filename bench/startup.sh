#!/usr/bin/env bash
# Time from process start to the first frame of a restored game's table and to its first
# playable frame (median of 20 runs), headless and in a real window on Xvfb, and the peak
# resident memory of a full scripted game. In a window the restore animation runs in real time
# (0.4 s), so the playable figure there includes it.
set -euo pipefail
bin=$1
assets=$2
work=$(mktemp -d)
trap 'rm -rf "$work"; [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null || true' EXIT

# A saved game to restore: deal once and quit.
"$bin" --headless --assets "$assets" --data-dir "$work/data" --frames 400 >/dev/null 2>&1

# Prints "<dealt table ms> <playable ms>" of one run: the first frame showing the dealt table (its
# restore animation starting) and the first frame the player can play on (that animation done).
startup() {
  "$@" 2>&1 | awk '/first frame of the dealt table after/ {t = $(NF-1)} /first playable frame after/ {p = $(NF-1)}
                   END {print t, p}'
}
median() { sort -n | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }
report() {
  local where=$1 runs=$2
  printf 'first frame of the dealt table, %s: %s ms (median of 20)\n' "$where" "$(cut -d' ' -f1 <"$runs" | median)"
  printf 'first playable frame, %s: %s ms (median of 20)\n' "$where" "$(cut -d' ' -f2 <"$runs" | median)"
}

for i in $(seq 20); do startup "$bin" --headless --assets "$assets" --data-dir "$work/data" --frames 120; done >"$work/headless"
report headless "$work/headless"

# The first frame, which shows the start picture while the game is built beneath it.
for i in $(seq 20); do
  "$bin" --headless --assets "$assets" --data-dir "$work/data" --frames 1 2>&1 |
    awk '/start picture shown after/ {print $(NF-1)}'
done >"$work/picture"
printf 'first frame showing the start picture, headless: %s ms (median of 20)\n' "$(median <"$work/picture")"

if command -v Xvfb >/dev/null; then
  # A display number of its own, so that probes running side by side do not meet.
  Xvfb -displayfd 9 -screen 0 1280x1024x24 -nolisten tcp 9>"$work/display" >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
  display=:$(head -1 "$work/display")
  for i in $(seq 20); do
    startup env DISPLAY="$display" SDL_VIDEODRIVER=x11 "$bin" --assets "$assets" --data-dir "$work/data" --frames 60
  done >"$work/window"
  report "Xvfb window" "$work/window"
fi

script="$work/full.txt"
{ echo "frames 120"; for i in $(seq 3); do echo "key space"; echo "frames 60"; done
  for i in $(seq 3); do echo "key z"; echo "frames 60"; done; echo "key n"; echo "frames 200"; echo "quit"; } >"$script"
"$bin" --headless --size 1080x1920 --assets "$assets" --data-dir "$work/full" --script "$script" 2>&1 |
  sed -n 's/.*peak resident memory \([0-9]*\) MiB.*/peak resident memory of a scripted game: \1 MiB/p'
