#!/usr/bin/env bash
# Runs a command on a private X server with two monitors of different sizes: the primary
# 1024 x 768 and, left of it, 800 x 600 (so the second has negative coordinates). It is
# Xorg with its dummy driver, whose RandR outputs Wine reads as monitors (an Xvfb with
# Xinerama screens is seen as one). The command gets its own Wine prefix, as a running
# wineserver keeps the display it started on, and TAPESTREL_TEST_MONITORS=2. A test may
# change the monitors while it runs: it writes xrandr's arguments into the file named by
# TAPESTREL_XRANDR_REQUEST (a Windows path), which is run and removed once done.
#   scripts/two-monitors.sh <command> [arguments...]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
work=$(mktemp -d)
xorg_pid=""
watcher_pid=""
cleanup() {
  [ -n "$watcher_pid" ] && kill "$watcher_pid" 2>/dev/null || true
  [ -n "$xorg_pid" ] && kill "$xorg_pid" 2>/dev/null && wait "$xorg_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

cat >"$work/xorg.conf" <<'CONF'
Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "AutoEnableDevices" "false"
  Option "DontVTSwitch" "true"
EndSection
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 64000
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0 - 1000.0
  VertRefresh 5.0 - 200.0
  Modeline "1024x768" 65.00 1024 1048 1184 1344 768 771 777 806 -hsync -vsync
  Modeline "800x600" 40.00 800 840 968 1056 600 601 605 628 +hsync +vsync
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Virtual 2048 1024
    Modes "1024x768"
  EndSubSection
EndSection
CONF

for n in $(seq 150 200); do
  [ -e "/tmp/.X$n-lock" ] && continue
  Xorg ":$n" -config "$work/xorg.conf" -logfile "$work/xorg.log" -noreset -nolisten tcp -novtswitch -sharevts \
    >/dev/null 2>&1 &
  xorg_pid=$!
  for _ in $(seq 50); do
    DISPLAY=":$n" xrandr >/dev/null 2>&1 && break
    kill -0 "$xorg_pid" 2>/dev/null || break
    sleep 0.2
  done
  if DISPLAY=":$n" xrandr >/dev/null 2>&1; then export DISPLAY=":$n"; break; fi
  xorg_pid=""
done
if [ -z "$xorg_pid" ]; then
  echo "two-monitors: Xorg with the dummy driver did not start" >&2
  [ -f "$work/xorg.log" ] && grep '(EE)' "$work/xorg.log" >&2
  exit 1
fi
xrandr --addmode DUMMY1 800x600
xrandr --output DUMMY1 --mode 800x600 --left-of DUMMY0
# A full query makes the server probe its outputs again; Wine reads only the current state,
# which until then still shows one monitor.
xrandr >/dev/null
request="$work/xrandr-request"
(
  while true; do
    if [ -f "$request" ]; then
      # shellcheck disable=SC2046 # the request is xrandr's arguments, split at blanks
      xrandr $(tr -d '\r' <"$request") >/dev/null 2>&1 || true
      xrandr >/dev/null 2>&1 || true
      rm -f "$request"
    fi
    sleep 0.1
  done
) &
watcher_pid=$!
export TAPESTREL_XRANDR_REQUEST="Z:${request//\//\\}"
export WINEPREFIX="${TWO_MONITORS_WINEPREFIX:-$here/build/wineprefix-two-monitors}"
export TAPESTREL_TEST_MONITORS=2
status=0
"$@" || status=$?
/usr/lib/wine/wineserver -k 2>/dev/null || true
exit $status
