#!/usr/bin/env bash
# Two users of one group share a game folder. User A runs the one-file tool from it; while the
# window is open user B renames the folder and puts a new one at its path, holding image-format
# and icon-engine plugins of B's in it and where the old portable archive kept its plugins (the
# completion box's icon is looked up through them, in a GNOME or XFCE session). A applies: the list goes into
# the folder A started from (now under its new name) and none of B's code runs in A's process.
# The same with root as A. Needs root (setpriv); says so and skips without it (exit code 77).
# The users read nothing of the build or the clone, which may be private to its owner: what
# they need, root puts into folders of theirs first.
#
#   tests/folder-swap.sh EXECUTABLE PLANTED_DIR
# PLANTED_DIR holds the test build's planted plugins (imageformats/ and iconengines/ among them).
set -euo pipefail
source "$(dirname "$0")/harness.sh"
[ -f "$1" ] || { echo "skipped: no executable at $1 (scripts/package builds it)"; exit 77; }
exe=$(realpath "$1")
planted=$(realpath "$2")
if [ "$(id -u)" != 0 ]; then
  echo "skipped: two users need root (setpriv)"
  exit 77
fi
group=61000 user_b=61002

start_xvfb
export DISPLAY=$display QT_QPA_PLATFORM=xcb
start_wm openbox
chmod 755 "$work"
# User B's plugins, in a folder of B's own.
mkdir -m 700 "$work/user-b"
cp -r "$planted/imageformats" "$planted/iconengines" "$work/user-b/"
chown -R "$user_b:$group" "$work/user-b"

painted_box() { painted "$1" "$work/box.png"; }

# Runs one case with user A's uid $1 in a desktop session $2.
swap_case() {
  local user_a=$1 desktop=$2 shared=$work/shared-$1
  mkdir -m 2775 "$shared"
  chown "0:$group" "$shared"
  mkdir -m 2775 "$shared/game"
  cp "$exe" "$shared/game/ulk-lev-selector"
  chown -R "$user_a:$group" "$shared/game"
  : >"$work/marker"
  chmod 666 "$work/marker"
  setpriv --reuid="$user_a" --regid="$group" --clear-groups \
      env HOME="$work" XDG_CURRENT_DESKTOP="$desktop" PLANTED_MARKER="$work/marker" "$shared/game/ulk-lev-selector" >"$work/tool.log" 2>&1 &
  local tool=$! window
  window=$(find_window '^ULK - Tarnwick Level Selector$' 30)
  [ -n "$window" ] || { cat "$work/tool.log"; fail "user $user_a: no window"; }
  painted "$window" "$work/window.png"

  setpriv --reuid="$user_b" --regid="$group" --clear-groups sh -c '
      mv "$1/game" "$1/moved" && mkdir -p "$1/game/ulk-lev-selector.libs/plugins" &&
      cp -r "$2/imageformats" "$2/iconengines" "$1/game/" &&
      cp -r "$2/imageformats" "$2/iconengines" "$1/game/ulk-lev-selector.libs/plugins/"' \
      swap "$shared" "$work/user-b" || fail "user B could not swap the folder"

  focused "$window"
  apply_and_close "$window" '^Information$' 1 painted_box
  wait_until 30 ended "$tool" || fail "user $user_a: the tool did not end"
  wait "$tool" || fail "user $user_a: the tool ended with $?"
  [ ! -s "$work/marker" ] || fail "user $user_a: user B's plugin ran in the tool ($(tr '\n' ' ' <"$work/marker"))"
  [ -f "$shared/moved/loadsave.dat" ] || fail "user $user_a: no list in the folder the tool was started from"
  [ ! -e "$shared/game/loadsave.dat" ] || fail "user $user_a: the list went into user B's folder"
  echo "ok: user $user_a ($desktop), the folder swapped by user B while the window was open: the list in A's folder, none of B's code ran"
}

swap_case 61001 GNOME
swap_case 0 XFCE
