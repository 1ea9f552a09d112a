#!/usr/bin/env bash
# Installs what is missing, builds all three trees (and the sanitizer trees), then runs
# every test: the native core tests, the same under ASan and UBSan and again under TSan,
# and the Win32 tests under Wine. Ends with ctest's summary; the exit status is non-zero on any failure.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
scripts/setup.sh --wine32
scripts/build.sh --sanitize

# Windows need an X display; give the tests a private one when there is none. It is wider
# than 4:3, as most screens are, so the resolution menu must still offer the way back.
# shellcheck source=scripts/xvfb.sh
. scripts/xvfb.sh
xvfb_pid=""
if [ -z "${DISPLAY:-}" ]; then start_xvfb 90 140; fi
cleanup() {
  WINEPREFIX="$PWD/build/wineprefix" /usr/lib/wine/wineserver -k 2>/dev/null || true
  scripts/wine32.sh --wineserver -k 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest --test-dir build --output-on-failure -j2
