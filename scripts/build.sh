#!/usr/bin/env bash
# Builds the three trees from one source: native (core, tests, tools, benchmarks),
# x86-64 and i686 MinGW (tapestrel.exe and the install trees dist/x86-64 and dist/i686).
# With --sanitize, also the native tree under AddressSanitizer and UBSan, and one under
# ThreadSanitizer for the tests of the workers.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
root=$PWD
gen=(-G Ninja)

configure() { # build-dir, extra cmake arguments...
  local dir="$1"; shift
  cmake -S . -B "$dir" "${gen[@]}" "$@" >/dev/null
}

configure build/native -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build/native

if [ "${1:-}" = "--sanitize" ]; then
  configure build/native-asan -DCMAKE_BUILD_TYPE=Debug -DTAPESTREL_SANITIZE=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
  cmake --build build/native-asan
  configure build/native-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAPESTREL_TSAN=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
  cmake --build build/native-tsan --target workers_tests
fi

for arch in x86-64 i686; do
  toolchain=cmake/mingw-${arch/-/_}.cmake
  # The toolchain counts only when a tree is first configured; given again, CMake warns that
  # it went unused.
  cross=()
  [ -f "build/$arch/CMakeCache.txt" ] || cross=(-DCMAKE_TOOLCHAIN_FILE="$toolchain")
  configure "build/$arch" "${cross[@]}" -DCMAKE_BUILD_TYPE=Release \
    -DTAPESTREL_MKDEFAULTS="$root/build/native/mkdefaults"
  cmake --build "build/$arch"
done

# One ctest run over every tree that has tests, so a single summary closes the run.
{
  echo "# Runs the tests of every tree."
  for dir in native native-asan native-tsan x86-64 i686; do
    [ -f "build/$dir/CTestTestfile.cmake" ] && echo "subdirs(\"$dir\")"
  done
} > build/CTestTestfile.cmake
echo "Built: dist/x86-64/tapestrel.exe and dist/i686/tapestrel.exe"
