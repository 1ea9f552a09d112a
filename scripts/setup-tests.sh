#!/usr/bin/env bash
# Runs the setup program's tests: the setup is 32-bit, so they run under the chroot's Wine
# (scripts/wine32.sh), whose 64-bit side runs the test program and the 64-bit Tapestrel it
# installs. The Wine prefix is made afresh for each run, so that nothing an earlier run
# installed or registered is found, and whatever is left running at the end is ended.
#   scripts/setup-tests.sh PREFIX win_tests.exe ARGS...
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export WINEPREFIX="$1"; shift
"$here/scripts/wine32.sh" --wineserver -k 2>/dev/null
rm -rf "$WINEPREFIX"
"$here/scripts/wine32.sh" "$@"
status=$?
"$here/scripts/wine32.sh" --wineserver -k 2>/dev/null
exit $status
