#!/usr/bin/env bash
# Where the compositor draws no frame (GNOME's mutter, weston), the frame Qt draws is as GNOME
# draws its own: under mutter nested in Xvfb, at display scale 1 and 2, and under weston whose
# output is a window on Xvfb, the main window and the completion box (Apply, with nothing
# ticked) each show
#   - a header bar in libadwaita's colour (#ebebeb, what locates it on the screen: the active
#     window's), 36 rows of it over a shade row, as wide as the window inside its border;
#   - the whole caption, or a prefix of it ending in an ellipsis, as OCR (tesseract) reads it;
#   - exactly one button (a group of dark pixels right of the title), and a click on it closes
#     the box; a double click on the box's bar moves it and does not maximize it;
# and the protocol log (WAYLAND_DEBUG) shows every window's size limits equal to the size of its
# window geometry. Controls: the same checks reject the log with the limits Qt 6.4.2 sends
# (the client area's, which the first limits of each window are), a caption cut short and a bar
# with three buttons.
#
#   tests/gnome-frame.sh EXECUTABLE
set -euo pipefail
source "$(dirname "$0")/harness.sh"
[ -f "$1" ] || skip "no executable at $1 (scripts/package builds the one-file build)"
exe=$(realpath "$1")
needs mutter Xwayland gsettings weston Xvfb xdotool import convert tesseract
caption="ULK - Tarnwick Level Selector"

start_xvfb 1280x800
export DISPLAY=$display

# active_bar SHOT: sets bar to "WIDTH HEIGHT X Y" of the active window's header bar in SHOT:
# the rows of libadwaita's header bar colour that run 60 pixels or more, so that no stray pixel
# of a window's content counts.
active_bar() {
  bar=$(convert "$1" -fill black +opaque '#ebebeb' -fill white -opaque '#ebebeb' \
          -morphology Open Rectangle:60x1 -format '%@' info: 2>/dev/null | sed 's/[x+]/ /g')
  [ -n "$bar" ] && [ "${bar%% *}" -gt 1 ] 2>/dev/null
}
# A capture of the screen that holds still and shows an active bar other than $1 (a bar as
# active_bar sets it, or nothing).
settled_on_bar() {
  steady_capture root "$work/screen.png" && active_bar "$work/screen.png" && [ "$bar" != "$1" ]
}

# ink_groups BAR_IMAGE SCALE: the groups of columns holding dark pixels (the title, the buttons'
# symbols), one "FIRST LAST" line each, from the left; gaps under 10 pixels (times SCALE) join.
# The top quarter's rows are left out: the desktop shows at the rounded corners there.
ink_groups() {
  local width height
  width=$(identify -format %w "$1")
  height=$(identify -format %h "$1")
  convert "$1" -crop "${width}x$((height * 3 / 4))+0+$((height / 4))" +repage -colorspace gray -threshold 50% -negate -scale "${width}x1!" -threshold 0 -depth 8 gray:- \
    | od -An -tu1 -v | tr -s ' ' '\n' | awk -v gap=$((10 * $2)) '
        NF { x++; if ($1 > 0) { if (first == "" || x - last > gap) { if (first != "") print first, last; first = x } last = x } }
        END { if (first != "") print first, last }'
}
# read_title BAR_IMAGE FIRST LAST SCALE: the text that OCR reads between columns FIRST and LAST
# (as ink_groups counts them), below the corners' rows, made black on white and three times
# the size of scale 1.
read_title() {
  local height
  height=$(identify -format %h "$1")
  convert "$1" -crop "$(($3 - $2 + 1 + 16 * $4))x$((height * 3 / 4))+$(($2 - 1 - 8 * $4))+$((height / 4))" +repage \
    -colorspace gray -resize "$((300 / $4))%" -threshold 55% -bordercolor white -border 20 "$work/title.png"
  tesseract "$work/title.png" stdout --psm 7 2>/dev/null | tr -d '\f' | sed 's/^ *//; s/ *$//' | grep -v '^$' || true
}
# caption_or_prefix TEXT CAPTION: TEXT is CAPTION, or a prefix of it ending in an ellipsis
# (which OCR may read as three full stops).
caption_or_prefix() {
  local text=$1 whole=$2 prefix
  [ "$text" = "$whole" ] && return 0
  case $text in *…) prefix=${text%…} ;; *...) prefix=${text%...} ;; *) return 1 ;; esac
  prefix=${prefix%"${prefix##*[! ]}"}
  [ -n "$prefix" ] && [ "${whole#"$prefix"}" != "$whole" ]
}

