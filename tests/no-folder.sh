#!/usr/bin/env bash
# The list goes beside the executable and nowhere else: a tool that has no folder of its own
# does not start. Started from a memfd (fexecve, as a launcher that unpacks into memory does),
# from a file removed before it started (its folder still there: whatever that path names by
# now, anyone who may rename it chose), or from a file whose folder was removed too, it says so in one line on stderr
# and ends with exit code 1 before any window, writing nothing: not into the root folder (the
# memfd's path is "/memfd:NAME (deleted)"), not into the current directory.
#
#   tests/no-folder.sh EXECUTABLE
set -euo pipefail
exe=$(realpath "$1")
source "$(dirname "$0")/harness.sh"
command -v python3 >/dev/null || { echo "skipped: python3 is needed to start the tool from a memfd"; exit 77; }

start_xvfb
export DISPLAY=$display
mkdir "$work/here"
root_list_before=$([ -e /loadsave.dat ] && echo yes || echo no)
line="ulk-lev-selector: the folder that holds it cannot be found (its file was removed, or it was not started from a file)"

# $1 names the case; the rest starts the tool. It must end by itself with exit code 1 and the
# one line, before any window shows, leaving no file behind.
refuses() {
  local name=$1 tool rc=0
  shift
  (cd "$work/here" && exec "$@") >"$work/out" 2>"$work/err" &
  tool=$!
  wait_until 20 ended "$tool" || { stop "$tool"; fail "$name: the tool did not end (it started: $(head -3 "$work/err"))"; }
  wait "$tool" || rc=$?
  [ "$rc" = 1 ] || fail "$name: exit code $rc, said: $(cat "$work/err")"
  [ "$(cat "$work/err")" = "$line" ] || fail "$name: said: $(cat "$work/err")"
  [ ! -s "$work/out" ] || fail "$name: wrote to stdout: $(cat "$work/out")"
  [ -z "$(ls -A "$work/here")" ] || fail "$name: left files in the current directory: $(ls -A "$work/here")"
  if [ "$root_list_before" = no ] && [ -e /loadsave.dat ]; then
    rm -f /loadsave.dat
    fail "$name: wrote /loadsave.dat"
  fi
  echo "ok: $name: one line, exit code 1, nothing written"
}

refuses "started from a memfd" python3 -c '
import os, sys
fd = os.memfd_create("ulk-lev-selector", os.MFD_CLOEXEC)
with open(sys.argv[1], "rb") as f:
    os.write(fd, f.read())
os.execve(fd, ["ulk-lev-selector"], os.environ)' "$exe"

mkdir "$work/game"
cp "$exe" "$work/game/ulk-lev-selector"
refuses "its file removed before it started, its folder still there" bash -c \
  'exec 3<"$1/ulk-lev-selector" && rm "$1/ulk-lev-selector" && exec -a ulk-lev-selector /proc/self/fd/3' \
  bash "$work/game"
[ -z "$(ls -A "$work/game")" ] || fail "its file removed before it started: wrote into its folder: $(ls -A "$work/game")"

cp "$exe" "$work/game/ulk-lev-selector"
refuses "its file and folder removed before it started" bash -c \
  'exec 3<"$1/ulk-lev-selector" && rm "$1/ulk-lev-selector" && rmdir "$1" && exec -a ulk-lev-selector /proc/self/fd/3' \
  bash "$work/game"
[ "$root_list_before" = no ] || echo "note: /loadsave.dat was there before; whether the tool wrote it was not checked"
