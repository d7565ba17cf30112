#!/usr/bin/env bash
# The window at the desktop's edges, under real window managers:
# - on a screen smaller than the window both ways (260 x 280), the frame's left and top edges are
#   at 0, so that the caption bar and its close button can be reached: under openbox, and under
#   tests/helpers/earlywm.c, which tells the window a false position before it maps it;
# - the completion box and the error box are boxes of the window, not task-bar entries of their
#   own (IceWM lists every window not marked otherwise, transient ones included);
# - a request to make the window fullscreen or to maximize it (IceWM's window menu, a pager)
#   leaves it as it is: of the size laid out, the same pixels, the hidden memo still hidden.
#
#   tests/x11-edges.sh EXECUTABLE EARLYWM
set -euo pipefail
source "$(dirname "$0")/harness.sh"
export QT_QPA_PLATFORM=xcb
mkdir "$work/game"
cp "$1" "$work/game/tool"

start_tool() {
  "$work/game/tool" >"$work/tool.log" 2>&1 &
  tool=$!
  window=$(find_window '^ULK - Tarnwick Level Selector$')
  [ -n "$window" ] || { cat "$work/tool.log"; fail "$wm: no window"; }
  framed "$window"
}

# The small screen, under openbox and under a window manager that tells a window, before it is
# mapped, a position in a frame it has not made, as openbox does when asked for the frame early.
start_xvfb 260x280
export DISPLAY=$display
at_origin() { read -r x y _ <<<"$(frame "$window")"; [ "$x $y" = "0 0" ]; }
for wm in openbox "$2"; do
  start_wm "$wm"
  start_tool
  wait_until 3 at_origin || fail "${wm##*/}, 260 x 280 screen: frame at $(frame "$window"), not at 0,0"
  stop "$tool"
  echo "ok (${wm##*/}): a screen smaller than the window: the frame at 0,0"
  stop_wm
done
stop "$xvfb"

# A box of the window: framed, no task-bar entry, transient for the window.
box_of_window() {
  local states
  framed "$1"
  states=$(xprop -id "$1" _NET_WM_STATE)
  grep -q _NET_WM_STATE_SKIP_TASKBAR <<<"$states" || fail "$wm: the $box_case box is a task-bar entry ($states)"
  [ "$(xprop -id "$1" WM_TRANSIENT_FOR | sed -n 's/.*window id # //p')" = "$(printf '0x%x' "$window")" ] \
    || fail "$wm: the $box_case box does not belong to the window"
}

start_xvfb
export DISPLAY=$display
for wm in icewm openbox; do
  start_wm "$wm"
  start_tool
  painted "$window" "$work/before.png"
  for request in fullscreen "maximized_vert,maximized_horz"; do
    wmctrl -i -r "$window" -b add,"$request"
    # The request is taken back as soon as it arrives; give the window manager time to act on
    # it before the window is looked at.
    wait_until 2 false || true
    painted "$window" "$work/after.png"
    client "$window"
    [ "$WIDTH x $HEIGHT" = "$(form_size)" ] || fail "$wm: after a $request request the window is $WIDTH x $HEIGHT"
    [ "$(compare -metric AE "$work/before.png" "$work/after.png" null: 2>&1)" = 0 ] \
      || fail "$wm: after a $request request the window shows other pixels"
    ! xprop -id "$window" _NET_WM_STATE | grep -q -e FULLSCREEN -e MAXIMIZED \
      || fail "$wm: the window stays in the state $request"
    echo "ok ($wm): a $request request leaves the window as it is"
  done

  # The boxes: the completion box, then (a folder at the list's name) the error box.
  for box_case in completion error; do
    if [ "$box_case" = error ]; then
      wait_until 10 ended "$tool" || fail "$wm: the tool did not end after the completion box"
      rm "$work/game/loadsave.dat"
      mkdir "$work/game/loadsave.dat"
      start_tool
      caption='^ULK-LEV_SELECTOR$'
    else
      caption='^Information$'
    fi
    apply_and_close "$window" "$caption" 1 box_of_window
    echo "ok ($wm): the $box_case box belongs to the window and is no task-bar entry"
  done
  stop "$tool"
  rmdir "$work/game/loadsave.dat"
  stop_wm
done
