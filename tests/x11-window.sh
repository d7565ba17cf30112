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
case $wm in
  openbox | icewm) ;;
  *) echo "usage: $0 EXECUTABLE openbox|icewm" >&2; exit 2 ;;
esac
source "$(dirname "$0")/harness.sh"
fail() { echo "FAIL ($wm): $*"; exit 1; }

start_xvfb
export DISPLAY=$display
start_wm "$wm"
cp "$exe" "$work/tool"
export QT_QPA_PLATFORM=xcb

# Starts the tool with the given arguments; sets tool and window, checks the placement.
start_tool() {
  "$work/tool" "$@" >/dev/null 2>&1 &
  tool=$!
  window=$(find_window '^ULK - Tarnwick Level Selector$')
  [ -n "$window" ] || fail "no window captioned 'ULK - Tarnwick Level Selector'"
  framed "$window"
  centred "$window" "main window"
  echo "ok ($wm): main window frame is centred"
}

# Qt's own options are not read: neither mirrored nor retitled.
start_tool -reverse -qwindowtitle X
painted "$window" "$work/with-options.png"
stop "$tool"

start_tool
painted "$window" "$work/plain.png"
differ=$(compare -metric AE "$work/plain.png" "$work/with-options.png" null: 2>&1 || true)
[ "$differ" = 0 ] || fail "-reverse -qwindowtitle changed $differ pixels of the window"
echo "ok ($wm): -reverse -qwindowtitle X change nothing"

# A drag of the caption bar, through the window manager: the window stays where it is put.
drag_stays "$window" "main window"
echo "ok ($wm): dragged by 90,60 and stays there"

# Apply: the completion box is centred on the screen; the tool then ends, the list written.
box_centred() { framed "$1"; centred "$1" "completion box"; }
apply_and_close "$window" '^Information$' 1 box_centred
echo "ok ($wm): completion box frame is centred"
wait_until 10 ended "$tool" || fail "the tool did not end when the completion box was closed"
wait "$tool" || fail "the tool ended with $?"
expected=$(printf '"SPACE SPEEDWAY"\r\n"Empty"\r\n"Empty"\r\n"Empty"\r\n"Empty"\r\n"Empty"\r\n"Empty"\r\n"Empty"\r\n' | od -An -tx1)
[ "$(od -An -tx1 "$work/loadsave.dat")" = "$expected" ] || fail "loadsave.dat holds other bytes"
echo "ok ($wm): applied, the list written beside the executable, exit code 0"
