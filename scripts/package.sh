#!/usr/bin/env bash
# Makes what users download from the two install trees: the setup program
# dist/Tapestrel-<version>-setup.exe (NSIS) and the portable zip
# dist/Tapestrel-<version>-portable.zip. Each is made again only when a file it holds changed.
# With --version, only prints the version they are named after.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

version=$(sed -n 's/^!define \/ifndef TAP_VERSION "\(.*\)"$/\1/p' build/x86-64/installer-files.nsh)
[ -n "$version" ] || { echo "No version in build/x86-64/installer-files.nsh" >&2; exit 1; }
if [ "${1:-}" = "--version" ]; then
  echo "$version"
  exit 0
fi
setup="dist/Tapestrel-$version-setup.exe"
zip="dist/Tapestrel-$version-portable.zip"

mapfile -t files < <(cat build/x86-64/dist-files.txt build/i686/dist-files.txt)
inputs=("${files[@]}" installer/tapestrel.nsi "installer/Read me.txt" resources/tapestrel.ico
        build/x86-64/installer-files.nsh build/i686/installer-files.nsh build/x86-64/installer-list.nsh)

# True when the output is missing or older than any input.
stale() {
  [ -f "$1" ] || return 0
  local input
  for input in "${inputs[@]}"; do [ "$input" -nt "$1" ] && return 0; done
  return 1
}

size_kb() { # the files of one tree, in KB as "Apps & features" shows them
  xargs -d '\n' du -cb < "$1" | tail -n 1 | awk '{ print int(($1 + 1023) / 1024) }'
}

if stale "$setup"; then
  makensis -V2 -INPUTCHARSET UTF8 \
    "-DOUTFILE=$PWD/$setup.new" "-DICON=$PWD/resources/tapestrel.ico" \
    "-DFILES_X86_64=$PWD/build/x86-64/installer-files.nsh" "-DFILES_I686=$PWD/build/i686/installer-files.nsh" \
    "-DLIST=$PWD/build/x86-64/installer-list.nsh" \
    "-DSIZE_X86_64=$(size_kb build/x86-64/dist-files.txt)" "-DSIZE_I686=$(size_kb build/i686/dist-files.txt)" \
    installer/tapestrel.nsi
  mv "$setup.new" "$setup"
fi

if stale "$zip"; then
  python3 - "$zip" "$version" "${files[@]}" <<'PY'
import os, sys, zipfile
zip_name, version, files = sys.argv[1], sys.argv[2], sys.argv[3:]
root = os.path.abspath("dist")
readme = open("installer/Read me.txt", encoding="utf-8").read().replace("@VERSION@", version)
with zipfile.ZipFile(zip_name + ".new", "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
    z.writestr("Read me.txt", readme.replace("\n", "\r\n"))
    for f in files:
        z.write(f, os.path.relpath(os.path.abspath(f), root))
os.replace(zip_name + ".new", zip_name)
PY
fi
echo "Packaged: $setup and $zip"
