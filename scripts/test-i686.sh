#!/usr/bin/env bash
# Runs every Win32 test against the 32-bit exe, under the chroot's 32-bit Wine through
# qemu-i386 (scripts/wine32.sh), beside its update-check server: slower than the subset that
# scripts/test.sh runs, and with the tests that fail only under qemu (see the README).
# Extra arguments go to the test program (a --gtest_filter, say).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
scripts/setup.sh --wine32
scripts/build.sh
# shellcheck source=scripts/xvfb.sh
. scripts/xvfb.sh
xvfb_pid=""
if [ -z "${DISPLAY:-}" ]; then start_xvfb 90 140; fi
server=build/i686/update-server.txt
python3 tests/win/update_server.py start "$server"
cleanup() {
  python3 tests/win/update_server.py stop "$server" || true
  scripts/wine32.sh --wineserver -k 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT
cd build/i686
../../scripts/wine32.sh win_tests.exe --exe="$PWD/../../dist/i686/tapestrel.exe" --defaults="$PWD/defaults" \
  --update-server="$PWD/update-server.txt" "$@"
