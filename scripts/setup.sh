#!/usr/bin/env bash
# Installs everything Tapestrel needs on a fresh Debian 12 machine: Debian's packages, then
# libjpeg-turbo, libpng and giflib cross-built for both MinGW targets from Debian's own sources;
# with --wine32, also the chroot in which the tests run the 32-bit exe.
# Safe to run again: packages already present are skipped by apt, built libraries are reused.
set -euo pipefail

DEPS_ROOT="${TAPESTREL_DEPS:-/opt/tapestrel-deps}"
# Bump when the way the libraries are built changes, so old caches are rebuilt.
DEPS_STAMP="v1"

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"

PACKAGES=(
  build-essential cmake ninja-build pkg-config dpkg-dev file
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix libz-mingw-w64-dev nasm
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  libjpeg62-turbo-dev libpng-dev libgif-dev zlib1g-dev libjpeg-turbo-progs
  wine64 xvfb xauth x11-utils x11-apps xdotool imagemagick libvips-tools time python3
  xserver-xorg-core xserver-xorg-video-dummy x11-xserver-utils
  debootstrap nsis
)

have_all_packages() {
  local p
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || return 1
  done
}

# Adds an apt source of Debian's main archive unless one matching the pattern is there;
# false when it was added (apt's lists are then stale).
ensure_source() { # pattern, file name, types, suites
  grep -rqsE "$1" /etc/apt/sources.list /etc/apt/sources.list.d/ && return 0
  printf 'Types: %s\nURIs: http://deb.debian.org/debian\nSuites: %s\nComponents: main\nSigned-By: %s\n' \
    "$3" "$4" /usr/share/keyrings/debian-archive-keyring.gpg | $SUDO tee "/etc/apt/sources.list.d/$2" >/dev/null
  return 1
}

# apt-get source needs a deb-src entry; Debian's images ship without one.
ensure_deb_src() { ensure_source '^(Types:.*deb-src|deb-src )' tapestrel-deb-src.sources deb-src "bookworm bookworm-updates"; }

install_packages() {
  local need_update=0
  ensure_deb_src || need_update=1
  if ! have_all_packages; then need_update=1; fi
  if [ "$need_update" -eq 1 ]; then
    $SUDO apt-get update -q
  fi
  if ! have_all_packages; then
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${PACKAGES[@]}"
  fi
}

fetch_source() { # package -> prints the unpacked folder
  local pkg="$1" dir="$DEPS_ROOT/src"
  mkdir -p "$dir"
  # Unpacked aside and moved in whole, with a mark once it is complete: a run stopped halfway
  # leaves nothing that a later run would take for the source.
  if [ ! -f "$dir/$pkg.unpacked" ]; then
    # (Run inside $(...), where set -e does not reach: each step checks.)
    rm -rf "$dir/$pkg.partial" "$dir/$pkg"-*/ || return 1
    mkdir -p "$dir/$pkg.partial" || return 1
    (cd "$dir/$pkg.partial" && apt-get source -q "$pkg" >/dev/null) ||
      { echo "setup.sh: apt-get source $pkg failed" >&2; return 1; }
    mv "$dir/$pkg.partial/$pkg"-*/ "$dir/" || return 1
    rm -rf "$dir/$pkg.partial"
    touch "$dir/$pkg.unpacked" || return 1
  fi
  local found; found=$(ls -d "$dir/$pkg"-*/ 2>/dev/null | head -n 1)
  [ -n "$found" ] || { echo "setup.sh: the source of $pkg is not in $dir" >&2; return 1; }
  echo "$found"
}

