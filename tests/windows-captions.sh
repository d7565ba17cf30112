#!/usr/bin/env bash
# The window under Wine as on Linux: the Windows executable in a Wine prefix with Wine's fonts
# (no Microsoft Sans Serif) and the Linux build, each shown at display scale 1 in Xvfb with
# openbox; each caption's inked extent (its leftmost and rightmost column of ink in its box,
# as ui/Unit1.ui lays the boxes out) is the same in both windows, so none is cut under Wine.
#   tests/windows-captions.sh WINDOWS_EXE LINUX_EXE
set -euo pipefail
[ -f "$1" ] || { echo "skipped: no Windows executable at $1 (scripts/package builds it)"; exit 77; }
exe=$(realpath "$1")
linux_exe=$(realpath "$2")
source "$(dirname "$0")/harness.sh"
needs_wine
needs convert import

start_wine
start_wm openbox

# Each caption's box in the window's client area, "X Y WIDTH HEIGHT": every label's and check
# box's, as the description places them. A check box's caption starts after its indicator (13
# pixels from the box's left edge) and one pixel more.
declare -A boxes=() captions=()
for name in $(controls TLabel) $(controls TCheckBox); do
  control "$name"
  indicator=0
  [ "$control_class" != TCheckBox ] || indicator=14
  boxes[$name]="$((control_x + indicator)) $control_y $((control_width - indicator)) $control_height"
  captions[$name]=$control_caption
done
[ ${#boxes[@]} -gt 0 ] || fail "no caption found in $form_description"

# Captures the client area of the tool's window into $1 and closes the window; the rest tells
# that the tool ended.
capture() {
  local shot=$1
  shift
  tool_window
  painted "$window" "$work/painted.png"
  import -window root -crop "${WIDTH}x${HEIGHT}+$X+$Y" +repage "$shot"
  xdotool key alt+F4
  wait_until 20 "$@" || fail "$shot: the tool did not end"
}
# The leftmost and rightmost columns of ink (any colour but the box's background, its most
# common one) in box $2 of capture $1.
inked() {
  local x y w h
  read -r x y w h <<<"$2"
  convert "$1" -crop "${w}x${h}+$x+$y" +repage txt:- \
    | awk -F'[,: ]+' '!/^#/ { c = $0; sub(/.*#/, "", c); sub(/ .*/, "", c); col[NR] = $1; colour[NR] = c; n[c]++ }
                      END { for (c in n) if (n[c] > n[bg]) bg = c
                            for (i in col) if (colour[i] != bg) {
                              if (min == "" || col[i] < min) min = col[i]; if (col[i] > max) max = col[i] }
                            print (min == "" ? "none" : min " " max) }'
}

folder=$work/linux
mkdir -p "$folder"
cp "$linux_exe" "$folder/ulk-lev-selector"
env QT_QPA_PLATFORM=xcb "$folder/ulk-lev-selector" >"$work/tool.log" 2>&1 &
capture "$work/linux.png" ended $!
game="$drive_c/Jeux"
mkdir -p "$game"
cp "$exe" "$game/ulk-lev-selector.exe"
start_under_wine "$game/ulk-lev-selector.exe"
capture "$work/wine.png" wine_ended

for name in "${!boxes[@]}"; do
  box=${boxes[$name]}
  caption="$name (${captions[$name]})"
  read -r _ _ w _ <<<"$box"
  linux=$(inked "$work/linux.png" "$box")
  under_wine=$(inked "$work/wine.png" "$box")
  [ "$linux" != none ] || fail "$caption: no ink in its box in the Linux window"
  [ "$under_wine" = "$linux" ] || fail "$caption: inked columns $under_wine under Wine, $linux on Linux"
  read -r _ right <<<"$linux"
  [ "$right" -lt $((w - 1)) ] || fail "$caption: the ink reaches its box's right edge"
  echo "ok: $caption inked from $linux in both"
done
echo "PASS"
