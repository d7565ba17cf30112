#!/usr/bin/env bash
# On Wayland the window has its caption bar and close button: under a headless weston Qt draws
# the frame (with Mesa's software EGL, or in shared memory in the one-file build), so every
# buffer the tool attaches is larger than its client area as laid out, and the decoration plugin
# is mapped (inside the one-file build). Where EGL does not work on the Wayland display and an
# X display is named too, the plain executable comes up on X instead, framed by the window
# manager, whatever the session type says (Qt tries Wayland first wherever WAYLAND_DISPLAY is
# set); the one-file build stays on Wayland and draws its frame without EGL. Where xkbcommon's
# keyboard descriptions are missing (hidden in a private mount namespace, as root), the tool
# comes up on X and takes keys there, or, without X, says so in one line and ends with exit
# code 1; where only a compositor answers and Qt's Wayland plugin is missing, it says that in
# one line.
#
#   tests/wayland-frame.sh frame EXECUTABLE [--through COMMAND...]
#   tests/wayland-frame.sh hidden-files EXECUTABLE
# frame: the frame with EGL at hand and without; hidden-files: the keyboard descriptions or
# Qt's Wayland plugin hidden (root). With --through, the tool is started by COMMAND (given the
# executable and the environment) and only its frame on Wayland is checked:
# tests/fresh-debian.sh runs it in a Debian root.
set -euo pipefail
case=${1:-}
exe=$(realpath "$2")
through=()
[ "${3:-}" != --through ] || through=("${@:4}")
source "$(dirname "$0")/harness.sh"
case $case in
  frame) ;;
  hidden-files) needs_root "hiding the keyboard descriptions and Qt's Wayland plugin in a mount namespace" ;;
  *) echo "usage: $0 frame EXECUTABLE [--through COMMAND...] | hidden-files EXECUTABLE" >&2; exit 2 ;;
esac

start_weston --backend=headless-backend.so
one_file=yes
readelf -d "$exe" | grep -q 'NEEDED.*libQt6Gui' && one_file=""

# Starts the tool (the command given, with the environment given) on weston and checks that it
# draws its frame there; $1 names the case.
framed_on_wayland() {
  local name=$1 tool maps sizes
  shift
  env -u DISPLAY WAYLAND_DISPLAY=$wl_socket QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=client "$@" "${through[@]}" "$exe" \
      >/dev/null 2>"$work/log" &
  tool=$!
  wait_until 20 drawn_or_ended || true
  if ended "$tool"; then tail -5 "$work/log"; fail "$name: the tool ended"; fi
  maps=$(awk '{ print $6 }' "/proc/$tool/maps" | sort -u)
  stop "$tool"
  # The one-file tool has the decoration plugin inside: its buffers alone tell. It has no client
  # buffer integration either, and asks for none to draw its frame, so Qt has nothing to say.
  [ -n "$one_file" ] || grep -q '/libbradient\.so$' <<<"$maps" \
    || fail "$name: the decoration plugin is not mapped: $(grep -E 'Failed|error' "$work/log" | head -3)"
  [ -z "$one_file" ] || ! grep -q 'client buffer integration' "$work/log" \
    || fail "$name: Qt looked for a client buffer integration: $(grep -m2 'buffer integration' "$work/log")"
  sizes=$(sed -n 's/.*create_buffer(new id wl_buffer[@#][0-9]*, [0-9]*, \([0-9]*\), \([0-9]*\), .*/\1 \2/p' "$work/log" | sort -u)
  [ -n "$sizes" ] || fail "$name: no buffer was made"
  control Form1
  while read -r width height; do
    [ "$width" -gt "$control_width" ] && [ "$height" -gt "$control_height" ] || fail "$name: a buffer of $width x $height is no larger than the client area"
  done <<<"$sizes"
  echo "ok: $name: on Wayland the tool draws its frame (buffers $(tr '\n' ' ' <<<"$sizes"| sed 's/ $//'))"
}
# Drawn: a buffer attached, committed and shown, as weston's answer to the frame callback says.
# libwayland's log names objects interface@id up to 1.21 (Debian 12), interface#id since.
drawn() {
  grep -qs 'wl_surface[@#][0-9]*\.commit' "$work/log" && grep -qs 'create_buffer\|wl_drm\|zwp_linux' "$work/log" \
    && awk '/\.attach\(wl_buffer/ { a = 1 } a && /wl_callback[@#][0-9]+\.done/ { shown = 1; exit } END { exit !shown }' "$work/log"
}
drawn_or_ended() { drawn || ended "$tool"; }

