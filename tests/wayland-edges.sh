#!/usr/bin/env bash
# Where Wayland is tried first, the tool's own checks never leave it without a word: where EGL
# does not work on the Wayland display and DISPLAY names no live X server, it runs on Wayland;
# where the keyboard descriptions are missing (hidden, as root) and the X display named does not
# answer, it says both in one line; where QT_QPA_PLATFORM names Wayland in capitals (as Qt
# allows) without keyboard descriptions and an X server answers, it comes up on X; and a
# Wayland socket that takes connections and never answers is given up after five seconds with
# one line naming it.
#
#   tests/wayland-edges.sh compositor|hidden-keyboard EXECUTABLE
# compositor: EGL not working on it with no live X server, and the silent socket;
# hidden-keyboard: the keyboard descriptions hidden in a mount namespace (root).
set -euo pipefail
case=${1:-}
exe=$(realpath "$2")
source "$(dirname "$0")/harness.sh"
case $case in
  compositor) needs python3 ;;
  hidden-keyboard) needs_root "hiding the keyboard descriptions in a mount namespace" ;;
  *) echo "usage: $0 compositor|hidden-keyboard EXECUTABLE" >&2; exit 2 ;;
esac
program=$(basename "$exe")
dead_x=$(unused_display)

start_weston --backend=headless-backend.so

# Ends by itself within $2 seconds with exit code 1 and the one line $3; $1 names the case.
says_and_ends() {
  local name=$1 within=$2 line=$3 tool rc=0
  shift 3
  "$@" >"$work/out" 2>&1 &
  tool=$!
  wait_until "$within" ended "$tool" || { stop "$tool"; fail "$name: the tool did not end within $within seconds"; }
  wait "$tool" || rc=$?
  [ "$rc" = 1 ] && [ "$(cat "$work/out")" = "$line" ] || fail "$name: exit code $rc, said: $(cat "$work/out")"
  echo "ok: $name: one line and exit code 1"
}

if [ "$case" = compositor ]; then
  env -u QT_QPA_PLATFORM DISPLAY="$dead_x" WAYLAND_DISPLAY="$wl_socket" WAYLAND_DEBUG=client \
      __EGL_VENDOR_LIBRARY_FILENAMES="$work/no-such-vendor.json" "$exe" >/dev/null 2>"$work/log" &
  tool=$!
  titled() { grep -qs 'xdg_toplevel@[0-9]*\.set_title("ULK - Tarnwick Level Selector")' "$work/log"; }
  titled_or_ended() { titled || ended "$tool"; }
  wait_until 20 titled_or_ended || true
  if ended "$tool"; then fail "EGL not working, X display $dead_x dead: the tool ended: $(grep -v '^\[' "$work/log" | tail -3)"; fi
  titled || fail "EGL not working, X display $dead_x dead: no window on Wayland within 20 seconds"
  stop "$tool"
  echo "ok: EGL not working on Wayland, X display $dead_x dead: the tool runs on Wayland"

  # A socket that takes every connection and never says a word.
  silent=$XDG_RUNTIME_DIR/silent
  python3 -c '
import socket, sys
s = socket.socket(socket.AF_UNIX)
s.bind(sys.argv[1])
s.listen(16)
held = []
while True:
    held.append(s.accept())' "$silent" &
  wait_until 10 test -S "$silent" || fail "the silent socket did not come up"
  says_and_ends "a Wayland socket that never answers" 15 "$program: the Wayland compositor silent does not answer" \
      env -u QT_QPA_PLATFORM -u DISPLAY WAYLAND_DISPLAY=silent "$exe"
  exit 0
fi

says_and_ends "keyboard descriptions missing, X display $dead_x dead" 20 \
    "$program: cannot take keys on Wayland: xkbcommon's keyboard descriptions are missing (/usr/share/X11/xkb, Debian's package xkb-data), and the X display $dead_x does not answer" \
    hidden /usr/share/X11 env -u QT_QPA_PLATFORM DISPLAY="$dead_x" WAYLAND_DISPLAY="$wl_socket" "$exe"

start_xvfb
export DISPLAY=$display
start_wm openbox
hidden /usr/share/X11 env QT_QPA_PLATFORM=Wayland DISPLAY="$display" WAYLAND_DISPLAY="$wl_socket" \
    "$exe" >"$work/log2" 2>&1 &
tool=$!
window=$(find_window '^ULK - Tarnwick Level Selector$')
[ -n "$window" ] || { stop "$tool"; fail "QT_QPA_PLATFORM=Wayland, keyboard descriptions missing: no window on X: $(tail -3 "$work/log2")"; }
focused "$window"
xdotool key Tab space
holds 1 child "$tool" || fail "QT_QPA_PLATFORM=Wayland, keyboard descriptions missing: the tool ended at a key"
stop "$tool"
echo "ok: QT_QPA_PLATFORM=Wayland, keyboard descriptions missing: the tool comes up on X and takes keys"
