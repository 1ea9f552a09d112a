#!/usr/bin/env bash
# Installs what is missing, builds, and starts Tapestrel under Wine from dist/x86-64.
# With an X display it runs in a Wine virtual desktop window, where the tray icon and the
# wallpaper can be seen; without one it runs on a private Xvfb, out of sight. Ctrl+C (or
# the end of this script) closes Tapestrel as Windows does at log-off, so its data is saved.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
scripts/setup.sh
scripts/build.sh --program

export WINEPREFIX="${WINEPREFIX:-$PWD/build/wineprefix-run}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
export WINEARCH=win64
wine=/usr/lib/wine/wine64
cd dist/x86-64

# Wine runs in a session of its own, so Ctrl+C reaches only this script, which then ends
# the Windows session cleanly instead of killing the program.
if [ -n "${DISPLAY:-}" ]; then
  # The desktop fits the display with a margin for its window's frame, so that its taskbar
  # and the tray icon on it are in sight; 1280 x 800 where the display's size is not told.
  size=$(xdpyinfo 2>/dev/null | awk '/dimensions:/ && !seen { split($2, d, "x"); print d[1] - 40 "x" d[2] - 80; seen = 1 }' || true)
  [[ "$size" =~ ^[0-9]+x[0-9]+$ ]] || size=1280x800
  echo "Starting Tapestrel in a $size Wine virtual desktop on $DISPLAY (its tray icon is at the bottom right)."
  setsid "$wine" explorer "/desktop=Tapestrel,$size" tapestrel.exe "$@" &
else
  echo "No X display: starting Tapestrel on a private Xvfb, where it cannot be seen."
  echo "Set DISPLAY to an X server to watch it; stop it with Ctrl+C."
  setsid xvfb-run -a -s "-screen 0 1280x800x24" "$wine" explorer /desktop=Tapestrel,1280x800 tapestrel.exe "$@" &
fi
started=$!

log_off() {
  trap - INT TERM
  echo "Closing Tapestrel as at log-off; its data is saved."
  # The end of the session asks every window of every desktop (WM_QUERYENDSESSION and
  # WM_ENDSESSION), as Windows does at log-off.
  "$wine" wineboot --end-session --kill >/dev/null 2>&1 || true
  "$(dirname "$wine")/wineserver" -k 2>/dev/null || true
  wait "$started" 2>/dev/null || true
  exit 0
}
trap log_off INT TERM
wait "$started" || true
