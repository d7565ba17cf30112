#!/usr/bin/env bash
# Started where Qt cannot start a window system, the tool says why and ends with exit code 1:
# no abort, no core file, nothing written. Where no window system can be reached it says so
# in one line; where one can but Qt's platform plugin cannot be loaded (a library it needs is
# missing), it gives Qt's reason, naming the plugin and the library.
#
#   tests/no-display.sh unreachable|hidden-library EXECUTABLE
# unreachable: DISPLAY unset, DISPLAY naming no server, a Wayland session without a compositor.
# hidden-library: an X server that answers, the library hidden in a mount namespace (root).
set -uo pipefail
case=${1:-} exe=${2:-}
source "$(dirname "$0")/harness.sh"
case $case in
  unreachable) ;;
  hidden-library) needs_root "hiding a library in a mount namespace" ;;
  *) echo "usage: $0 unreachable|hidden-library EXECUTABLE" >&2; exit 2 ;;
esac
# The harness keeps its own files in $work: the tool runs in a folder where anything it
# leaves shows.
mkdir "$work/run"
cp "$exe" "$work/run/tool"
cd "$work/run"
ulimit -c unlimited 2>/dev/null || true
status=0

# What the tool said on stderr ($1) is the one line, or names the xcb plugin and the library.
no_display() { [ "$1" = "tool: no display could be opened" ]; }
names_library() {
  grep -q '^tool: .*libqxcb\.so.*libX11-xcb\.so\.1' <<<"$1" \
    && grep -q '^tool: Could not load the Qt platform plugin "xcb"' <<<"$1" \
    && ! grep -q 'no display' <<<"$1"
}

# $1 names the case, $2 checks what the tool said; the rest runs the tool.
expect() {
  local name=$1 check=$2
  shift 2
  "$@" >out 2>err
  local rc=$?
  local stray
  stray=$(ls | grep -v -x -e tool -e out -e err | tr '\n' ' ')
  if [ "$rc" = 1 ] && $check "$(cat err)" && [ ! -s out ] && [ -z "$stray" ]; then
    echo "ok: $name: exit code 1, said: $(head -c 300 err | tr '\n' '|')"
  else
    echo "FAIL: $name: exit code $rc, stderr: $(cat err), files left: $stray"
    status=1
  fi
}

if [ "$case" = unreachable ]; then
  expect "DISPLAY unset" no_display env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ./tool
  expect "DISPLAY pointing nowhere" no_display \
    env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY="$(unused_display)" ./tool
  mkdir -m 700 "$work/no-compositor"
  expect "a Wayland session without a compositor, and no X display" no_display \
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_SESSION_TYPE=wayland XDG_RUNTIME_DIR="$work/no-compositor" ./tool
else
  start_xvfb
  x11xcb=$(ldconfig -p | awk '$1 == "libX11-xcb.so.1" { print $NF; exit }')
  [ -n "$x11xcb" ] || fail "no libX11-xcb.so.1 known to ldconfig"
  : >"$work/empty"
  expect "a working display, libX11-xcb.so.1 missing" names_library \
    unshare -m sh -c 'mount --bind "$1" "$2" && exec env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY="$3" ./tool' \
      sh "$work/empty" "$(realpath "$x11xcb")" "$display"
fi
exit $status
