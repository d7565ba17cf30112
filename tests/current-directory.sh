#!/usr/bin/env bash
# The tool never depends on the directory it is started from. Every Qt program has
# fontconfig look up a font set named ":/non-existent" relative to the current directory; in a
# shared folder another user can put something there. Started from such a folder, with a FIFO
# at that name (which would hold the tool before its window shows) and with a font file there
# (which would be read), the tool comes up, applies, writes the list beside itself and reads
# nothing of the folder it was started from.
#
#   tests/current-directory.sh EXECUTABLE
set -euo pipefail
source "$(dirname "$0")/harness.sh"

start_xvfb
export DISPLAY=$display QT_QPA_PLATFORM=xcb
start_wm openbox
mkdir "$work/game" "$work/shared"
cp "$1" "$work/game/tool"

# Runs the tool from the shared folder under strace, applies with nothing ticked and checks the
# list and what the tool opened there; $1 names the case.
apply_from_shared() {
  (cd "$work/shared" && exec strace -f -qq -e trace=open,openat -o "$work/opened" "$work/game/tool") \
      >"$work/tool.log" 2>&1 &
  local tool=$! window
  window=$(find_window '^ULK - Tarnwick Level Selector$')
  [ -n "$window" ] || { cat "$work/tool.log"; fail "$1: no window"; }
  focused "$window"
  apply_and_close "$window"
  wait_until 10 ended "$tool" || fail "$1: the tool did not end"
  wait "$tool" || fail "$1: the tool ended with $?"
  [ "$(head -c 16 "$work/game/loadsave.dat")" = $'"SPACE SPEEDWAY"' ] || fail "$1: no list beside the tool"
  rm "$work/game/loadsave.dat"
  ! grep -E 'open(at)?\(.*"(:/non-existent|[^"]*/shared/[^"]*)".* = [0-9]+$' "$work/opened" \
      || fail "$1: the tool opened a file of the folder it was started from"
  echo "ok: $1"
}

mkdir "$work/shared/:"
mkfifo "$work/shared/:/non-existent"
apply_from_shared "a FIFO at :/non-existent in the current directory"
rm "$work/shared/:/non-existent"
cp /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf "$work/shared/:/non-existent"
apply_from_shared "a font at :/non-existent in the current directory"
