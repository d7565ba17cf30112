#!/usr/bin/env bash
# Screen readers see the window: in a session whose accessibility bus (at-spi2-core) says that
# assistive technologies are on, as a screen reader such as Orca sets it, the tool's window
# reaches AT-SPI with every level's check box and the Apply button under their captions, in
# the window's order. Run for the plain executable and the one-file build, whose Qt carries
# its AT-SPI bridge over the system's D-Bus.
#
#   tests/screen-reader.sh EXECUTABLE
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/harness.sh"
[ -f "$1" ] || { echo "skipped: no executable at $1 (scripts/package builds the one-file build)"; exit 77; }
exe=$(realpath "$1")
needs dbus-run-session dbus-send Xvfb
# Debian's Python, which has its AT-SPI bindings, whatever python3 the PATH names first.
python=/usr/bin/python3
launcher=/usr/libexec/at-spi-bus-launcher
[ -x "$launcher" ] && [ -x "$python" ] && "$python" -c 'import pyatspi' 2>/dev/null \
  || { echo "skipped: at-spi2-core or python3-pyatspi not installed (scripts/deps --test)"; exit 77; }

start_xvfb
export DISPLAY=$display here exe launcher work python
# One session bus for the accessibility bus, the tool and the reader, ended with them.
dbus-run-session -- bash -euo pipefail -c '
  "$launcher" --launch-immediately >"$work/launcher.log" 2>&1 &
  launcher_pid=$!
  trap "kill $launcher_pid 2>/dev/null || true" EXIT
  for _ in $(seq 100); do
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
      >/dev/null 2>&1 && break
    sleep 0.1
  done
  dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
    org.freedesktop.DBus.Properties.Set string:org.a11y.Status string:IsEnabled variant:boolean:true >/dev/null
  env -u QT_LINUX_ACCESSIBILITY_ALWAYS_ON QT_QPA_PLATFORM=xcb "$exe" >"$work/tool.log" 2>&1 &
  tool=$!
  rc=0
  "$python" "$here/helpers/accessible-window.py" ULK-LEV_SELECTOR "ULK - Tarnwick Level Selector" 30 \
    >"$work/seen" || rc=$?
  kill $tool 2>/dev/null || true
  exit $rc
' || { cat "$work/tool.log"; fail "$exe: no window reached the accessibility bus"; }

expected="check box Brazil
check box Chilly International
check box Vegas Runway
check box Woody Glen
check box Death Valley
check box Italy
check box Japan
check box Junk Yard
check box Loch Ness
check box Space Speedway
check box Quarry
check box SteelWorks
push button Apply Changes To SaveData          -->>"
[ "$(cat "$work/seen")" = "$expected" ] || fail "$exe: screen readers see other controls: $(cat "$work/seen")"
echo "ok: $exe: screen readers see the window, its 12 level boxes and the Apply button"
