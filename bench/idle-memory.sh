#!/usr/bin/env bash
# The resident memory of Tapestrel waiting in the tray under Wine, with an empty library and
# with 10,000 and 100,000 backgrounds, beside the smallest tray program (bench/mintray.cpp)
# measured in the same run, on the same display and Wine prefix; then the library window on
# 100,000: how long each view takes to open, and to scroll a screen once its thumbnails
# are made (bench/scrolltime.cpp).
#   bench/idle-memory.sh        (after scripts/build.sh)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
root=$PWD
exe=$root/dist/x86-64/tapestrel.exe
tray=$root/build/x86-64/mintray.exe
scroll=$root/build/x86-64/scrolltime.exe
[ -f "$exe" ] && [ -f "$tray" ] && [ -f "$scroll" ] || { echo "Build first: scripts/build.sh" >&2; exit 1; }
# shellcheck source=bench/wine-desktop.sh
. bench/wine-desktop.sh

# Resident kilobytes of the process running this program, after it has settled.
rss_of() { # exe
  local pid
  for _ in $(seq 50); do
    pid=$(pgrep -f "^$1" | head -1 || true)
    [ -n "$pid" ] && break
    sleep 0.2
  done
  sleep 8
  awk '/^VmRSS/ { print $2 }' "/proc/$pid/status"
  kill "$pid" 2>/dev/null || true
  sleep 1
}


"$wine" "$tray" >/dev/null 2>&1 &
base=$(rss_of "$tray")
printf 'Resident memory in the tray under Wine (the smallest tray program: %d KB)\n' "$base"
printf '%-22s %10s %12s\n' backgrounds KB "over it (MB)"
for n in 0 10000 100000; do
  install "$work/t$n" "$n"
  "$wine" "$work/t$n/tapestrel.exe" >/dev/null 2>&1 &
  kb=$(rss_of "$work/t$n/tapestrel.exe")
  printf '%-22s %10d %12.1f\n' "$n" "$kb" "$(awk -v a="$kb" -v b="$base" 'BEGIN { print (a - b) / 1024 }')"
done
echo "Target: 8 MB over the smallest tray program with an empty library."

# The library window open on 100,000 backgrounds, in the list of details and in thumbnail
# view (the first screen of camera-size pictures made, then the last screen after End).
kb_of() { awk '/^VmRSS/ { print $2 }' "/proc/$1/status"; }
# When the process stops using the processor (its first screen drawn, its thumbnails
# made): the time at which its CPU time last grew, watched every 20 ms (the clock's tick is
# 10 ms; the views open in tenths of a second) until it stays for a second.
cpu_of() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
settled_after() { # pid
  local last now still=0 at
  last=$(cpu_of "$1")
  at=$(date +%s.%N)
  for _ in $(seq 15000); do
    sleep 0.02
    now=$(cpu_of "$1")
    if [ "$now" = "$last" ]; then
      still=$((still + 1))
      [ "$still" -ge 50 ] && break
    else
      still=0
      last=$now
      at=$(date +%s.%N)
    fi
  done
  echo "$at"
}
declare -A seconds filled scrolled
pictures=$work/pictures
mkdir -p "$pictures"
for i in $(seq 0 7); do
  convert -size 4000x3000 "plasma:fractal" -seed "$i" -quality 90 "$pictures/base$i.jpg" 2>/dev/null ||
    convert -size 4000x3000 "xc:rgb($((i * 30)),90,160)" -quality 90 "$pictures/base$i.jpg"
done
for i in $(seq 0 199); do ln -sf "base$((i % 8)).jpg" "$pictures/holiday $(printf %06d "$i").jpg"; done
printf '\nThe library window on 100,000 backgrounds (KB resident)\n'
for view in 0 1; do
  folder=$work/w$view
  install "$folder" 100000
  data=$(find "$folder" -mindepth 1 -maxdepth 1 -type d ! -name help ! -name calendars | head -1)
  sed -i 's|C:\\pictures\\|Z:'"${pictures//\//\\\\}"'\\|g' "$data/bglib.cfg"
  printf '[View]\r\nThumbnails=%d\r\n' "$view" >"$data/libview.cfg"
  # Started in the desktop with the taskbar, whose notification area holds its icon.
  "$wine" explorer /desktop=Bench,1280x800 "$folder/tapestrel.exe" >/dev/null 2>&1 &
  sleep 10
  pid=$(pgrep -f "^$folder/tapestrel.exe" | head -1)
  # The tray menu from its icon, then "Open Background Library" (where the menu shows it
  # at 96 dpi on this desktop: it opens upwards from the taskbar, so an item added to the
  # menu moves the ones above it).
  xdotool mousemove 1268 786 click 3
  sleep 1
  clicked=$(date +%s.%N)
  xdotool mousemove 1180 593 click 1
  if ! timeout 300 xdotool search --sync --name "Background Library" >/dev/null; then
    echo "The library window did not open; no figure for this view." >&2
    kill "$pid" 2>/dev/null || true
    continue
  fi
  shown=$(date +%s.%N)
  settled=$(settled_after "$pid")
  seconds[$view]=$(awk -v a="$shown" -v b="$clicked" 'BEGIN { printf "%.2f", a - b }')
  filled[$view]=$(awk -v a="$settled" -v b="$clicked" 'BEGIN { printf "%.2f", a - b }')
  first=$(kb_of "$pid")
  scrolled[$view]=$("$wine" explorer /desktop=Bench,1280x800 "$scroll" 20 2>&1 | tr -d '\r' || true)
  xdotool key End
  sleep 8
  last=$(kb_of "$pid")
  label=$([ "$view" = 1 ] && echo "thumbnails" || echo "list of details")
  printf '%-22s first screen %8d   after End %8d\n' "$label" "$first" "$last"
  kill "$pid" 2>/dev/null || true
  # A fresh desktop for the next view: a killed program's icon stays in the tray until
  # the mouse passes over it, and the next one's would stand beside it.
  /usr/lib/wine/wineserver -k 2>/dev/null || true
  sleep 1
done
echo "Thumbnails in memory are bounded at 48 MB of pixels, whatever the library's size."
if [ -n "${filled[0]:-}" ] && [ -n "${filled[1]:-}" ]; then
  printf '\nOpening the library window from the tray menu, to the window / to its first screen drawn (s):\n'
  printf '%-22s %8s %8s\n' "list of details" "${seconds[0]}" "${filled[0]}"
  printf '%-22s %8s %8s\n' "thumbnails" "${seconds[1]}" "${filled[1]}"
  awk -v a="${filled[1]}" -v b="${filled[0]}" \
    'BEGIN { printf "Thumbnails: %.2fx the list of details (target: within 1.5x)\n", a / b }'
fi
printf '\nScrolling a screen and painting it, its thumbnails made (ms, median / slowest of 40):\n'
printf '%-22s %s\n' "list of details" "${scrolled[0]:-}" "thumbnails" "${scrolled[1]:-}"
echo "Target: within a frame (16.7 ms at 60 Hz)."
