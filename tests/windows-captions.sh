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

wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
[ -x "$wine" ] || { echo "skipped: Wine is missing (scripts/deps --test)"; exit 77; }
command -v convert >/dev/null || { echo "SKIP: ImageMagick is missing (scripts/deps --test)"; exit 77; }

export WINEPREFIX=$work/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
trap '"$wineserver" -k 2>/dev/null || true; harness_cleanup' EXIT
start_xvfb
export DISPLAY=$display
wine_prefix
start_wm openbox

# Each caption's box in the window's client area: x y width height. A check box's caption
# starts after its indicator (the 13 pixels after the box's left edge and one more).
declare -A boxes=(
  [Label3]="8 69 257 13" [Label1]="16 212 241 13" [Label2]="2 241 269 13"
  [Brazil]="30 112 83 17" [Chilly]="30 128 107 17" [Vegas]="30 144 83 17" [Woody]="30 160 83 17"
  [Death]="30 176 83 17" [SteelWorks]="30 192 67 17" [Italy]="166 112 83 17" [Japan]="166 128 83 17"
  [Junk]="166 144 83 17" [Loch]="166 160 83 17" [Space]="166 176 91 17" [Quarry]="166 192 83 17"
)

# Shows the window of the command given, captures its client area into $1 and closes it.
capture() {
  local shot=$1
  shift
  "$@" >"$work/tool.log" 2>&1 &
  local pid=$!
  window=$(find_window "ULK - Tarnwick Level Selector" 30)
  [ -n "$window" ] || fail "no window within 30 seconds: $(cat "$work/tool.log")"
  focused "$window"
  client "$window"
  [ "$WIDTH x $HEIGHT" = "271 x 287" ] || fail "$shot: the window is $WIDTH x $HEIGHT"
  painted "$window" "$work/painted.png"
  import -window root -crop "${WIDTH}x${HEIGHT}+$X+$Y" +repage "$shot"
  xdotool key alt+F4
  wait_until 20 ended "$pid" || fail "$shot: the tool did not end"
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
capture "$work/linux.png" env QT_QPA_PLATFORM=xcb "$folder/ulk-lev-selector"
game="$WINEPREFIX/drive_c/Jeux"
mkdir -p "$game"
cp "$exe" "$game/ulk-lev-selector.exe"
capture "$work/wine.png" "$wine" "$game/ulk-lev-selector.exe"

for caption in "${!boxes[@]}"; do
  box=${boxes[$caption]}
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
