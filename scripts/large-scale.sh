#!/usr/bin/env bash
# Runs a command on a private 1024 x 768 X server with the display scaled to 150 % (144 dpi),
# a scale a user may type for a screen that small: windows laid out for 96 dpi are then
# larger than the screen. The command gets its own Wine prefix (the scale is the prefix's
# setting) and TAPESTREL_TEST_DPI=144.
#   scripts/large-scale.sh <command> [arguments...]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# shellcheck source=scripts/xvfb.sh
. "$here/scripts/xvfb.sh"
start_xvfb 200 240 1024x768
if [ -z "$xvfb_pid" ]; then
  echo "large-scale: no Xvfb could be started" >&2
  exit 1
fi
export WINEPREFIX="${LARGE_SCALE_WINEPREFIX:-$here/build/wineprefix-144}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
export WINEARCH=win64
cleanup() {
  /usr/lib/wine/wineserver -k 2>/dev/null || true
  kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT
mkdir -p "$WINEPREFIX"
(
  flock 9
  if [ ! -f "$WINEPREFIX/.scale-144" ]; then
    /usr/lib/wine/wine64 wineboot -i >/dev/null 2>&1 || true
    /usr/lib/wine/wine64 reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null 2>&1
    /usr/lib/wine/wineserver -w
    touch "$WINEPREFIX/.scale-144"
  fi
) 9>"$WINEPREFIX.lock"
export TAPESTREL_TEST_DPI=144
status=0
"$@" || status=$?
exit $status
