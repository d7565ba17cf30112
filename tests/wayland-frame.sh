#!/usr/bin/env bash
# On Wayland the window has its caption bar and close button: under a headless weston (with
# Mesa's software EGL) Qt draws the frame, so every buffer the tool attaches is larger than
# its 271 x 287 client area, and the decoration plugin is mapped. Where EGL does not work on
# the Wayland display and an X display is named too, the tool comes up on X instead, framed
# by the window manager.
#
#   tests/wayland-frame.sh EXECUTABLE
set -euo pipefail
exe=$(realpath "$1")
source "$(dirname "$0")/harness.sh"

start_weston --backend=headless-backend.so

env -u DISPLAY WAYLAND_DISPLAY=$wl_socket QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=client "$exe" \
    >/dev/null 2>"$work/log" &
tool=$!
# Drawn: a buffer attached, committed and shown, as weston's answer to the frame callback says.
drawn() {
  grep -qs 'wl_surface@[0-9]*\.commit' "$work/log" && grep -qs 'create_buffer\|wl_drm\|zwp_linux' "$work/log" \
    && awk '/\.attach\(wl_buffer/ { a = 1 } a && /wl_callback@[0-9]+\.done/ { shown = 1; exit } END { exit !shown }' "$work/log"
}
drawn_or_ended() { drawn || ended "$tool"; }
wait_until 20 drawn_or_ended || true
if ended "$tool"; then tail -5 "$work/log"; fail "the tool ended"; fi
maps=$(awk '{ print $6 }' "/proc/$tool/maps" | sort -u)
stop "$tool"
grep -q '/libbradient\.so$' <<<"$maps" || fail "the decoration plugin is not mapped: $(grep -E 'Failed|error' "$work/log" | head -3)"
sizes=$(sed -n 's/.*create_buffer(new id wl_buffer@[0-9]*, [0-9]*, \([0-9]*\), \([0-9]*\), .*/\1 \2/p' "$work/log" | sort -u)
[ -n "$sizes" ] || fail "no buffer was made"
while read -r width height; do
  [ "$width" -gt 271 ] && [ "$height" -gt 287 ] || fail "a buffer of $width x $height is no larger than the client area"
done <<<"$sizes"
echo "ok: on Wayland the tool draws its frame (buffers $(tr '\n' ' ' <<<"$sizes"| sed 's/ $//'), decoration plugin mapped)"

# EGL unusable: no EGL vendor library at all.
start_xvfb
export DISPLAY=$display
start_wm openbox
env -u QT_QPA_PLATFORM XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY=$wl_socket \
    __EGL_VENDOR_LIBRARY_FILENAMES=$work/no-such-vendor.json "$exe" >"$work/log2" 2>&1 &
tool=$!
window=$(find_window '^ULK - Tarnwick Level Selector$')
[ -n "$window" ] || { cat "$work/log2"; fail "without EGL, no window came up on X"; }
wait_until 10 has_frame_extents "$window" || true
extents=$(xprop -id "$window" _NET_FRAME_EXTENTS | sed -n 's/.*= //p')
[ -n "$extents" ] && [ "$extents" != "0, 0, 0, 0" ] || fail "the window on X has no frame"
stop "$tool"
echo "ok: where EGL does not work on Wayland, the tool comes up on X with a frame ($extents)"
