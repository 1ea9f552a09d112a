#!/usr/bin/env bash
# Runs a Windows program under the 32-bit Wine of the bookworm chroot that scripts/setup.sh
# makes: these kernels run no 32-bit code, so the chroot's 32-bit programs go through
# qemu-i386 (from bookworm-backports), registered in a binfmt_misc of a private user and
# mount namespace; nothing of the machine's own set-up changes. /tmp, /proc, /dev, /sys and
# this checkout are seen inside at the same paths. Every Wine process of a prefix must run in
# here (the wineserver opens its clients' DLLs by their paths), so the prefix is one of its
# own: build/wineprefix-i686 unless WINEPREFIX says otherwise.
#   scripts/wine32.sh program.exe args...     (or: scripts/wine32.sh --wineserver -k)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
deps="${TAPESTREL_DEPS:-/opt/tapestrel-deps}"
chroot_dir="$deps/wine32-bookworm"
qemu=/usr/bin/qemu-i386-static
if [ ! -d "$chroot_dir/usr/lib/wine" ] || [ ! -x "$qemu" ]; then
  echo "wine32.sh: no 32-bit Wine chroot in $chroot_dir (scripts/setup.sh makes it)" >&2
  exit 2
fi
export WINEPREFIX="${WINEPREFIX:-$here/build/wineprefix-i686}"
export WINEDEBUG="${WINEDEBUG:--all}"
# No debugger on a crash: under qemu winedbg would hold the crashed program for ever.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=;winedbg.exe=d}"
# A 64-bit prefix (32-bit programs run in it as on 64-bit Windows) unless WINEARCH=win32
# asks for a 32-bit Windows, where every program goes through qemu.
export WINEARCH="${WINEARCH:-win64}"
loader=/usr/lib/wine/wine64
[ "$WINEARCH" = win32 ] && loader=/usr/lib/wine/wine
mkdir -p "$WINEPREFIX"

# Inside the namespaces: the binds, qemu for i386 programs, then the command in the chroot.
inside() {
  local root="$1"; shift
  local d
  for d in /tmp /proc /dev /sys "$HOME_DIR" "$CHECKOUT"; do
    mkdir -p "$root$d"
    mount --rbind "$d" "$root$d"
  done
  local misc="$root/run/binfmt"
  mkdir -p "$misc"
  mount -t binfmt_misc binfmt_misc "$misc"
  # qemu's own entry for i386 programs (Debian registers none on amd64), with F: the
  # interpreter is opened now, from outside the chroot.
  local magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
  local mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
  [ -e "$misc/qemu-i386" ] || printf '%s' ":qemu-i386:M::$magic:$mask:$QEMU:F" > "$misc/register"
  exec chroot "$root" /usr/bin/env -C "$PWD" "$@"
}

if [ "${1:-}" = "--inside" ]; then
  shift
  inside "$@"
fi

export HOME_DIR="$HOME" CHECKOUT="$here" QEMU="$qemu"
# Runs a command of the chroot's in the namespaces.
in_chroot() { unshare --user --map-root-user --mount --propagation private "$0" --inside "$chroot_dir" "$@"; }

if [ "${1:-}" = "--wineserver" ]; then
  shift
  in_chroot /usr/lib/wine/wineserver "$@"
  exit
fi
# The first start builds the prefix; two at once would both try.
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  (
    flock 9
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      in_chroot "$loader" wineboot -i >/dev/null 2>&1 || true
      in_chroot /usr/lib/wine/wineserver -w 2>/dev/null || true
    fi
  ) 9>"$WINEPREFIX.lock"
fi
in_chroot "$loader" "$@"
