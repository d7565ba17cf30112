#!/usr/bin/env bash
# Qt Designer saves the window description unchanged: a copy of it opened in Designer and
# saved (scripts/designer-save) gives no diff, so that whoever edits the window in Designer
# changes only what they meant to.
#
#   tests/designer-round-trip.sh FILE.ui
# Without Qt Designer it skips (exit code 77): scripts/deps --designer installs it.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/tests/harness.sh"
[ -x /usr/lib/qt6/bin/designer ] || { echo "skipped: no Qt Designer (scripts/deps --designer)"; exit 77; }
needs Xvfb icewm xdotool
file=$(realpath "$1")
cp "$file" "$work/"
saved=$work/$(basename "$file")
"$here/scripts/designer-save" "$saved" || fail "Designer did not save a copy of $file"
diff -u "$file" "$saved" || fail "Qt Designer changes $file when it saves it: save it with scripts/designer-save"
echo "ok: Qt Designer saves $file unchanged"
