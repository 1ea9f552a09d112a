# Sourced by the benchmarks that run Tapestrel under Wine: a private Xvfb, a fresh Wine
# prefix in $work (both gone at exit), and a desktop with a taskbar so the programs' icons
# have a notification area as on Windows. Needs root (the project); sets work, wine, WINEPREFIX.
work=$(mktemp -d)
xvfb_pid=""
cleanup() {
  WINEPREFIX="$work/prefix" /usr/lib/wine/wineserver -k 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
# shellcheck source=scripts/xvfb.sh
. scripts/xvfb.sh
start_xvfb 200 240
export WINEPREFIX="$work/prefix" WINEDEBUG=-all
wine=/usr/lib/wine/wine64
"$wine" wineboot -i >/dev/null 2>&1
"$wine" explorer /desktop=Bench,1280x800 >/dev/null 2>&1 &
sleep 3

# An install tree whose library holds n backgrounds (files that need not exist), the
# changer off: only the waiting program is measured.
install() { # folder n
  mkdir -p "$1"
  cp -r "$root/dist/x86-64/." "$1/"
  "$wine" "$1/tapestrel.exe" autoexit >/dev/null 2>&1 || true
  local data
  data=$(find "$1" -mindepth 1 -maxdepth 1 -type d ! -name help ! -name calendars | head -1)
  python3 - "$data/bglib.cfg" "$2" "$data/setting.cfg" <<'PY'
import sys
path, n, setting = sys.argv[1], int(sys.argv[2]), sys.argv[3]
with open(path, "wb") as f:
    for i in range(n):
        f.write(b"<fn>C:\\pictures\\holiday %06d.jpg</fn><ctg>0</ctg><w>4000</w><h>3000</h><sz>2500000</sz><pos>0</pos>\r\n" % i)
    f.write(b"<fn></fn><ctg>0</ctg><w>0</w><h>0</h><sz>0</sz><pos>0</pos>\r\n")
data = bytearray(open(setting, "rb").read())
data[0] = 0  # the changer: off
open(setting, "wb").write(bytes(data))
PY
}
