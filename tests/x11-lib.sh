# Helpers for the shell tests that run the tool under Xvfb and a window manager; sourced.
# Expects DISPLAY to be set and fail() to be defined by the test.

# Starts Xvfb on $1 (with -noreset where $2 is given) and waits until it answers; sets xvfb.
start_xvfb() {
  Xvfb "$1" -screen 0 1024x768x24 -nolisten tcp ${2:+-noreset} >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 100); do DISPLAY=$1 xdpyinfo >/dev/null 2>&1 && return 0; sleep 0.1; done
  fail "Xvfb $1 did not start"
}

# Starts window manager $1 (openbox with its own centring off, or icewm), with its files in
# folder $2, and waits until it has said what it supports (_NET_SUPPORTED); sets wm_pid.
start_wm() {
  case $1 in
    openbox)
      sed 's#<center>yes</center>#<center>no</center>#' /etc/xdg/openbox/rc.xml >"$2/rc.xml"
      openbox --config-file "$2/rc.xml" >/dev/null 2>&1 &
      ;;
    icewm) HOME=$2 icewm >/dev/null 2>&1 & ;;
    *) fail "unknown window manager $1" ;;
  esac
  wm_pid=$!
  for _ in $(seq 200); do
    xprop -root _NET_SUPPORTED 2>/dev/null | grep -q _NET_FRAME_EXTENTS && return 0
    sleep 0.05
  done
  fail "$1 did not come up"
}

# Ends the window manager started last and clears what it supported, so that start_wm waits
# for the next one.
stop_wm() {
  kill "$wm_pid" 2>/dev/null || true
  wait "$wm_pid" 2>/dev/null || true
  xprop -root -remove _NET_SUPPORTED 2>/dev/null || true
}

# The first visible window named $1 (a pattern), waited for up to 20 seconds.
find_window() {
  timeout 20 xdotool search --sync --onlyvisible --name "$1" | head -n 1 || true
}
# Sets X, Y, WIDTH and HEIGHT to window $1's client area on the screen.
client() {
  eval "$(xwininfo -id "$1" | awk '/Absolute upper-left X/ { print "X=" $4 } /Absolute upper-left Y/ { print "Y=" $4 }
                                  /^ *Width/ { print "WIDTH=" $2 } /^ *Height/ { print "HEIGHT=" $2 }')"
}
# Prints the frame's left, top, width and height of window $1.
frame() {
  local extents l r t b
  extents=$(xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.*= //p' | tr -d ' ')
  IFS=, read -r l r t b <<<"${extents:-0,0,0,0}"
  client "$1"
  echo "$((X - l)) $((Y - t)) $((WIDTH + l + r)) $((HEIGHT + t + b))"
}
# Waits until the window manager has told window $1 its frame.
framed() {
  for _ in $(seq 100); do
    xprop -id "$1" _NET_FRAME_EXTENTS | grep -q = && return 0
    sleep 0.05
  done
  fail "no frame extents for window $1"
}
# Fails unless window $1's frame is centred on the 1024 x 768 screen, to within $3 pixels
# (0 where not given); $2 names the window.
centred() {
  local x y w h
  read -r x y w h <<<"$(frame "$1")"
  local ex=$(( (1024 - w) / 2 )) ey=$(( (768 - h) / 2 )) slack=${3:-0}
  local dx=$(( x - ex )) dy=$(( y - ey ))
  [ ${dx#-} -le "$slack" ] && [ ${dy#-} -le "$slack" ] \
    || fail "$2 frame at $x,$y ($w x $h), centred would be $ex,$ey"
}
# Drags window $1 by its caption bar by 90,60 and fails unless it stays there.
drag_stays() {
  local x y w h nx ny
  read -r x y w h <<<"$(frame "$1")"
  client "$1"
  xdotool mousemove $((X + 100)) $(( (y + Y) / 2 )) mousedown 1
  for _ in $(seq 10); do xdotool mousemove_relative -- 9 6; sleep 0.03; done
  xdotool mouseup 1
  sleep 1
  read -r nx ny _ _ <<<"$(frame "$1")"
  [ "$nx $ny" = "$((x + 90)) $((y + 60))" ] || fail "$2: after a drag by 90,60 from $x,$y the frame is at $nx,$ny"
}
