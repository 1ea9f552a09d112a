#!/usr/bin/env bash
# Runs a 64-bit Windows program under wine64 in the project's private Wine prefix, on the
# current X display or, when there is none, on a private Xvfb.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export WINEPREFIX="${WINEPREFIX:-$here/build/wineprefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
export WINEARCH=win64
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=$(command -v wine64)
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  # Serialise the first start: two at once would both try to build the prefix.
  (
    flock 9
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      if [ -n "${DISPLAY:-}" ]; then "$wine" wineboot -i >/dev/null 2>&1 || true
      else xvfb-run -a -s "-screen 0 1280x800x24" "$wine" wineboot -i >/dev/null 2>&1 || true; fi
      "$(dirname "$wine")/wineserver" -w 2>/dev/null || true
    fi
  ) 9>"$WINEPREFIX.lock"
fi
if [ -n "${DISPLAY:-}" ]; then
  exec "$wine" "$@"
else
  exec xvfb-run -a -s "-screen 0 1280x800x24" "$wine" "$@"
fi
