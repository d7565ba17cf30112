#!/usr/bin/env bash
# On the desktops whose compositor draws no frames for Wayland windows, GNOME's mutter and
# weston, the plain build starts through XWayland by itself, and the desktop frames its window
# and its completion box as its others: read off the screen (tesseract), each caption bar shows
# the whole caption or a prefix of it ending in an ellipsis, and one button; a double click on
# the bar leaves the window's size as it was (weston's X window manager moves it to the
# corner all the same); the size limits sent to X are the window's size. mutter and weston run
# nested in Xvfb (a window there, which takes Xvfb's pointer and keys), mutter with GNOME's
# button layout set to offer minimize and maximize as well.
#
# Controls, on each desktop: a resizable window (xmessage) under the same caption shows more
# buttons (three on mutter, two on weston) and grows at a double click, and one whose caption
# is cut short with no ellipsis is read as cut. On mutter, where the tool's caption fits, a
# window too narrow for it is read as ending in an ellipsis.
#
#   tests/caption-bar.sh EXECUTABLE
set -euo pipefail
exe=$(realpath "$1")
source "$(dirname "$0")/harness.sh"
reader=$(dirname "$(realpath "$0")")/helpers/caption-bar.py
needs mutter weston Xwayland tesseract xmessage python3 convert xprop xdotool
if ! readelf -d "$exe" | grep -q 'NEEDED.*libQt6Gui'; then
  skip "the one-file build stays on Wayland with its own frame; this test is the plain build's"
fi
caption="ULK - Tarnwick Level Selector"
mkdir "$work/game"
cp "$exe" "$work/game/ulk-lev-selector"

start_xvfb 1024x768
export DISPLAY=$display

