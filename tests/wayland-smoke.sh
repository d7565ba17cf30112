#!/usr/bin/env bash
# The tool as a native Wayland client under a headless weston: its app_id is the
# application's title, whatever the executable's file is called, and its title the window's
# caption.
#
#   tests/wayland-smoke.sh EXECUTABLE
set -euo pipefail
exe=$1
source "$(dirname "$0")/harness.sh"
fail() { echo "FAIL: $*"; [ -f "$work/log" ] && grep -E "set_app_id|set_title|error" "$work/log" | head; exit 1; }

start_weston --backend=headless-backend.so

cp "$exe" "$work/renamed-tool"
WAYLAND_DISPLAY=$wl_socket QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=1 "$work/renamed-tool" \
    >/dev/null 2>"$work/log" &
tool=$!
told() { grep -qs 'set_app_id' "$work/log" && grep -qs 'set_title' "$work/log"; }
told_or_ended() { told || ended "$tool"; }
wait_until 20 told_or_ended || true
if ! told && ended "$tool"; then fail "the tool ended"; fi
grep -q 'xdg_toplevel@[0-9]*\.set_app_id("ULK-LEV_SELECTOR")' "$work/log" || fail "app_id is not ULK-LEV_SELECTOR"
grep -q 'xdg_toplevel@[0-9]*\.set_title("ULK - Tarnwick Level Selector")' "$work/log" || fail "the title is not the caption"
if grep 'set_app_id' "$work/log" | grep -v -q '"ULK-LEV_SELECTOR"'; then fail "another app_id was set too"; fi
echo "ok: app_id ULK-LEV_SELECTOR, title 'ULK - Tarnwick Level Selector', native on Wayland"
