#!/usr/bin/env bash
# The tool's window under a real X server and window manager (openbox with its own centring
# off, or IceWM): the frame centred once at the first show, a drag of the caption bar that
# stays, the completion box centred on the screen, the list written beside the executable,
# and Qt's own command-line options ignored.
#
#   tests/x11-window.sh EXECUTABLE openbox|icewm
set -euo pipefail
exe=$1
wm=$2
work=$(mktemp -d)
display=:$(( 400 + RANDOM % 200 ))
pids=()
cleanup() { kill "${pids[@]}" 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
fail() { echo "FAIL ($wm): $*"; exit 1; }

Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=$display
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
case $wm in
  openbox)
    sed 's#<center>yes</center>#<center>no</center>#' /etc/xdg/openbox/rc.xml >"$work/rc.xml"
    openbox --config-file "$work/rc.xml" >/dev/null 2>&1 &
    ;;
  icewm) HOME=$work icewm >/dev/null 2>&1 & ;;
  *) echo "usage: $0 EXECUTABLE openbox|icewm" >&2; exit 2 ;;
esac
pids+=($!)
sleep 1
cp "$exe" "$work/tool"
export QT_QPA_PLATFORM=xcb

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
centred() {
  read -r x y w h <<<"$(frame "$1")"
  local ex=$(( (1024 - w) / 2 )) ey=$(( (768 - h) / 2 ))
  [ "$x $y" = "$ex $ey" ] || fail "$2 frame at $x,$y ($w x $h), centred would be $ex,$ey"
  echo "ok ($wm): $2 frame at $x,$y ($w x $h) is centred"
}

# Starts the tool with the given arguments; sets tool and window, checks the placement.
start_tool() {
  "$work/tool" "$@" >/dev/null 2>&1 &
  tool=$!
  pids+=($tool)
  window=$(find_window '^ULK - Tarnwick Level Selector$')
  [ -n "$window" ] || fail "no window captioned 'ULK - Tarnwick Level Selector'"
  framed "$window"
  sleep 0.5
  centred "$window" "main window"
}

# Qt's own options are not read: neither mirrored nor retitled.
start_tool -reverse -qwindowtitle X
import -window "$window" "$work/with-options.png"
kill "$tool"; wait "$tool" 2>/dev/null || true

start_tool
import -window "$window" "$work/plain.png"
differ=$(compare -metric AE "$work/plain.png" "$work/with-options.png" null: 2>&1 || true)
[ "$differ" = 0 ] || fail "-reverse -qwindowtitle changed $differ pixels of the window"
echo "ok ($wm): -reverse -qwindowtitle X change nothing"

# A drag of the caption bar, through the window manager: the window stays where it is put.
read -r x y w h <<<"$(frame "$window")"
client "$window"
xdotool mousemove $((X + 100)) $(( (y + Y) / 2 )) mousedown 1
for _ in $(seq 10); do xdotool mousemove_relative -- 9 6; sleep 0.03; done
xdotool mouseup 1
sleep 1.5
read -r nx ny _ _ <<<"$(frame "$window")"
[ "$nx $ny" = "$((x + 90)) $((y + 60))" ] || fail "after a drag by 90,60 from $x,$y the frame is at $nx,$ny"
echo "ok ($wm): dragged to $nx,$ny and stays there"

# Apply: the completion box is centred on the screen; the tool then ends, the list written.
client "$window"
xdotool mousemove $((X + 136)) $((Y + 272)) click 1
box=$(find_window '^Information$')
[ -n "$box" ] || fail "no completion box"
framed "$box"
sleep 0.5
centred "$box" "completion box"
xdotool key Return
for _ in $(seq 100); do kill -0 "$tool" 2>/dev/null || break; sleep 0.05; done
wait "$tool" || fail "the tool ended with $?"
expected=$(printf '"SPACE SPEEDWAY"\r\n"Empty"\r\n"Empty"\r\n"Empty"\r\n"Empty"\r\n"Empty"\r\n"Empty"\r\n"Empty"\r\n' | od -An -tx1)
[ "$(od -An -tx1 "$work/loadsave.dat")" = "$expected" ] || fail "loadsave.dat holds other bytes"
echo "ok ($wm): applied, the list written beside the executable, exit code 0"
