#!/usr/bin/env bash
# The one-file Linux build and its release archive, beside the system's Qt 6 and on a machine
# without it:
#   0. the archive holds the executable and licences/ only: every licence that a copyright file
#      there names, and SOURCES.txt with the Debian source version of each part and how to
#      relink; the executable is at most 20 MiB, has no run path, and needs only the libraries
#      of scripts/system-libraries;
#   1. in a private mount namespace where the system's Qt 6 libraries and plugins are hidden,
#      the tool, copied alone into a scratch folder, starts under Xvfb, is applied with a level
#      ticked through its window and writes the list beside itself; under a headless weston it
#      draws its own frame;
#   2. with the system's Qt present, it maps no file of Qt's, and, under strace, opens no file
#      of its folder or of the current directory but the list and its own temporary file;
#   3. plugins, libraries and qt.conf files planted beside it, in the current directory, or in
#      folders that QT_PLUGIN_PATH and QT_QPA_PLATFORM_PLUGIN_PATH name are never loaded
#      (tests/planted-plugins.sh; a folder swapped while the window is open:
#      tests/folder-swap.sh; while it starts: tests/start-race.sh);
#   4. in a folder whose name is not valid UTF-8 it writes the list as anywhere else.
#
#   tests/package.sh beside-system-qt TARBALL EXECUTABLE PLANTED_PLUGINS_DIR PLAIN_QT UNLINK_SELF_LIBRARY
#   tests/package.sh without-system-qt TARBALL EXECUTABLE
# beside-system-qt: 0, 2, 3 and 4; without-system-qt: 1, which hides the system's Qt in a mount
# namespace (root). Without the archive it skips (exit code 77): scripts/package builds it.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/tests/harness.sh"
case ${1:-} in
  beside-system-qt) [ $# = 6 ] || fail "usage: $0 beside-system-qt TARBALL EXECUTABLE PLANTED_PLUGINS_DIR PLAIN_QT UNLINK_SELF_LIBRARY" ;;
  without-system-qt) [ $# = 3 ] || fail "usage: $0 without-system-qt TARBALL EXECUTABLE" ;;
  *) fail "usage: $0 beside-system-qt|without-system-qt TARBALL EXECUTABLE..." ;;
esac
case=$1
[ -f "$2" ] && [ -f "$3" ] || skip "no release at $2 or $3 (scripts/package builds them)"
tarball=$(realpath "$2")
exe=$(realpath "$3")
qtlibs=/usr/lib/x86_64-linux-gnu
game=$work/game
mkdir "$game"
cp "$exe" "$game/ulk-lev-selector"

# 1. Without the system's Qt.
if [ "$case" = without-system-qt ]; then
  needs_root "hiding the system's Qt in a mount namespace"
  export here qtlibs game
  unshare -m bash -euo pipefail -c '
    source "$here/tests/harness.sh"
    mount -t tmpfs none "$qtlibs/qt6"
    : >"$work/empty"
    for lib in "$qtlibs"/libQt6*.so.6*; do
      [ -L "$lib" ] || mount --bind "$work/empty" "$lib"
    done
    [ -s "$qtlibs/libQt6Core.so.6" ] && fail "the system'"'"'s Qt is not hidden"
    apply_italy "$game" "$game/ulk-lev-selector"
    echo "ok: without the system'"'"'s Qt, the tool alone in a folder applies and writes the list beside itself"
    bash "$here/tests/wayland-frame.sh" frame "$game/ulk-lev-selector"
    bash "$here/tests/wayland-frame.sh" hidden-files "$game/ulk-lev-selector"
  '
  exit 0
fi
planted=$(realpath "$4")
plainqt=$(realpath "$5")
unlink_self=$(realpath "$6")

# 0. The archive, the licences and the executable's links.
mkdir "$work/release"
tar -C "$work/release" -xzf "$tarball"
[ "$(ls -A "$work/release" | sort | tr '\n' ' ')" = "licences ulk-lev-selector " ] \
  || fail "the archive holds other than the executable and licences/: $(ls -A "$work/release" | tr '\n' ' ')"
cmp -s "$work/release/ulk-lev-selector" "$exe" || fail "the archive's executable is not $exe"
licences=$work/release/licences
named=$(grep -rho '/usr/share/common-licenses/[A-Za-z0-9.+-]*[A-Za-z0-9+-]' --include='*copyright' "$licences" | sort -u)
[ -n "$named" ] || fail "no copyright file names a common licence"
for licence in $named LGPL-3 GPL-3 LGPL-2.1; do
  [ -s "$licences/$(basename "$licence")" ] || fail "the licence $(basename "$licence") is not in the archive"
