# The shell tests' harness, sourced by each (bash) test: scripts/desktop.sh (servers, windows,
# bounded waits, $work) and what only tests do: skips, the race rows, the window's controls as
# its description places them, Apply and the error boxes, the Windows build under Wine. A test
# may define its own fail() before or after sourcing this.

harness_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$harness_dir/../scripts/desktop.sh"

# skip WHY: ends the test, or the case of it that it was given, as skipped (exit code 77, which
# CTest shows as such), saying WHY in one line.
skip() {
  echo "skipped: $1"
  exit 77
}
# needs_root WHY: where the test does not run as root, ends it as skipped, saying WHY root is needed.
needs_root() {
  [ "$(id -u)" = 0 ] || skip "$1 needs root"
}

# race_builds PLAIN_BUILD [ONE_FILE_BUILD]: sets builds to "plain:PATH" and, where the one-file
# build is there, "one-file:PATH"; sets starts to RACE_STARTS (100), the starts of each race row.
race_builds() {
  builds=("plain:$(realpath "$1")")
  if [ -n "${2:-}" ] && [ -f "$2" ]; then
    builds+=("one-file:$(realpath "$2")")
  else
    echo "note: no one-file build at ${2:-(none given)}; the plain build alone"
  fi
  starts=${RACE_STARTS:-100}
  [[ $starts =~ ^[1-9][0-9]*$ ]] || fail "RACE_STARTS must be a positive number, not $starts"
}

