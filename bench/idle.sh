#!/usr/bin/env bash
# The game at rest in a real window on Xvfb: the CPU time and the context switches (wake-ups) of
# all its threads over 10 s with nothing touched: with the play clock standing still (from 3 s
# after the table shows, no move made), with it running (from 1 s after a deal, so the window
# ends before the automatic hint is due 15 s after that move), and with the automatic hint's
# glow cycling (from 1 s after it began); and the proportional set size after start at 540x960
# and 1080x1920, with where it goes (heap and anonymous memory, the game's binary, shared memory,
# libraries, other mapped files, and at 540x960 the heaviest libraries).
# Usage: idle.sh BINARY ASSETS [SECONDS]
set -euo pipefail
bin=$1
assets=$2
seconds=${3:-10}
work=$(mktemp -d)
game=
xvfb=
cleanup() {
  [ -n "$game" ] && kill "$game" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
command -v Xvfb >/dev/null || { echo "idle probe skipped: no Xvfb"; exit 0; }
# A display number of its own, so that probes running side by side do not meet.
Xvfb -displayfd 9 -screen 0 2200x2200x24 -nolisten tcp 9>"$work/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
display=:$(head -1 "$work/display")

# Sums over the threads of $1: "<cpu ns> <context switches> <main-thread switches>". CPU time
# comes from schedstat (nanoseconds) where the kernel has it, else from stat (clock ticks).
sample() {
  local pid=$1 cpu=0 sw=0 main=0 tick
  tick=$(getconf CLK_TCK)
  for t in /proc/"$pid"/task/*; do
    local tid=${t##*/} ns s
    if [ -r "$t/schedstat" ]; then
      ns=$(cut -d' ' -f1 "$t/schedstat")
    else
      ns=$(awk -v k="$tick" '{sub(/^.*\) /, ""); print ($12 + $13) * 1000000000 / k}' "$t/stat")
    fi
    s=$(awk '/^(non)?voluntary_ctxt_switches/ {n += $2} END {print n}' "$t/status")
    cpu=$((cpu + ns)); sw=$((sw + s))
    [ "$tid" = "$pid" ] && main=$s
  done
  echo "$cpu $sw $main"
}

# PSS in KiB from smaps_rollup, and by kind of mapping from smaps. Pages shared with other
# processes (the libraries, with every other program that maps them; the window's memory, with
# the X server) count in part, so the resident size beside each kind shows what it would cost alone.
pss() { awk '/^Pss:/ {print $2}' /proc/"$1"/smaps_rollup; }
breakdown() {
  awk -v binary="$(readlink -f "$bin")" 'function kind(n) {
         if (n == "" || n ~ /^\[(heap|anon)/) return "heap+anon"
         if (n == binary) return "game binary"
         if (n ~ /SYSV|memfd|\/dev\/shm/) return "shared memory"
         if (n ~ /\.so/) return "libraries"
         if (n ~ /^\[/) return "stack+vdso"
         return "other files"
       }
       /^[0-9a-f]+-[0-9a-f]+ / {k = kind($6)}
       /^Pss:/ {sum[k] += $2}
       /^Rss:/ {rss[k] += $2}
       END {for (x in sum) printf "    %-14s %6.1f MiB (resident %.1f MiB)\n", x, sum[x] / 1024, rss[x] / 1024}' /proc/"$1"/smaps | sort
}
# The libraries that weigh most, by resident size (what each would cost alone) with its PSS.
libraries() {
  awk '/^[0-9a-f]+-[0-9a-f]+ / {lib = ($6 ~ /\.so/) ? $6 : ""; sub(/^.*\//, "", lib)}
       lib != "" && /^Rss:/ {rss[lib] += $2}
       lib != "" && /^Pss:/ {pss[lib] += $2}
       END {for (l in rss) printf "%d %s %.2f\n", rss[l], l, pss[l] / 1024}' /proc/"$1"/smaps |
    sort -rn | head -"${2:-12}" | awk '{printf "      %-32s resident %5.2f MiB, PSS %5.2f MiB\n", $2, $1 / 1024, $3}'
  printf '    %s libraries mapped\n' "$(awk '$6 ~ /\.so/ {print $6}' /proc/"$1"/maps | sort -u | wc -l)"
}

# Starts the game in a window with a script on a pipe held open; waits for the table.
start() {
  local size=$1 data=$2
  mkfifo "$work/in"
  env DISPLAY="$display" SDL_VIDEODRIVER=x11 ${AUDIO:+SDL_AUDIODRIVER=$AUDIO} "$bin" --assets "$assets" --data-dir "$data" \
    --size "$size" --script - <"$work/in" >"$work/out" 2>"$work/log" &
  game=$!
  exec 7>"$work/in"
  for _ in $(seq 100); do
    grep -q "first playable frame" "$work/log" 2>/dev/null && break
    sleep 0.1
  done
}
stop() {
  echo quit >&7 || true
  exec 7>&-
  wait "$game" 2>/dev/null || true
  game=
  rm -f "$work/in"
}

# The automatic hint's timer as the game reports it now (15 or more: the glow has begun).
hint_timer() {
  echo state >&7
  sleep 0.3
  grep -o '"autoHintTimer":[0-9.e+-]*' "$work/out" | tail -1 | cut -d: -f2
}

# One rest of $seconds after settling $2 s (3 by default): prints the figures.
rest() {
  local what=$1
  sleep "${2:-3}"
  read -r c0 s0 m0 < <(sample "$game")
  sleep "$seconds"
  read -r c1 s1 m1 < <(sample "$game")
  printf 'idle %ss, %s: %d ms CPU, %d wake-ups (main thread %d), %s threads\n' "$seconds" "$what" \
    $(((c1 - c0) / 1000000)) $((s1 - s0)) $((m1 - m0)) "$(ls /proc/"$game"/task | wc -l)"
}

# A saved game to restore, with the tutorial seen.
"$bin" --headless --assets "$assets" --data-dir "$work/data" --frames 400 >/dev/null 2>&1

for audio in "" dummy; do
  AUDIO=$audio
  label=${audio:+, SDL audio driver $audio}
  cp -r "$work/data" "$work/still"
  start 540x960 "$work/still"
  rest "clock standing still$label"
  if [ -z "$audio" ]; then
    printf 'PSS after start at 540x960: %s MiB\n' "$(awk -v k="$(pss "$game")" 'BEGIN {printf "%.1f", k / 1024}')"
    breakdown "$game"
    libraries "$game"
  fi
  # A deal: a move, which also starts the automatic hint's 15 s afresh once it has landed.
  echo "key space" >&7
  rest "clock running$label" 1
  if [ -z "$audio" ]; then
    printf '  automatic hint timer after it: %s s\n' "$(hint_timer)"
    # The hint is due 15 s after the move; its glow then cycles until the player touches anything.
    sleep $((15 - seconds > 0 ? 15 - seconds : 0))
    rest "automatic hint glowing$label" 1
    printf '  automatic hint timer after it: %s s\n' "$(hint_timer)"
  fi
  stop
  rm -rf "$work/still"
done

cp -r "$work/data" "$work/big"
start 1080x1920 "$work/big"
sleep 3
printf 'PSS after start at 1080x1920: %s MiB\n' "$(awk -v k="$(pss "$game")" 'BEGIN {printf "%.1f", k / 1024}')"
breakdown "$game"
stop
