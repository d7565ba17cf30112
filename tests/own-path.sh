#!/usr/bin/env bash
# The plain build starts only where nobody but its user and root may change its path: it
# starts as before in a home folder, in one's own folder in a sticky folder, under a parent
# that only root may write, and in a folder that only one's own group may write; it refuses,
# in one line naming the first folder others may change and the one-file build, with exit code
# 1, no window and nothing written, where every user, a group with other members, an ACL or the
# folder's owner lets someone else change it, and where root starts it in another user's folder.
#
# Users A (61001, group a 61001 of A alone) and B (61002) share group gamers (61000). The
# tool sees them in a user and group database of the test's own, bound over /etc/passwd and
# /etc/group in a mount namespace.
#
#   tests/own-path.sh EXECUTABLE
# Needs root (setpriv, unshare, mounts); skips with exit code 77 without it.
set -euo pipefail
exe=$(realpath "$1")
source "$(dirname "$0")/harness.sh"
if [ "$(id -u)" != 0 ]; then
  echo "skipped: other users need root (setpriv, mount namespaces)"
  exit 77
fi
needs setpriv unshare setfacl xdotool
a=61001 b=61002 gamers=61000

start_xvfb
export DISPLAY=$display
chmod 755 "$work"
cp /etc/passwd "$work/passwd"
cp /etc/group "$work/group"
printf 'ulk-a:x:%s:%s::/nonexistent:/bin/sh\nulk-b:x:%s:%s::/nonexistent:/bin/sh\n' $a $a $b $b >>"$work/passwd"
printf 'ulk-a:x:%s:\nulk-b:x:%s:\nulk-gamers:x:%s:ulk-a,ulk-b\n' $a $b $gamers >>"$work/group"

# folder MODE OWNER:GROUP PATH: makes folder PATH, parents as they are.
folder() {
  mkdir "$3"
  chown "$2" "$3"
  chmod "$1" "$3"
}
# Copies the tool into folder $1, owned by $2 (user:group), mode 755 unless $3 says otherwise.
put_tool() {
  cp "$exe" "$1/ulk-lev-selector"
  chown "$2" "$1/ulk-lev-selector"
  chmod "${3:-755}" "$1/ulk-lev-selector"
}
# Runs the tool in folder $2 as user $1 (a, or root), with the test's user database, from
# another folder; sets tool.
run_as() {
  local as=()
  [ "$1" = root ] || as=(setpriv --reuid="$a" --regid="$a" --init-groups)
  unshare --mount --propagation private bash -c \
    'mount --bind "$1" /etc/passwd && mount --bind "$2" /etc/group && shift 2 && cd / && exec "$@"' \
    bind "$work/passwd" "$work/group" "${as[@]}" env -i PATH=/usr/bin:/bin HOME=/ DISPLAY="$DISPLAY" \
    DBUS_SESSION_BUS_ADDRESS="${DBUS_SESSION_BUS_ADDRESS:-}" QT_QPA_PLATFORM=xcb "$2/ulk-lev-selector" \
    >"$work/out" 2>"$work/err" &
  tool=$!
}
window_or_end() {
  window=$(xdotool search --onlyvisible --pid "$tool" --name '^ULK - Tarnwick Level Selector$' 2>/dev/null | head -1)
  [ -n "$window" ] || ended "$tool"
}

# starts NAME WHO FOLDER: the tool comes up with its window.
starts() {
  window=
  run_as "$2" "$3"
  wait_until 30 window_or_end || true
  [ -n "$window" ] || { stop "$tool"; fail "$1: no window ($(cat "$work/err"))"; }
  stop "$tool"
  echo "ok: $1: starts"
}
# refuses NAME WHO FOLDER NAMED: the tool ends with exit code 1 and one line naming NAMED, shows
# no window and writes nothing.
refuses() {
  local rc=0 before
  before=$(ls -A "$3")
  window=
  run_as "$2" "$3"
  wait_until 30 window_or_end || { stop "$tool"; fail "$1: the tool neither ended nor showed its window"; }
  [ -z "$window" ] || { stop "$tool"; fail "$1: the tool started"; }
  wait "$tool" || rc=$?
  [ "$rc" = 1 ] || fail "$1: exit code $rc ($(cat "$work/err"))"
  [ "$(wc -l <"$work/err")" = 1 ] || fail "$1: said more than one line: $(cat "$work/err")"
  local line="ulk-lev-selector: another user may change $4 (*), and Qt would load plugins by its name:"
  line+=" start the one-file build (ulk-lev-selector-linux-x86_64) in such a folder"
  # shellcheck disable=SC2053
  [[ $(cat "$work/err") == $line ]] || fail "$1: said: $(cat "$work/err")"
  [ ! -s "$work/out" ] || fail "$1: wrote to stdout"
  [ "$(ls -A "$3")" = "$before" ] || fail "$1: wrote into its folder"
  echo "ok: $1: refused: $(cut -d' ' -f2- "$work/err")"
}

folder 755 0:0 "$work/home"
folder 700 $a:$a "$work/home/a"
put_tool "$work/home/a" $a:$a
starts "A in her home folder" a "$work/home/a"

folder 1777 0:0 "$work/tmp"
folder 755 $a:$a "$work/tmp/a-game"
put_tool "$work/tmp/a-game" $a:$a
starts "A's folder in a sticky folder" a "$work/tmp/a-game"

folder 755 0:0 "$work/games"
folder 755 $a:$a "$work/games/ulk"
put_tool "$work/games/ulk" $a:$a
starts "A's folder under a parent only root may write" a "$work/games/ulk"
refuses "root in A's folder" root "$work/games/ulk" "$work/games/ulk/ulk-lev-selector"

folder 775 $a:$a "$work/games/own-group"
put_tool "$work/games/own-group" $a:$a
starts "A's folder that her own group alone may write" a "$work/games/own-group"

folder 755 0:0 "$work/root-game"
put_tool "$work/root-game" 0:0
starts "root in root's folder" root "$work/root-game"

folder 2775 0:$gamers "$work/shared"
folder 755 $a:$a "$work/shared/game"
put_tool "$work/shared/game" $a:$a
refuses "A's folder in a parent that a shared group may write" a "$work/shared/game" "$work/shared"

folder 2775 $a:$gamers "$work/games/shared-game"
put_tool "$work/games/shared-game" $a:$a
refuses "A's folder that a shared group may write" a "$work/games/shared-game" "$work/games/shared-game"

folder 755 $a:$a "$work/games/writable-tool"
put_tool "$work/games/writable-tool" $a:$gamers 775
refuses "the tool's file that a shared group may write" a "$work/games/writable-tool" \
  "$work/games/writable-tool/ulk-lev-selector"

# As NTFS or exFAT mounted with umask=000, or CIFS with dir_mode=0777, show every folder.
folder 777 0:0 "$work/open"
folder 777 0:0 "$work/open/game"
put_tool "$work/open/game" $a:$a
refuses "a folder that every user may write" a "$work/open/game" "$work/open/game"

folder 755 $b:$b "$work/tmp/b-folder"
folder 755 $a:$a "$work/tmp/b-folder/game"
put_tool "$work/tmp/b-folder/game" $a:$a
refuses "A's folder in a folder of B's in a sticky folder" a "$work/tmp/b-folder/game" "$work/tmp/b-folder"

folder 755 0:0 "$work/acl"
setfacl -m u:$b:rwx "$work/acl"
folder 755 $a:$a "$work/acl/game"
put_tool "$work/acl/game" $a:$a
refuses "A's folder in a parent whose ACL lets B write" a "$work/acl/game" "$work/acl"
