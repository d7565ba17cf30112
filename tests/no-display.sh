#!/usr/bin/env bash
# Started where no window system can be reached, the tool says so in one line and ends with
# exit code 1: no abort, no core file, nothing written.
#
#   tests/no-display.sh EXECUTABLE
set -uo pipefail
exe=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$exe" "$work/tool"
cd "$work"
ulimit -c unlimited 2>/dev/null || true
status=0
for case in "DISPLAY unset" "DISPLAY pointing nowhere"; do
  if [ "$case" = "DISPLAY unset" ]; then
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ./tool >out 2>err
  else
    env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=:$(( 900 + RANDOM % 50 )) ./tool >out 2>err
  fi
  rc=$?
  stray=$(ls | grep -v -x -e tool -e out -e err | tr '\n' ' ')
  if [ "$rc" = 1 ] && [ "$(cat err)" = "tool: no display could be opened" ] && [ ! -s out ] && [ -z "$stray" ]; then
    echo "ok: $case: exit code 1, one line"
  else
    echo "FAIL: $case: exit code $rc, stderr: $(cat err), files left: $stray"
    status=1
  fi
done
exit $status