done
for part in qt6-base qt6-wayland libjpeg-turbo; do
  [ -s "$licences/$part/copyright" ] || fail "no copyright file of $part"
  version=$(cat "$licences/$part/version")
  grep -qF "$version" "$licences/SOURCES.txt" || fail "SOURCES.txt does not name $version"
  [ "$(apt-cache showsrc --only-source "$part" | awk '/^Version:/ { print $2 }' | sort -V | tail -1)" = "${version#* }" ] \
    || fail "$part: the release names $version, not the Debian source this machine knows"
done
grep -q 'link the tool' "$licences/SOURCES.txt" || fail "SOURCES.txt does not say how to relink against another Qt"
# Every change that the toolchain carries into Qt's sources, under the Debian package it patches.
for carried in "$(dirname "$0")"/../scripts/patches/*.patch; do
  name=$(basename "$carried")
  case $name in qtbase-*) part=qt6-base ;; qtwayland-*) part=qt6-wayland ;; *) fail "$name patches no known part" ;; esac
  [ -s "$licences/$part/patches-ours/$name" ] || fail "the carried change $name is not in the licences"
done
echo "ok: the archive holds the executable and licences/, with every licence named ($(wc -w <<<"$named") texts) and each part's Debian version"

size=$(stat -c %s "$exe")
[ "$size" -le $((20 * 1024 * 1024)) ] || fail "the executable is $size bytes, more than 20 MiB"
dynamic=$(readelf -d "$exe")
grep -q -e '(RPATH)' -e '(RUNPATH)' <<<"$dynamic" && fail "the executable has a run path: $(grep -e RPATH -e RUNPATH <<<"$dynamic")"
allowed=$(grep -v -e '^#' -e '^$' "$here/scripts/system-libraries")
for soname in $(sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' <<<"$dynamic"); do
  grep -qxF "$soname" <<<"$allowed" || fail "the executable needs $soname, which is not one the system must give"
done
echo "ok: $((size / 1024)) KiB, no run path, only the system's own libraries needed"

# 2. With the system's Qt present: nothing of Qt's from outside, no file of its folder or of
# the current directory opened but the list's.
needs strace
mkdir "$work/here"
APPLY_MAPS=$work/maps apply_italy "$game" \
    env -C "$work/here" strace -f -qq -y -s 4096 -o "$work/trace" -e trace=%file,%process \
    "$game/ulk-lev-selector"
mapped=$(awk '{ print $6 }' "$work/maps" | sort -u)
foreign=$(grep -e "^$game/" -e "^$work/here" -e '\.so' <<<"$mapped" | grep -vxF "$game/ulk-lev-selector" \
          | grep -v -e '^/lib/x86_64-linux-gnu/' -e '^/usr/lib/x86_64-linux-gnu/' || true)
[ -z "$foreign" ] || fail "the tool maps files other than itself and the system's libraries: $foreign"
grep -q libQt6 "$work/maps" && fail "the tool maps the system's Qt"
# Each path the tool named in a call on files: in its folder or the current directory only the
# folder itself, the executable (started by that path) and the list's names.
touched=$(python3 "$here/tests/helpers/touched-paths.py" "$work/trace" "$work/here" \
          | grep -e "^$game/" -e "^$game\$" -e "^$work/here" || true)
[ -n "$touched" ] || fail "strace recorded no path of the game folder: the trace is not read right"
unexpected=$(grep -v -x -e "$game" -e "$game/ulk-lev-selector" -e "$game/loadsave\.dat" \
             -e "$game/loadsave\.dat\.[A-Za-z0-9]*" <<<"$touched" || true)
[ -z "$unexpected" ] || fail "the tool opened or looked up, in its folder or the current directory: $(tr '\n' ' ' <<<"$unexpected")"
echo "ok: with the system's Qt present the tool maps only itself and the system's libraries, and touches no file of its folder or the current directory but the list"

# 3. Planted plugins, libraries and qt.conf files.
bash "$here/tests/planted-plugins.sh" "$planted" "$plainqt" "$exe" "$unlink_self"

# 4. A folder whose name is not text.
odd=$work/$'caf\xe9'
mkdir "$odd"
cp "$exe" "$odd/ulk-lev-selector"
apply_italy "$odd" "$odd/ulk-lev-selector"
[ "$(ls -A "$odd" | sort | tr '\n' ' ')" = "loadsave.dat ulk-lev-selector " ] || fail "the tool left other files in $odd"
echo "ok: in a folder whose name is not UTF-8 the tool writes the list as anywhere else"
