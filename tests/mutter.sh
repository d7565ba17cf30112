#!/usr/bin/env bash
# On GNOME's compositor, which draws no frame for Wayland windows, and with no X server to go
# to (mutter without Xwayland, DISPLAY unset; tests/caption-bar.sh has one), the window has
# Qt's caption bar: under a headless mutter every buffer the tool attaches is larger than its
# client area as laid out, the decoration plugin is mapped and the caption is the window's. What
# a click on the caption bar's buttons does is checked where the window's code takes it
# (tst_mainwindow): a headless mutter takes no pointer input from outside.
#
#   tests/mutter.sh EXECUTABLE
set -euo pipefail
exe=$(realpath "$1")
source "$(dirname "$0")/harness.sh"
needs mutter dbus-run-session

export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
# mutter runs on a session bus of its own; the bus's runner does not end it, so its id is kept.
dbus-run-session -- sh -c 'echo $$ >"$1"; exec mutter --headless --wayland --no-x11 \
    --virtual-monitor 1024x768 --wayland-display=harness-mutter' mutter "$work/mutter.pid" \
    >"$work/mutter.log" 2>&1 &
mutter_session=$!
mutter_gone() { ! kill -0 "$(cat "$work/mutter.pid")" 2>/dev/null; }
end_mutter() {
  [ -s "$work/mutter.pid" ] && kill "$(cat "$work/mutter.pid")" 2>/dev/null
  wait_until 10 mutter_gone || kill -KILL "$(cat "$work/mutter.pid")" 2>/dev/null || true
  harness_cleanup
}
trap end_mutter EXIT
answering() { [ -S "$XDG_RUNTIME_DIR/harness-mutter" ]; }
wait_until 30 answering || { cat "$work/mutter.log"; fail "mutter did not come up"; }

env -u DISPLAY -u QT_QPA_PLATFORM WAYLAND_DISPLAY=harness-mutter WAYLAND_DEBUG=client "$exe" \
    >/dev/null 2>"$work/log" &
tool=$!
drawn() {
  awk '/\.attach\(wl_buffer/ { a = 1 } a && /wl_callback@[0-9]+\.done/ { shown = 1; exit } END { exit !shown }' "$work/log"
}
drawn_or_ended() { drawn || ended "$tool"; }
wait_until 30 drawn_or_ended || true
if ended "$tool"; then tail -5 "$work/log"; fail "the tool ended"; fi
maps=$(awk '{ print $6 }' "/proc/$tool/maps" | sort -u)
grep -q '/libbradient\.so$' <<<"$maps" || fail "no caption bar of Qt's: the decoration plugin is not mapped"
grep -q 'xdg_toplevel@[0-9]*\.set_title("ULK - Tarnwick Level Selector")' "$work/log" || fail "the caption is not the window's"
sizes=$(sed -n 's/.*create_buffer(new id wl_buffer@[0-9]*, [0-9]*, \([0-9]*\), \([0-9]*\), .*/\1 \2/p;
                s/.*wl_shm_pool@[0-9]*\.create_buffer(new id wl_buffer@[0-9]*, [0-9]*, \([0-9]*\), \([0-9]*\), .*/\1 \2/p' "$work/log" | sort -u)
[ -n "$sizes" ] || fail "no buffer was made"
control Form1
while read -r width height; do
  [ "$width" -gt "$control_width" ] && [ "$height" -gt "$control_height" ] || fail "a buffer of $width x $height is no larger than the client area"
done <<<"$sizes"
echo "ok: on mutter the tool draws its caption bar (buffers $(tr '\n' ' ' <<<"$sizes" | sed 's/ $//'))"
stop "$tool"
