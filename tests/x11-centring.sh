#!/usr/bin/env bash
# Centred every time on a busy desktop. The tool is started STARTS times (30 unless given)
# under each window manager (openbox with its own centring off, and IceWM) while two
# processes keep both cores busy; the window manager is restarted every five starts and is
# fully up (its _NET_SUPPORTED set) before the next one. Every frame must be centred to the
# pixel, and a drag of the caption bar made right after the window was centred must stay.
# Then, under openbox, at display scale 2 (Xft.dpi 192) and with QT_SCALE_FACTOR 1.5, three
# starts each: the window and the completion box centred to within one device pixel.
#
#   tests/x11-centring.sh EXECUTABLE [STARTS]
set -euo pipefail
exe=$1
starts=${2:-30}
source "$(dirname "$0")/harness.sh"
fail() { echo "FAIL (${wm:-}, start ${n:-}): $*"; exit 1; }

start_xvfb
export DISPLAY=$display
cp "$exe" "$work/tool"
export QT_QPA_PLATFORM=xcb
for _ in 1 2; do
  sh -c 'while :; do :; done' &
done

# Starts the tool (with the given variables), waits until its window is centred (fails after
# two seconds); sets tool and window.
start_centred() {
  env "$@" "$work/tool" >/dev/null 2>&1 &
  tool=$!
  window=$(find_window '^ULK - Tarnwick Level Selector$')
  [ -n "$window" ] || fail "no window"
  framed "$window"
  centred "$window" "main window" "$slack"
}

slack=0
for wm in openbox icewm; do
  for n in $(seq "$starts"); do
    if [ $(( (n - 1) % 5 )) = 0 ]; then
      [ "$n" = 1 ] || stop_wm
      start_wm "$wm"
    fi
    start_centred
    drag_stays "$window" "main window"
    stop "$tool"
  done
  stop_wm
  echo "ok ($wm): $starts starts under load, each frame centred to the pixel, each drag stays"
done

# Scaled: the frame within one device pixel of the centre; Apply pressed through the window.
wm=openbox
start_wm "$wm"
slack=1
box_centred() { framed "$1"; centred "$1" "$scaled: completion box" 1; }
for scaled in "Xft.dpi 192" "QT_SCALE_FACTOR 1.5"; do
  for n in 1 2 3; do
    if [ "$scaled" = "Xft.dpi 192" ]; then
      echo "Xft.dpi: 192" | xrdb -nocpp -merge
      vars=(QT_SCALE_FACTOR=1) scale=2
    else
      xrdb -nocpp -remove <<<"Xft.dpi: 192" 2>/dev/null || xrdb -load /dev/null
      vars=(QT_SCALE_FACTOR=1.5) scale=1.5
    fi
    start_centred "${vars[@]}"
    apply_and_close "$window" '^Information$' "$scale" box_centred
    wait_until 10 ended "$tool" || fail "$scaled: the tool did not end when the completion box was closed"
    wait "$tool" || fail "$scaled: the tool ended with $?"
  done
  echo "ok ($wm): $scaled, 3 starts: window and completion box centred to within one device pixel"
done
xrdb -load /dev/null