if [ "$case" = frame ]; then
  framed_on_wayland "EGL at hand"
  [ ${#through[@]} = 0 ] || exit 0
fi

start_xvfb
export DISPLAY=$display
start_wm openbox

# Starts the tool (the command given) and checks that its window comes up on X with a frame;
# $1 names the case.
framed_on_x() {
  local name=$1 tool window extents
  shift
  "$@" "$exe" >"$work/log2" 2>&1 &
  tool=$!
  window=$(find_window '^ULK - Tarnwick Level Selector$')
  [ -n "$window" ] || { cat "$work/log2"; fail "$name: no window came up on X"; }
  wait_until 10 has_frame_extents "$window" || true
  extents=$(xprop -id "$window" _NET_FRAME_EXTENTS | sed -n 's/.*= //p')
  [ -n "$extents" ] && [ "$extents" != "0, 0, 0, 0" ] || fail "$name: the window on X has no frame"
  focused "$window"
  xdotool key Tab Tab space
  ! ended "$tool" || fail "$name: the tool ended at a key"
  stop "$tool"
  echo "ok: $name: the tool comes up on X with a frame ($extents) and takes keys"
}

# EGL unusable: no EGL vendor library at all. The plain executable's Qt needs EGL for the frame
# and goes to X; the one-file build draws it without.
if [ "$case" = frame ]; then
  no_egl=__EGL_VENDOR_LIBRARY_FILENAMES="$work/no-such-vendor.json"
  if [ -n "$one_file" ]; then
    framed_on_wayland "EGL not working" "$no_egl"
  else
    for session in unset wayland x11 tty; do
      session_type=(XDG_SESSION_TYPE="$session")
      [ "$session" = unset ] && session_type=(-u XDG_SESSION_TYPE)
      framed_on_x "EGL not working on Wayland, session type $session" env -u QT_QPA_PLATFORM "${session_type[@]}" \
          WAYLAND_DISPLAY="$wl_socket" "$no_egl"
    done
    # weston draws no frames, so Qt's own choice of Wayland goes to X wherever X answers, EGL or
    # not. Named, Wayland is kept where EGL works (the last "EGL at hand" case's platform); only
    # the EGL probe sends it to X.
    framed_on_x "EGL not working on Wayland, Wayland named" env QT_QPA_PLATFORM="wayland-egl;xcb" \
        WAYLAND_DISPLAY="$wl_socket" "$no_egl"
  fi
  exit 0
fi

framed_on_x "keyboard descriptions missing, an X display named" \
    hidden /usr/share/X11 env -u QT_QPA_PLATFORM WAYLAND_DISPLAY="$wl_socket"

# Ends by itself within 20 seconds with exit code 1 and the one line $2; $1 names the case.
says_and_ends() {
  local name=$1 line=$2 tool rc=0
  shift 2
  "$@" >"$work/out" 2>&1 &
  tool=$!
  wait_until 20 ended "$tool" || fail "$name: the tool did not end"
  wait "$tool" || rc=$?
  [ "$rc" = 1 ] && [ "$(cat "$work/out")" = "$line" ] || fail "$name: exit code $rc, said: $(cat "$work/out")"
  echo "ok: $name: one line and exit code 1"
}
says_and_ends "keyboard descriptions missing, Wayland only" \
    "$(basename "$exe"): cannot take keys on Wayland: xkbcommon's keyboard descriptions are missing (/usr/share/X11/xkb, Debian's package xkb-data)" \
    hidden /usr/share/X11 env -u QT_QPA_PLATFORM -u DISPLAY WAYLAND_DISPLAY="$wl_socket" "$exe"
# The one-file tool has its Wayland platform inside; the system's build, in Qt's plugin folder.
if [ -z "$one_file" ]; then
  plugins=$(qtpaths6 --plugin-dir)
  says_and_ends "Qt's Wayland plugin missing, Wayland only" \
    "$(basename "$exe"): Qt's Wayland platform plugin is missing (Debian's package qt6-wayland)" \
    hidden "$plugins/platforms" env -u QT_QPA_PLATFORM -u DISPLAY WAYLAND_DISPLAY="$wl_socket" "$exe"
fi