# output_origin SEARCH...: sets OX and OY to where the nested compositor's output window lies
# on Xvfb, the window that xdotool finds by SEARCH (the compositors name it in _NET_WM_NAME
# only, which xdotool does not search). The pointer is moved out of the window and back:
# weston takes pointer motion only once the pointer has entered its window.
output_origin() {
  wait_until 20 output_found "$@" || fail "$desktop: no output window on Xvfb"
  client "$output"
  OX=$X OY=$Y
  xdotool mousemove $((X + WIDTH + 10)) $((Y + HEIGHT + 10)) mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
}
output_found() {
  output=$(xdotool search --onlyvisible "$@" 2>/dev/null) || return 1
  output=${output%%$'\n'*}
}
# Sets BAR to the height of the caption bar over the client area of window $1. mutter says it
# (_NET_FRAME_EXTENTS); weston's frame window holds the client with a shadow margin all round
# and its theme's 6-pixel border at the sides, the caption bar at the top.
caption_bar() {
  local extents parent px py
  if [ "$desktop" = mutter ]; then
    extents=$(on_nested xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.*= //p' | tr -d ' ')
    BAR=$(cut -d, -f3 <<<"$extents")
  else
    parent=$(on_nested xwininfo -tree -id "$1" | sed -n 's/.*Parent window id: \(0x[0-9a-f]*\).*/\1/p')
    on_nested client "$parent"
    px=$X py=$Y
    on_nested client "$1"
    BAR=$(( (Y - py) - (X - px) + 6 ))
  fi
  [[ $BAR =~ ^[0-9]+$ ]] && [ "$BAR" -gt 10 ]
}
# Reads window $1's caption bar off the screen; sets reading ("whole|ellipsis|cut|unread TEXT")
# and buttons. The strip read keeps clear of the bar's top corners and its edges.
read_bar() {
  caption_bar "$1" || return 1
  on_nested client "$1" || return 1
  import -window root "$work/screen.png" 2>/dev/null || return 1
  local out
  out=$(python3 "$reader" "$work/screen.png" $((OX + X + 3)) $((OY + Y - BAR + 4)) $((WIDTH - 6)) $((BAR - 6)) "$2") || return 1
  reading=$(sed -n 's/^caption: //p' <<<"$out")
  buttons=$(sed -n 's/^buttons: //p' <<<"$out")
}
# bar_reads WINDOW CAPTION VERDICTS BUTTONS: whether window WINDOW's bar reads with one of
# VERDICTS (a pattern: whole|ellipsis) and shows BUTTONS buttons (a pattern too).
bar_reads() {
  read_bar "$1" "$2" || return 1
  [[ ${reading%% *} =~ ^($3)$ ]] && [[ $buttons =~ ^($4)$ ]]
}
# shows WINDOW CAPTION VERDICTS BUTTONS WHAT: waits until the bar reads so, or fails naming WHAT.
shows() {
  wait_until 15 bar_reads "$@" || fail "$desktop: $5: the bar reads \"${reading:-nothing}\" with ${buttons:-no} buttons"
  echo "ok ($desktop): $5: the bar reads \"$reading\", $buttons button(s)"
}
# The size limits that WM_NORMAL_HINTS tells X for window $1 equal its client area.
limits_are_size() {
  local hints min max
  hints=$(on_nested xprop -id "$1" WM_NORMAL_HINTS)
  on_nested client "$1"
  min=$(sed -n 's/.*minimum size: \([0-9]*\) by \([0-9]*\).*/\1 \2/p' <<<"$hints")
  max=$(sed -n 's/.*maximum size: \([0-9]*\) by \([0-9]*\).*/\1 \2/p' <<<"$hints")
  [ "$min" = "$WIDTH $HEIGHT" ] && [ "$max" = "$WIDTH $HEIGHT" ] \
    || fail "$desktop: $2: size limits $min to $max, the window is $WIDTH x $HEIGHT"
  echo "ok ($desktop): $2: size limits $min to $max, the window's size"
}
maximized() { [[ $(on_nested xprop -id "$1" _NET_WM_STATE 2>/dev/null) == *MAXIMIZED* ]]; }
# weston's X window manager sets no window state when it maximizes: the size tells.
grown() { maximized "$1" || ! same_size "$1" "$2"; }
same_size() { on_nested client "$1" && [ "$WIDTH x $HEIGHT" = "$2" ]; }
# Double-clicks the middle of window $1's caption bar through Xvfb, then moves the pointer off
# the bar, so that no button is lit under it when the bar is read.
double_click_bar() {
  caption_bar "$1" && on_nested client "$1" || fail "$desktop: window $1 is gone"
  xdotool mousemove $((OX + X + WIDTH / 2)) $((OY + Y - BAR / 2)) click --repeat 2 --delay 80 1
  xdotool mousemove $((OX + 5)) $((OY + 590))
}
# A double click on window $1's bar leaves it as it was; $2 names the window.
stays_at_double_click() {
  local size
  on_nested client "$1"
  size="$WIDTH x $HEIGHT"
  double_click_bar "$1"
  holds 2 same_size "$1" "$size" && ! maximized "$1" || fail "$desktop: $2: a double click on the bar changed its size or state"
  echo "ok ($desktop): $2: a double click on the bar keeps its size"
}
# A double click on window $1's bar maximizes it; $2 names the window.
grows_at_double_click() {
  local size
  on_nested client "$1"
  size="$WIDTH x $HEIGHT"
  double_click_bar "$1"
  wait_until 5 grown "$1" "$size" || fail "$desktop: $2: a double click on the bar did not maximize it"
  echo "ok ($desktop): $2: a double click on the bar maximizes it"
}
# xmessage WHAT [ARGUMENT...]: starts an xmessage window with the arguments on the nested X
# server; sets control (its process id) and control_window.
start_control() {
  local what=$1
  shift
  # Started as the child itself, not through a function: stop ends it.
  DISPLAY=$nested_display XAUTHORITY=$nested_xauthority xmessage "$@" "$what" >/dev/null 2>&1 &
  control=$!
  control_window=$(DISPLAY=$nested_display XAUTHORITY=$nested_xauthority find_window "^$(sed 's/[][\.*^$]/\\&/g' <<<"${*: -1}")\$" 20)
  [ -n "$control_window" ] || fail "$desktop: the control window did not come up"
}

# desktop_checks BUTTONS: the tool on the nested desktop, then the controls, whose bars show
# BUTTONS buttons.
desktop_checks() {
  local tool window box rc=0
  rm -f "$work/game/loadsave.dat"
  env -u QT_QPA_PLATFORM -u WAYLAND_DEBUG DISPLAY="$nested_display" XAUTHORITY="$nested_xauthority" \
      WAYLAND_DISPLAY="$wl_socket" "$work/game/ulk-lev-selector" >"$work/tool.log" 2>&1 &
  tool=$!
  window=$(on_nested find_window "^$caption\$" 30)
  [ -n "$window" ] || { cat "$work/tool.log"; fail "$desktop: the tool's window did not come up on X"; }
  echo "ok ($desktop): the plain build came up through XWayland by itself"
  shows "$window" "$caption" "whole|ellipsis" 1 "main window"
  limits_are_size "$window" "main window"
  stays_at_double_click "$window" "main window"

  on_nested client "$window"
  control Button1
  xdotool mousemove $((OX + X + control_x + control_width / 2)) $((OY + Y + control_y + control_height / 2)) click 1
  box=$(on_nested find_window '^Information$' 30)
  [ -n "$box" ] || fail "$desktop: no completion box after Apply"
  shows "$box" Information "whole|ellipsis" 1 "completion box"
  limits_are_size "$box" "completion box"
  stays_at_double_click "$box" "completion box"
  on_nested focused "$box"
  xdotool key Return
  wait_until 20 ended "$tool" || fail "$desktop: the tool did not end when the box was closed"
  wait "$tool" || rc=$?
  [ $rc = 0 ] || { cat "$work/tool.log"; fail "$desktop: the tool ended with exit code $rc"; }
  grep -q '"SPACE SPEEDWAY"' "$work/game/loadsave.dat" || fail "$desktop: the list was not written"
  echo "ok ($desktop): applied, the list written, exit code 0"

  start_control resizable -geometry 420x80+300+200 -title "$caption"
  shows "$control_window" "$caption" whole "$1" "control: a resizable window"
  grows_at_double_click "$control_window" "control: a resizable window"
  stop "$control"
  start_control cut -geometry 420x80+300+200 -title "ULK - Tarnwick Level Se"
  shows "$control_window" "$caption" cut "$1" "control: a caption cut short"
  stop "$control"
}

desktop=mutter
start_nested_mutter
output_origin --pid "$mutter"
desktop_checks 3
start_control narrow -geometry 160x80+300+200 -title "$caption"
shows "$control_window" "$caption" ellipsis 3 "control: a window too narrow for its caption"
stop "$control" "$mutter"

desktop=weston
start_weston_xwayland --width=800 --height=600
output_origin --class '^Weston Compositor$'
desktop_checks 2