build_target() { # triple
  local triple="$1" prefix="$DEPS_ROOT/$1"
  if [ -f "$prefix/.built-$DEPS_STAMP" ]; then
    echo "MinGW libraries for $triple: cached in $prefix"
    return
  fi
  echo "Building MinGW libraries for $triple into $prefix"
  rm -rf "$prefix" "$DEPS_ROOT/build/$triple"
  mkdir -p "$prefix/lib" "$prefix/include" "$DEPS_ROOT/build/$triple"
  local cc="$triple-gcc-posix" work="$DEPS_ROOT/build/$triple"
  local toolchain="$work/toolchain.cmake"
  local proc=x86_64; [ "$triple" = i686-w64-mingw32 ] && proc=x86
  cat > "$toolchain" <<TC
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR $proc)
set(CMAKE_C_COMPILER $cc)
set(CMAKE_RC_COMPILER $triple-windres)
set(CMAKE_FIND_ROOT_PATH /usr/$triple $prefix)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
TC

  # libjpeg-turbo, with its SIMD code assembled by nasm.
  local jpeg; jpeg=$(fetch_source libjpeg-turbo)
  cmake -S "$jpeg" -B "$work/jpeg" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_JAVA=OFF \
    -DREQUIRE_SIMD=ON -DCMAKE_ASM_NASM_COMPILER=nasm >/dev/null
  cmake --build "$work/jpeg" --target jpeg-static >/dev/null
  cp "$work/jpeg/libjpeg.a" "$prefix/lib/"
  cp "$jpeg/jpeglib.h" "$jpeg/jmorecfg.h" "$jpeg/jerror.h" "$work/jpeg/jconfig.h" "$prefix/include/"

  # zlib comes from libz-mingw-w64-dev; libpng links against it.
  local png; png=$(fetch_source libpng1.6)
  cmake -S "$png" -B "$work/png" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DZLIB_LIBRARY="/usr/$triple/lib/libz.a" -DZLIB_INCLUDE_DIR="/usr/$triple/include" >/dev/null
  cmake --build "$work/png" --target png_static >/dev/null
  cp "$work/png/libpng16.a" "$prefix/lib/libpng.a"
  cp "$png/png.h" "$png/pngconf.h" "$work/png/pnglibconf.h" "$prefix/include/"

  # giflib has only a Makefile meant for Unix; its library is a handful of C files.
  local gif; gif=$(fetch_source giflib)
  mkdir -p "$work/gif"
  local f objs=()
  for f in dgif_lib egif_lib gifalloc gif_err gif_font gif_hash openbsd-reallocarray quantize; do
    if [ ! -f "$gif/$f.c" ]; then
      echo "setup.sh: giflib's $f.c is not in $gif; its file list has changed" >&2
      exit 1
    fi
    "$cc" -O2 -c "$gif/$f.c" -I"$gif" -o "$work/gif/$f.o"
    objs+=("$work/gif/$f.o")
  done
  "$triple-ar" rcs "$prefix/lib/libgif.a" "${objs[@]}"
  cp "$gif/gif_lib.h" "$prefix/include/"

  touch "$prefix/.built-$DEPS_STAMP"
}

# The kernels here run no 32-bit code, so the i686 exe runs under Debian 12's 32-bit Wine
# in a bookworm chroot, its 32-bit programs through qemu-i386 (scripts/wine32.sh). Bookworm's
# own qemu 7.2 takes a minute to start each Wine process; the one from bookworm-backports
# does not.
ensure_backports() {
  ensure_source 'bookworm-backports' tapestrel-backports.sources deb bookworm-backports || $SUDO apt-get update -q
}

install_qemu() {
  local have
  have=$(dpkg-query -W -f='${Version}' qemu-user-static 2>/dev/null || true)
  case "$have" in
    *bpo*) return ;;
  esac
  ensure_backports
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends \
    -t bookworm-backports qemu-user-static
}

CHROOT="$DEPS_ROOT/wine32-bookworm"
# Bump when what the chroot holds changes.
CHROOT_STAMP="v1"

build_chroot() {
  if [ -f "$CHROOT/.built-$CHROOT_STAMP" ]; then
    echo "32-bit Wine chroot: cached in $CHROOT"
    return
  fi
  echo "Making the 32-bit Wine chroot in $CHROOT (once per machine, some minutes)"
  local work="$CHROOT.partial"
  $SUDO rm -rf "$work" "$CHROOT"
  $SUDO debootstrap --variant=minbase bookworm "$work" http://deb.debian.org/debian >/dev/null
  $SUDO cp /etc/resolv.conf "$work/etc/resolv.conf"
  $SUDO chroot "$work" dpkg --add-architecture i386
  $SUDO chroot "$work" apt-get update -q >/dev/null
  # ImageMagick lets the Win32 tests read the X server's picture of the screen here too.
  $SUDO chroot "$work" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
    wine wine64 wine32:i386 libwine:i386 imagemagick >/dev/null
  $SUDO chroot "$work" apt-get clean
  $SUDO touch "$work/.built-$CHROOT_STAMP"
  $SUDO mv "$work" "$CHROOT"
}

install_packages
$SUDO mkdir -p "$DEPS_ROOT"
$SUDO chown "$(id -u):$(id -g)" "$DEPS_ROOT"
build_target x86_64-w64-mingw32
build_target i686-w64-mingw32
# Only the tests run the 32-bit exe; running Tapestrel needs none of it.
if [ "${1:-}" = "--wine32" ]; then
  install_qemu
  build_chroot
fi
echo "Setup complete."
