#!/usr/bin/env bash
# The tool as a native Wayland client under a headless weston: its app_id is the
# application's title, whatever the executable's file is called, and its title the window's
# caption.
#
#   tests/wayland-smoke.sh EXECUTABLE
set -euo pipefail
exe=$1
runtime=$(mktemp -d)
chmod 700 "$runtime"
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true; rm -rf "$runtime"' EXIT
fail() { echo "FAIL: $*"; [ -f "$runtime/log" ] && grep -E "set_app_id|set_title|error" "$runtime/log" | head; exit 1; }

export XDG_RUNTIME_DIR=$runtime
socket=wayland-smoke
weston --backend=headless-backend.so --socket=$socket --idle-time=0 >"$runtime/weston.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -S "$runtime/$socket" ] && break; sleep 0.1; done
[ -S "$runtime/$socket" ] || { cat "$runtime/weston.log"; fail "weston did not start"; }

cp "$exe" "$runtime/renamed-tool"
WAYLAND_DISPLAY=$socket QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=1 "$runtime/renamed-tool" \
    >/dev/null 2>"$runtime/log" &
tool=$!
pids+=($tool)
for _ in $(seq 200); do
  grep -q 'set_app_id' "$runtime/log" && grep -q 'set_title' "$runtime/log" && break
  kill -0 "$tool" 2>/dev/null || fail "the tool ended"
  sleep 0.05
done
grep -q 'xdg_toplevel@[0-9]*\.set_app_id("ULK-LEV_SELECTOR")' "$runtime/log" || fail "app_id is not ULK-LEV_SELECTOR"
grep -q 'xdg_toplevel@[0-9]*\.set_title("ULK - Tarnwick Level Selector")' "$runtime/log" || fail "the title is not the caption"
if grep 'set_app_id' "$runtime/log" | grep -v -q '"ULK-LEV_SELECTOR"'; then fail "another app_id was set too"; fi
echo "ok: app_id ULK-LEV_SELECTOR, title 'ULK - Tarnwick Level Selector', native on Wayland"
