#!/usr/bin/env bash
# Installs what is missing, builds, and starts Tapestrel under Wine from dist/x86-64.
# With an X display it runs in a Wine virtual desktop window, where the tray icon and the
# wallpaper can be seen; without one it runs on a private Xvfb, out of sight.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
scripts/setup.sh
scripts/build.sh

export WINEPREFIX="${WINEPREFIX:-$PWD/build/wineprefix-run}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
export WINEARCH=win64
cd dist/x86-64
if [ -n "${DISPLAY:-}" ]; then
  echo "Starting Tapestrel in a Wine virtual desktop on $DISPLAY (its tray icon is at the bottom right)."
  exec /usr/lib/wine/wine64 explorer /desktop=Tapestrel,1280x800 tapestrel.exe "$@"
else
  echo "No X display: starting Tapestrel on a private Xvfb, where it cannot be seen."
  echo "Set DISPLAY to an X server to watch it; stop it with Ctrl+C."
  exec xvfb-run -a -s "-screen 0 1280x800x24" /usr/lib/wine/wine64 explorer /desktop=Tapestrel,1280x800 tapestrel.exe "$@"
fi
