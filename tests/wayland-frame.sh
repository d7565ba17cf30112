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
runtime=$(mktemp -d)
chmod 700 "$runtime"
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true; rm -rf "$runtime"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

export XDG_RUNTIME_DIR=$runtime
socket=wayland-frame
weston --backend=headless-backend.so --socket=$socket --idle-time=0 >"$runtime/weston.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -S "$runtime/$socket" ] && break; sleep 0.1; done
[ -S "$runtime/$socket" ] || { cat "$runtime/weston.log"; fail "weston did not start"; }

env -u DISPLAY WAYLAND_DISPLAY=$socket QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=client "$exe" \
    >/dev/null 2>"$runtime/log" &
tool=$!
pids+=($tool)
for _ in $(seq 200); do
  grep -q 'wl_surface@[0-9]*\.commit' "$runtime/log" && grep -q 'create_buffer\|wl_drm\|zwp_linux' "$runtime/log" && break
  kill -0 "$tool" 2>/dev/null || { cat "$runtime/log" | tail -5; fail "the tool ended"; }
  sleep 0.05
done
sleep 0.5
maps=$(awk '{ print $6 }' "/proc/$tool/maps" | sort -u)
kill "$tool"
grep -q '/libbradient\.so$' <<<"$maps" || fail "the decoration plugin is not mapped: $(grep -E 'Failed|error' "$runtime/log" | head -3)"
sizes=$(sed -n 's/.*create_buffer(new id wl_buffer@[0-9]*, [0-9]*, \([0-9]*\), \([0-9]*\), .*/\1 \2/p' "$runtime/log" | sort -u)
[ -n "$sizes" ] || fail "no buffer was made"
while read -r width height; do
  [ "$width" -gt 271 ] && [ "$height" -gt 287 ] || fail "a buffer of $width x $height is no larger than the client area"
done <<<"$sizes"
echo "ok: on Wayland the tool draws its frame (buffers $(tr '\n' ' ' <<<"$sizes"| sed 's/ $//'), decoration plugin mapped)"

# EGL unusable: no EGL vendor library at all.
display=:$(( 850 + RANDOM % 50 ))
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do DISPLAY=$display xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
HOME=$runtime DISPLAY=$display openbox >/dev/null 2>&1 &
pids+=($!)
sleep 1
env -u QT_QPA_PLATFORM XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY=$socket DISPLAY=$display \
    __EGL_VENDOR_LIBRARY_FILENAMES=$runtime/no-such-vendor.json "$exe" >"$runtime/log2" 2>&1 &
tool=$!
pids+=($tool)
window=$(DISPLAY=$display timeout 20 xdotool search --sync --onlyvisible --name '^ULK - Tarnwick Level Selector$' | head -n 1 || true)
[ -n "$window" ] || { cat "$runtime/log2"; fail "without EGL, no window came up on X"; }
for _ in $(seq 100); do
  DISPLAY=$display xprop -id "$window" _NET_FRAME_EXTENTS | grep -q = && break
  sleep 0.05
done
extents=$(DISPLAY=$display xprop -id "$window" _NET_FRAME_EXTENTS | sed -n 's/.*= //p')
[ -n "$extents" ] && [ "$extents" != "0, 0, 0, 0" ] || fail "the window on X has no frame"
kill "$tool"
echo "ok: where EGL does not work on Wayland, the tool comes up on X with a frame ($extents)"