# planted_marker MARKER_PATH_FILE: sets marker to the file, at a path built into planted code,
# in which that code records that it ran (tests/helpers/plantedmark.h). Its folder is made here
# where it is not there, open to every user and removed at the end; the folder and the file
# must be root's own, never followed.
planted_marker() {
  marker=$(<"$1")
  local dir=${marker%/*}
  if [ ! -e "$dir" ]; then
    mkdir -m 1777 "$dir"
    remove_at_exit+=("$dir")
  fi
  [ ! -L "$dir" ] && [ "$(stat -c %u "$dir")" = 0 ] || fail "$dir is not root's own folder"
  [ -f "$marker" ] || install -m 666 /dev/null "$marker"
  [ ! -L "$marker" ] && [ "$(stat -c %u "$marker")" = 0 ] || fail "$marker is not root's own file"
  chmod 666 "$marker"
}
# Lines about files planted in this test's folder, written to the marker since offset $1 (other
# tests may share the file).
marks_since() { tail -c +$(($1 + 1)) "$marker" | awk -F '\t' -v w="$work/" 'index($2, w) == 1'; }
marker_size() { stat -c %s "$marker"; }

# apply_italy FOLDER COMMAND...: starts the tool by COMMAND (its path, or a wrapper and then its
# path) on a fresh X server with openbox, ticks Italy, applies, closes the completion box and
# checks that the tool ended with exit code 0 and that FOLDER/loadsave.dat holds Italy's list.
# With APPLY_MAPS set, the tool's memory map is copied to that file while its window is up.
apply_italy() {
  local folder=$1 display xvfb wm_pid tool window rc=0 expected
  shift
  start_xvfb
  local -x DISPLAY=$display
  start_wm openbox
  rm -f "$folder/loadsave.dat"
  env -u WAYLAND_DISPLAY -u WAYLAND_DEBUG QT_QPA_PLATFORM=xcb "$@" >"$work/tool.log" 2>&1 &
  tool=$!
  window=$(find_window '^ULK - Tarnwick Level Selector$' 30)
  [ -n "$window" ] || { cat "$work/tool.log"; fail "$*: no window"; }
  painted "$window" "$work/window.png"
  # The window's own process: a wrapper's child has another.
  [ -z "${APPLY_MAPS:-}" ] || cp "/proc/$(xdotool getwindowpid "$window")/maps" "$APPLY_MAPS"
  click_control "$window" Italy
  changed "$window" "$work/window.png"
  apply_and_close "$window"
  wait_until 30 ended "$tool" || fail "$*: the tool did not end when the completion box was closed"
  wait "$tool" || rc=$?
  [ $rc = 0 ] || { cat "$work/tool.log"; fail "$*: the tool ended with exit code $rc"; }
  expected=$(printf '"ITALY"\r\n"Empty"\r\n"Empty"\r\n"Empty"\r\n"Empty"\r\n"Empty"\r\n"Empty"\r\n"Empty"\r\n' | od -An -tx1)
  [ "$(od -An -tx1 "$folder/loadsave.dat")" = "$expected" ] || fail "$*: loadsave.dat holds other bytes"
  stop "$wm_pid" "$xvfb"
}

# The tool's window as its description, ui/Unit1.ui, lays it out: the tests take every control's
# place from there (tests/helpers/form-controls.py), so that a change in Designer is a change of
# the description alone.
form_description=$harness_dir/../ui/Unit1.ui
form_controls() {
  [ -s "$work/controls" ] && return 0
  python3 "$harness_dir/helpers/form-controls.py" "$form_description" >"$work/controls" \
    || fail "the controls of $form_description cannot be read"
}
# control NAME: sets control_x, control_y, control_width and control_height to the part of the
# control NAME that shows, in the client area at scale 1, control_class to its class and
# control_caption to its caption (empty where it has none). NAME
# is the control's name in the description or its caption, as a user reads it; Form1 is the
# client area itself.
control() {
  local found
  form_controls
  found=$(awk -F '\t' -v name="$1" '$1 == name || $7 == name' "$work/controls")
  [ -n "$found" ] || fail "no control named or captioned \"$1\" in $form_description"
  [[ $found != *$'\n'* ]] || fail "more than one control named or captioned \"$1\" in $form_description"
  IFS=$'\t' read -r _ control_class control_x control_y control_width control_height control_caption <<<"$found"
}
# controls CLASS: prints the names of the controls of class CLASS, in the description's order.
controls() {
  form_controls
  awk -F '\t' -v class="$1" '$2 == class { print $1 }' "$work/controls"
}
# form_size: prints the client area's size as laid out, "WIDTH x HEIGHT".
form_size() {
  control Form1
  echo "$control_width x $control_height"
}
# click_control WINDOW NAME [SCALE]: clicks control NAME (as control takes it) of the tool's
# window WINDOW where a user would: a check box on its box, which starts at its left edge and is
# as high as the control, anything else at its middle; at that place times SCALE (1 unless
# given) where Qt scales.
click_control() {
  local x y
  control "$2"
  client "$1" || fail "window $1 is gone"
  read -r x y <<<"$(awk -v X="$X" -v Y="$Y" -v x="$control_x" -v y="$control_y" -v w="$control_width" \
                        -v h="$control_height" -v s="${3:-1}" -v box="$([ "$control_class" = TCheckBox ] && echo 1)" \
                        'BEGIN { print int(X + (box ? x + h / 2 : x + w / 2) * s), int(Y + (y + h / 2) * s) }')"
  xdotool mousemove "$x" "$y" click 1
}
# click_apply WINDOW [SCALE]: clicks the Apply button (Button1) of the tool's window WINDOW.
click_apply() { click_control "$1" Button1 "${2:-1}"; }
# apply_and_close WINDOW [CAPTION] [SCALE] [CHECK...]: clicks Apply in WINDOW, waits up to 30
# seconds for the box captioned CAPTION (a pattern; the completion box, ^Information$, unless
# given) and sets shown_box to it; runs CHECK, where given, with the box's id as its last argument;
# then closes the box with Return once it holds the focus.
apply_and_close() {
  local window=$1 caption=${2:-^Information\$} scale=${3:-1}
  shift $(( $# < 3 ? $# : 3 ))
  click_apply "$window" "$scale"
  shown_box=$(find_window "$caption" 30)
  [ -n "$shown_box" ] || fail "no box captioned $caption after Apply"
  [ $# = 0 ] || "$@" "$shown_box"
  focused "$shown_box"
  xdotool key Return
}
# expect_error_box WINDOW TEXT WHAT: waits up to 20 seconds for the tool's error box over
# WINDOW (the focused window named ULK-LEV_SELECTOR, transient for WINDOW: the task-bar entry of
# the Windows build bears that name too), then checks its text, which Qt's message boxes put
# on the clipboard at Ctrl+C (Wine hands it on to X). WHAT names the case in failures. The box
# stays open.
expect_error_box() {
  local window=$1 text=$2 what=$3
  wait_until 20 error_box_over "$window" || fail "$what: no error box"
  xdotool key ctrl+c
  wait_until 10 clipboard_is "$text" || fail "$what: the box says $(xclip -selection clipboard -o 2>/dev/null)"
}
error_box_over() {
  local box
  box=$(xdotool getwindowfocus 2>/dev/null) \
    && [ "$(xdotool getwindowname "$box" 2>/dev/null)" = ULK-LEV_SELECTOR ] \
    && [[ $(xprop -id "$box" WM_TRANSIENT_FOR 2>/dev/null) == *"$(printf '0x%x' "$1")" ]]
}
clipboard_is() { xclip -selection clipboard -o 2>/dev/null | tr -d '\r' | grep -qxF "$1"; }

# The Windows build under Wine's 64-bit loader, in a prefix of the test's own.
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
# Where Wine is missing, ends the test as skipped.
needs_wine() { [ -x "$wine" ] || skip "Wine is missing (scripts/deps --test)"; }
# start_wine [USER]: starts Xvfb, exported as DISPLAY, and makes a Wine prefix on it with Wine's
# own fonts in its Fonts folder, as Windows has its faces there; sets drive_c to the folder of
# its drive C:. With USER (root only) the prefix is that user's, in a home of the user's own,
# wine_home, under $work, which is opened that far; all that Wine runs then runs as USER with
# Wine's environment alone. Wine's processes are no children of this shell: at the end its
# server ends them.
start_wine() {
  local prefix=$work/wine group
  needs_wine
  wine_as=(env)
  if [ -n "${1:-}" ]; then
    needs setpriv
    group=$(id -gn "$1")
    chmod 711 "$work"
    wine_home=$work/home
    mkdir -m 700 "$wine_home"
    chown "$1:$group" "$wine_home"
    prefix=$wine_home/wine
    wine_as=(setpriv --reuid="$1" --regid="$group" --clear-groups env -i PATH=/usr/bin:/bin HOME="$wine_home" USER="$1")
  fi
  start_xvfb
  export DISPLAY=$display
  wine_as+=(WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY="$display")
  drive_c=$prefix/drive_c
  trap '"${wine_as[@]}" "$wineserver" -k 2>/dev/null || true; harness_cleanup' EXIT
  wine_run wineboot -i >"$work/wineboot.log" 2>&1 || { cat "$work/wineboot.log"; fail "wineboot failed"; }
  ln -sf /usr/share/wine/fonts/*.ttf "$drive_c/windows/Fonts/"
}
# wine_run ARGUMENTS...: Wine's loader with ARGUMENTS, in the prefix, as its user.
wine_run() { "${wine_as[@]}" "$wine" "$@"; }
# start_under_wine PROGRAM: starts PROGRAM (a path on this machine or on the prefix's drives)
# under Wine, from the root folder, in the background; its output goes to $work/tool.log and its
# exit code, once it ends, to $work/rc.
start_under_wine() {
  rm -f "$work/rc"
  (cd / && { code=0; wine_run "$1" >"$work/tool.log" 2>&1 || code=$?; echo $code >"$work/rc"; }) &
}
wine_ended() { [ -f "$work/rc" ]; }
# wine_exit WHAT CODE: waits up to 20 seconds for the program started under Wine to end, and
# fails unless it ended with exit code CODE (0 unless given); WHAT names the case in failures.
wine_exit() {
  wait_until 20 wine_ended || fail "$1: the tool did not end"
  [ "$(cat "$work/rc")" = "${2:-0}" ] || fail "$1: exit code $(cat "$work/rc")"
}

# tool_window [SIZE]: waits up to 30 seconds for the tool's window and sets window to it; fails
# unless its client area is SIZE ("WIDTH x HEIGHT", as the description lays it out unless
# given) and it comes to hold the focus.
tool_window() {
  local size=${1:-$(form_size)}
  window=$(find_window "^ULK - Tarnwick Level Selector\$" 30)
  [ -n "$window" ] || { cat "$work/tool.log"; fail "no window within 30 seconds"; }
  client "$window"
  [ "$WIDTH x $HEIGHT" = "$size" ] || fail "the window is $WIDTH x $HEIGHT, not $size"
  focused "$window"
}
start_session_bus
