# Sourced: start_xvfb FIRST LAST [WxH] starts a private Xvfb (1280 x 800 unless told, wider
# than 4:3 as most screens are) on the first free display number in that range, exports
# DISPLAY and sets xvfb_pid; nothing is started when none is free.
start_xvfb() {
  local n size="${3:-1280x800}"
  xvfb_pid=""
  for n in $(seq "$1" "$2"); do
    [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 "${size}x24" -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    sleep 1
    if kill -0 "$xvfb_pid" 2>/dev/null; then export DISPLAY=":$n"; return; fi
    xvfb_pid=""
  done
}