# limits LOG: one line for each size limit and window geometry the tool sent, in order:
# "toplevel T S" (xdg_toplevel T of xdg_surface S), "min T W H", "max T W H", "geometry S W H".
# libwayland's log names objects interface@id up to 1.21 (Debian 12), interface#id since.
limits() {
  sed -n -E 's/.*-> xdg_surface[@#]([0-9]+)\.get_toplevel\(new id xdg_toplevel[@#]([0-9]+)\).*/toplevel \2 \1/p
             s/.*-> xdg_toplevel[@#]([0-9]+)\.set_(min|max)_size\(([0-9]+), ([0-9]+)\).*/\2 \1 \3 \4/p
             s/.*-> xdg_surface[@#]([0-9]+)\.set_window_geometry\(-?[0-9]+, -?[0-9]+, ([0-9]+), ([0-9]+)\).*/geometry \1 \2 \3/p' "$1"
}
# limits_agree: reads limits' lines; fails, saying where, unless every window geometry's size
# is the window's minimum and maximum size as last sent before it.
limits_agree() {
  awk '$1 == "toplevel" { surface[$2] = $3 }
       $1 == "min" { low[surface[$2]] = $3 " x " $4 }
       $1 == "max" { high[surface[$2]] = $3 " x " $4 }
       $1 == "geometry" { n++; size = $3 " x " $4
         if (low[$2] != size || high[$2] != size) { print "geometry " size ", limits " low[$2] " to " high[$2]; bad = 1; exit } }
       END { if (!n) print "no window geometry"; exit bad || !n }'
}
# As Qt 6.4.2 sends them: each window's first limits, its client area's, never corrected.
first_limits_only() {
  awk '$1 == "toplevel" { delete seen[$2 " min"]; delete seen[$2 " max"] }
       $1 == "min" || $1 == "max" { if (seen[$2 " " $1]++) next }
       { print }'
}

# check_frame WHAT CAPTION SCALE: the active bar of $work/screen.png (bar) is WHAT's frame:
# as wide as its window geometry inside the border, 36 rows high over its shade, with the
# caption or a prefix and one button. Sets button to the button's centre on the screen.
check_frame() {
  local what=$1 whole=$2 scale=$3 w h x y groups title first last
  read -r w h x y <<<"$bar"
  [ "$h" = $((36 * scale)) ] || fail "$what: the header bar is $h rows high, not $((36 * scale))"
  convert "$work/screen.png" -crop "${w}x${h}+${x}+${y}" +repage "$work/bar.png"
  groups=$(ink_groups "$work/bar.png" "$scale")
  read -r first last <<<"$(head -1 <<<"$groups")"
  [ -n "$first" ] || fail "$what: nothing is written on the header bar"
  title=$(read_title "$work/bar.png" "$first" "$last" "$scale")
  caption_or_prefix "$title" "$whole" || fail "$what: the caption reads \"$title\", not \"$whole\" or a prefix with an ellipsis"
  [ "$(wc -l <<<"$groups")" = 2 ] || fail "$what: $(( $(wc -l <<<"$groups") - 1 )) buttons on the header bar ($(tr '\n' ' ' <<<"$groups"))"
  read -r first last <<<"$(tail -1 <<<"$groups")"
  button="$((x + (first + last) / 2 - 1)) $((y + h / 2))"
  cp "$work/screen.png" "$work/$what.png"
  echo "ok: $what: \"$title\" and one button on a header bar of ${w} x ${h} over its shade"
}

# on_compositor NAME SCALE: the tool on the compositor answering on $wl_socket.
on_compositor() {
  local name=$1 scale=$2 tool main_bar rc=0 presses
  local game=$work/$name
  mkdir "$game"
  cp "$exe" "$game/ulk-lev-selector"
  xdotool mousemove 1200 790
  env -u DISPLAY WAYLAND_DISPLAY="$wl_socket" QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=client \
      "$game/ulk-lev-selector" >/dev/null 2>"$game/log" &
  tool=$!
  if ! wait_until 30 settled_on_bar ""; then
    ! ended "$tool" || fail "$name: the tool ended: $(grep -v '^\[' "$game/log" | tail -3)"
    fail "$name: no header bar in libadwaita's colour (#ebebeb) within 30 seconds"
  fi
  check_frame "$name main window" "$caption" "$scale"
  main_bar=$bar

  local x y
  read -r _ _ x y <<<"$bar"
  # Apply, in the client area below the bar and its shade row.
  control Button1
  xdotool mousemove $((x + (control_x + control_width / 2) * scale)) \
                    $((y + (37 + control_y + control_height / 2) * scale)) click 1 mousemove 1200 790
  wait_until 30 settled_on_bar "$main_bar" || fail "$name: no completion box after Apply"
  grep -q 'xdg_toplevel[@#][0-9]*\.set_title("Information")' "$game/log" || fail "$name: the active window is not the completion box"
  check_frame "$name completion box" Information "$scale"

  presses=$(grep -c 'xdg_toplevel[@#][0-9]*\.move(' "$game/log" || true)
  read -r _ _ x y <<<"$bar"
  xdotool mousemove $((x + 8 * scale)) $((y + 18 * scale)) click --repeat 2 --delay 120 1
  wait_until 10 moves_since "$game/log" $((presses + 2)) || fail "$name: a double click on the box's bar did not reach its frame"
  holds 1 no_maximize "$game/log" || fail "$name: a double click on the box's bar maximized it"
  echo "ok: $name: a double click on the box's bar moves it and maximizes nothing"

  # shellcheck disable=SC2086
  xdotool mousemove $button click 1
  wait_until 20 ended "$tool" || fail "$name: a click on the box's button did not close it"
  wait "$tool" || rc=$?
  [ "$rc" = 0 ] || fail "$name: the tool ended with exit code $rc"
  [ -s "$game/loadsave.dat" ] || fail "$name: no list written"
  echo "ok: $name: the box's one button closes it"

  local why sizes
  why=$(limits "$game/log" | limits_agree) || fail "$name: $why"
  sizes=$(limits "$game/log" | awk '$1 == "geometry" { print $3 " x " $4 }' | sort -u | sed ':a; N; s/\n/, /; ta')
  echo "ok: $name: every window's size limits equal its window geometry ($sizes)"
  ! limits "$game/log" | first_limits_only | limits_agree >/dev/null \
    || fail "$name: control: the limits of the client area pass as well"
  cp "$game/log" "$work/$name.log"
}
moves_since() { [ "$(grep -c 'xdg_toplevel[@#][0-9]*\.move(' "$1")" -ge "$2" ]; }
no_maximize() { ! grep -q 'set_maximized\|set_fullscreen' "$1"; }

for scale in 1 2; do
  # Its output larger than its default, which at scale 2 would be smaller than the window.
  MUTTER_DEBUG_DUMMY_MODE_SPECS=1024x768 start_nested_mutter "$scale"
  on_compositor "mutter-scale$scale" "$scale"
  stop "$mutter"
done
start_weston --backend=x11-backend.so --use-pixman --width=1024 --height=768
on_compositor weston 1
stop "$weston"

# Controls: a caption cut short (the main window's title, its right half painted over with the
# bar's colour) and a bar with three buttons (the bar widened, the close button copied twice
# into the room).
bar=$(active_bar "$work/mutter-scale1 main window.png" && echo "$bar")
read -r w h x y <<<"$bar"
convert "$work/mutter-scale1 main window.png" -crop "${w}x${h}+${x}+${y}" +repage "$work/bar.png"
read -r first last <<<"$(ink_groups "$work/bar.png" 1 | head -1)"
convert "$work/bar.png" -fill '#ebebeb' -draw "rectangle $(( (first + last) / 2 )),0 $w,$h" "$work/cut.png"
cut=$(read_title "$work/cut.png" "$first" "$last" 1)
! caption_or_prefix "$cut" "$caption" || fail "control: a caption cut short (\"$cut\") passes"
read -r first last <<<"$(ink_groups "$work/bar.png" 1 | tail -1)"
convert "$work/bar.png" -crop "30x${h}+$((first - 12))+0" +repage "$work/button.png"
convert "$work/bar.png" -background '#ebebeb' -gravity East -splice 66x0 -gravity NorthWest \
  "$work/button.png" -geometry "+$((first - 12 + 33))+0" -composite \
  "$work/button.png" -geometry "+$((first - 12 + 66))+0" -composite "$work/three.png"
three=$(ink_groups "$work/three.png" 1 | wc -l)
[ "$three" = 4 ] || fail "control: a bar with three buttons shows $((three - 1))"
echo "ok: controls: a cut caption (\"$cut\") is rejected, three buttons are counted, the client area's limits are rejected"
