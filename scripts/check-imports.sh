#!/usr/bin/env bash
# Fails when a Windows executable imports a DLL that Windows itself does not provide.
# Wine ships DLLs that Windows lacks (zlib1.dll, for one), so an exe that needs them runs
# here and fails on every real Windows machine; this check catches that at build time.
# Usage: check-imports.sh <objdump> <exe>...
set -euo pipefail
objdump="$1"; shift
# Windows' own DLLs, on every version from 7 on.
declare -A allowed=()
for dll in advapi32 comctl32 comdlg32 gdi32 gdiplus kernel32 msimg32 msvcrt ole32 oleaut32 \
  shell32 shlwapi urlmon user32 uxtheme version wininet winmm ws2_32; do
  allowed[$dll.dll]=1
done
status=0
for exe in "$@"; do
  dlls=$("$objdump" -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u)
  [ -n "$dlls" ] || { echo "$exe: no imports found (not a PE file?)"; status=1; continue; }
  for dll in $dlls; do
    [ -n "${allowed[$dll]:-}" ] || { echo "$exe imports $dll, which Windows does not provide"; status=1; }
  done
done
[ "$status" -eq 0 ] && echo "Imports of $*: Windows' own DLLs only"
exit "$status"
