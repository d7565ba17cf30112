#!/usr/bin/env bash
# The one-file executable on fresh Debian systems, Debian 12 (bookworm) and 13 (trixie), each a
# minimal root made by debootstrap with only what a desktop without Qt has and the executable
# takes from the system (no Qt, no GLib, no EGL or OpenGL). In each root, as a user of its own
# and with an environment of HOME, LANG and the display alone (tests/helpers/in-root.sh):
#   1. ldd finds every library the executable needs;
#   2. copied into a game folder, it comes up on the host's Xvfb under openbox, is applied with
#      a level ticked through its window, and writes the list beside itself;
#   3. under the host's headless weston it draws its own frame on Wayland
#      (tests/wayland-frame.sh, run through the root).
# The roots are kept in /var/cache/ulk-lev-selector under a name that changes with what makes
# them; a root is made once (a few minutes, from deb.debian.org) and used by the runs after.
#
#   tests/fresh-debian.sh EXECUTABLE [SUITE...]
#   tests/fresh-debian.sh --roots [SUITE...]    only makes the roots (scripts/test, beforehand)
# Skips (exit code 77) without the executable (scripts/package builds it), without root, or
# where Debian's mirror cannot be reached to make a root not made yet.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/tests/harness.sh"
roots_only=false
if [ "${1:-}" = --roots ]; then
  roots_only=true
else
  [ -f "$1" ] || { echo "skipped: no one-file executable at $1 (scripts/package builds it)"; exit 77; }
  exe=$(realpath "$1")
fi
shift
suites=("$@")
[ ${#suites[@]} -gt 0 ] || suites=(bookworm trixie)
[ "$(id -u)" = 0 ] || { echo "skipped: making and entering Debian roots needs root"; exit 77; }
needs debootstrap unshare flock curl
mirror=http://deb.debian.org/debian
cache=/var/cache/ulk-lev-selector
in_root=("bash" "$here/tests/helpers/in-root.sh")

# What the executable takes from the system, as the suite names its packages.
packages_for() {
  local png=libpng16-16
  [ "$1" = bookworm ] || png=libpng16-16t64
  echo libxcb1 libxcb-randr0 libxcb-render0 libxcb-shape0 libxcb-shm0 libxcb-sync1 libxcb-xfixes0 \
       libxcb-xinerama0 libxcb-xinput0 libxcb-xkb1 libx11-6 libx11-xcb1 libxkbcommon0 libxkbcommon-x11-0 \
       xkb-data libfontconfig1 fontconfig-config libfreetype6 "$png" zlib1g libdbus-1-3 \
       libwayland-client0 libwayland-cursor0
}

# make_root SUITE ROOT: the minimal system with those packages and the user player (uid 1000).
# debootstrap mounts /proc and /sys in the root while it works: in a namespace of its own, so
# that nothing stays mounted there if it is cut short.
make_root() {
  local suite=$1 root=$2
  unshare --mount --propagation private timeout 900 debootstrap --variant=minbase \
      --include="$(packages_for "$suite" | tr ' ' ,)" "$suite" "$root" "$mirror" \
    && chroot "$root" useradd --create-home --uid 1000 --user-group player
}

# use_root SUITE: sets root to the suite's root, made now where it is not made yet. The lock is
# held until the test ends: the root's game folder belongs to one run at a time.
use_root() {
  local suite=$1 key lock started
  key=$( { echo "$suite $mirror"; declare -f packages_for make_root; } | sha256sum | cut -c1-12)
  root=$cache/debian-$suite-$key
  mkdir -p "$cache"
  exec {lock}>"$cache/debian-$suite.lock"
  flock "$lock"
  [ -e "$root/.made" ] && return 0
  # An unfinished root, and those of earlier package lists.
  rm -rf --one-file-system "$cache/debian-$suite-"*
  curl -fsS --max-time 20 -o /dev/null "$mirror/dists/$suite/InRelease" 2>"$work/curl.log" || {
    echo "skipped: no $suite root is made yet, and $mirror/dists/$suite/InRelease cannot be fetched ($(cat "$work/curl.log"))"
    exit 77
  }
  started=$SECONDS
  make_root "$suite" "$root" >"$root.log" 2>&1 || {
    local rc=$?
    tail -20 "$root.log"
    rm -rf --one-file-system "$root"
    [ $rc != 124 ] || fail "making the $suite root took more than 15 minutes (log: $root.log)"
    fail "the $suite root could not be made (log: $root.log)"
  }
  : >"$root/.made"
  echo "made the $suite root in $((SECONDS - started)) seconds: $root"
}

# The root holds what a desktop without Qt has: none of Qt, GLib, EGL or OpenGL.
check_root() {
  local extra
  extra=$(chroot "$root" dpkg-query -W -f '${Package}\n' | grep -E '^(libqt|qt6|libglib|libegl|libgl1|libgles|libglvnd|libglx|libopengl)' || true)
  [ -z "$extra" ] || fail "the $suite root holds $(tr '\n' ' ' <<<"$extra")"
}

for suite in "${suites[@]}"; do
  use_root "$suite"
  $roots_only && continue
  check_root
  # A home as the user had it when made: no caches of earlier runs.
  home_mode=$(stat -c %a "$root/home/player")
  rm -rf "$root/home/player"
  cp -a "$root/etc/skel" "$root/home/player"
  game=$root/home/player/game
  mkdir "$game"
  chown -R 1000:1000 "$root/home/player"
  chmod "$home_mode" "$root/home/player"
  install -o 1000 -g 1000 -m 755 "$exe" "$game/ulk-lev-selector"

  libraries=$("${in_root[@]}" "$root" /usr/bin/ldd "$game/ulk-lev-selector" 2>&1) || fail "$suite: ldd: $libraries"
  missing=$(grep 'not found' <<<"$libraries" || true)
  [ -z "$missing" ] || fail "$suite: libraries not found: $missing"
  echo "ok: $suite: ldd finds every library the executable needs ($(grep -c '=> /' <<<"$libraries") from the system)"

  apply_italy "$game" "${in_root[@]}" "$root" "$game/ulk-lev-selector"
  echo "ok: $suite: on X the tool applies and writes the list beside itself"

  bash "$here/tests/wayland-frame.sh" frame "$game/ulk-lev-selector" --through "${in_root[@]}" "$root" \
    || fail "$suite: the tool does not draw its frame on Wayland"
  rm -rf "$game"
done
