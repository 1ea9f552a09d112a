#!/usr/bin/env bash
# The start of Tapestrel to a responsive tray icon under Wine, with an empty library and
# with 100,000 backgrounds, against the smallest tray program (bench/mintray.cpp) started
# in the same rounds, on the same desktop and Wine prefix. Each start is timed from inside
# Wine by bench/starttime.cpp: from the process made to its window answering messages.
#   bench/start-time.sh [rounds]        (after scripts/build.sh; 7 rounds unless given)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
root=$PWD
rounds=${1:-7}
exe=$root/dist/x86-64/tapestrel.exe
tray=$root/build/x86-64/mintray.exe
watch=$root/build/x86-64/starttime.exe
[ -f "$exe" ] && [ -f "$tray" ] && [ -f "$watch" ] || { echo "Build first: scripts/build.sh" >&2; exit 1; }
# shellcheck source=bench/wine-desktop.sh
. bench/wine-desktop.sh

install "$work/t0" 0
install "$work/t100k" 100000

# One start, in the desktop with the taskbar: its milliseconds, or nothing.
start() { # window-class exe
  "$wine" explorer /desktop=Bench,1280x800 "$watch" "$1" "Z:${2//\//\\}" 2>/dev/null | tr -d '\r' || true
  # The ended program's icon is gone from the tray once the taskbar is told; a moment for it.
  sleep 0.5
}
median() { sort -n | awk '{ a[NR] = $1 } END { if (NR) print a[int((NR + 1) / 2)] }'; }
: >"$work/tray" && : >"$work/empty" && : >"$work/big"
for _ in $(seq "$rounds"); do
  start MinimalTray "$tray" >>"$work/tray"
  start TapestrelMainForm "$work/t0/tapestrel.exe" >>"$work/empty"
  start TapestrelMainForm "$work/t100k/tapestrel.exe" >>"$work/big"
done
base=$(median <"$work/tray")
printf 'Start to a responsive tray icon under Wine, median of %s rounds (ms)\n' "$rounds"
printf '%-28s %8s\n' "the smallest tray program" "$base"
for case in empty big; do
  ms=$(median <"$work/$case")
  label=$([ "$case" = big ] && echo "Tapestrel, 100,000 records" || echo "Tapestrel, empty library")
  awk -v l="$label" -v a="$ms" -v b="$base" 'BEGIN { printf "%-28s %8s  = %.2fx\n", l, a, a / b }'
done
echo "Target: 100,000 records within 1.3x the smallest tray program."
