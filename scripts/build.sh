#!/usr/bin/env bash
# Builds the three trees from one source: native (core, tests, tools, benchmarks),
# x86-64 and i686 MinGW (tapestrel.exe and the install trees dist/x86-64 and dist/i686), then
# the setup program and the portable zip made from both (scripts/package.sh).
# With --sanitize, also the native tree under AddressSanitizer and UBSan, and one under
# ThreadSanitizer for the tests of the workers. With --program, only what running the
# program needs: the tool that writes the default files, and dist/x86-64.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
root=$PWD
gen=(-G Ninja)
mode="${1:-}"

configure() { # build-dir, extra cmake arguments...
  local dir="$1"; shift
  # A tree configured once keeps its settings, and its build runs CMake again by itself
  # when a CMake file changes.
  [ -f "$dir/CMakeCache.txt" ] && return
  cmake -S . -B "$dir" "${gen[@]}" "$@" >/dev/null
}

configure build/native -DCMAKE_BUILD_TYPE=RelWithDebInfo
if [ "$mode" = "--program" ]; then
  cmake --build build/native --target mkdefaults
else
  cmake --build build/native
fi

if [ "$mode" = "--sanitize" ]; then
  configure build/native-asan -DCMAKE_BUILD_TYPE=Debug -DTAPESTREL_SANITIZE=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
  cmake --build build/native-asan
  configure build/native-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAPESTREL_TSAN=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
  cmake --build build/native-tsan --target native_tests_tsan
fi

arches=(x86-64 i686)
[ "$mode" = "--program" ] && arches=(x86-64)
for arch in "${arches[@]}"; do
  # A 32-bit tree configured before the 32-bit Wine was there builds its tests but cannot
  # run them: it is configured again once it is.
  if [ "$arch" = i686 ] && [ -d "${TAPESTREL_DEPS:-/opt/tapestrel-deps}/wine32-bookworm/usr/lib/wine" ] &&
    [ -f build/i686/CTestTestfile.cmake ] && ! grep -q wine32.sh build/i686/CTestTestfile.cmake; then
    rm -f build/i686/CMakeCache.txt
  fi
  configure "build/$arch" -DCMAKE_TOOLCHAIN_FILE="cmake/mingw-${arch/-/_}.cmake" -DCMAKE_BUILD_TYPE=Release \
    -DTAPESTREL_MKDEFAULTS="$root/build/native/mkdefaults"
  if [ "$mode" = "--program" ]; then
    cmake --build "build/$arch" --target dist
  else
    cmake --build "build/$arch"
  fi
done
if [ "$mode" = "--program" ]; then
  echo "Built: dist/x86-64/tapestrel.exe"
  exit 0
fi

# What users download: the setup program and the portable zip, from both install trees.
scripts/package.sh

# One ctest run over every tree that has tests, so a single summary closes the run.
{
  echo "# Runs the tests of every tree."
  for dir in native native-asan native-tsan x86-64 i686; do
    [ -f "build/$dir/CTestTestfile.cmake" ] && echo "subdirs(\"$dir\")"
  done
  version=$(scripts/package.sh --version)
  echo "add_test(portable_zip python3 \"$root/tests/package/check_zip.py\"" \
    "\"$root/dist/Tapestrel-$version-portable.zip\" \"$version\" \"$root/dist\"" \
    "\"$root/build/x86-64/dist-files.txt\" \"$root/build/i686/dist-files.txt\")"
} > build/CTestTestfile.cmake
echo "Built: dist/x86-64/tapestrel.exe, dist/i686/tapestrel.exe, the setup program and the zip"
