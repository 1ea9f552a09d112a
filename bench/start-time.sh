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
work=$(mktemp -d)
xvfb_pid=""
cleanup() {
  WINEPREFIX="$work/prefix" /usr/lib/wine/wineserver -k 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
# shellcheck source=scripts/xvfb.sh
. scripts/xvfb.sh
start_xvfb 200 240
export WINEPREFIX="$work/prefix" WINEDEBUG=-all
wine=/usr/lib/wine/wine64
"$wine" wineboot -i >/dev/null 2>&1
# A desktop with a taskbar, so the icons have a notification area as on Windows.
"$wine" explorer /desktop=Bench,1280x800 >/dev/null 2>&1 &
sleep 3

# An install tree whose library holds n backgrounds (files that need not exist), the
# changer off: only the start to the waiting program is timed.
install() { # folder n
  mkdir -p "$1"
  cp -r "$root/dist/x86-64/." "$1/"
  "$wine" "$1/tapestrel.exe" autoexit >/dev/null 2>&1 || true
  local data
  data=$(find "$1" -mindepth 1 -maxdepth 1 -type d ! -name help ! -name calendars | head -1)
  python3 - "$data/bglib.cfg" "$2" "$data/setting.cfg" <<'PY'
import sys
path, n, setting = sys.argv[1], int(sys.argv[2]), sys.argv[3]
with open(path, "wb") as f:
    for i in range(n):
        f.write(b"<fn>C:\\pictures\\holiday %06d.jpg</fn><ctg>0</ctg><w>4000</w><h>3000</h><sz>2500000</sz><pos>0</pos>\r\n" % i)
    f.write(b"<fn></fn><ctg>0</ctg><w>0</w><h>0</h><sz>0</sz><pos>0</pos>\r\n")
data = bytearray(open(setting, "rb").read())
data[0] = 0  # the changer: off
open(setting, "wb").write(bytes(data))
PY
}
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
