#!/usr/bin/env bash
# The portable archive on a machine without Qt 6, and beside one with it:
#   0. every ELF of the archive finds its libraries through a relative DT_RPATH and none has a
#      DT_RUNPATH; every licence that a bundled package's copyright file names is in it;
#   1. in a private mount namespace where the system's Qt 6 libraries and plugins are hidden,
#      every library that an ELF of the archive needs is found in the archive's folder or is
#      one the archive leaves out on purpose, and the tool, unpacked into a scratch folder,
#      starts under Xvfb, is applied with a level ticked through its window and writes the
#      list beside itself; under a headless weston it draws its own frame;
#   2. with the system's Qt present, the archive's tool still maps only its own Qt, also where
#      LD_LIBRARY_PATH names a folder of other copies of Qt's libraries;
#   3. the system's build ignores a ulk-lev-selector.libs/ planted beside it;
#   4. plugins and qt.conf files planted beside the archive's tool, or in the current directory
#      where the executable has lost its name, are never loaded (plugins put at its folder's
#      path by another user while the window is open: tests/archive-swap.sh);
#   5. unpacked into a folder whose name is not valid UTF-8, the tool says so in one line.
#
#   tests/package.sh ARCHIVE SYSTEM_BUILD_EXECUTABLE PLANTED_PLUGINS_DIR PLAIN_QT UNLINK_SELF_LIBRARY
# Without the archive it skips (exit code 77): scripts/package builds it.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/tests/harness.sh"
[ -f "$1" ] || { echo "skipped: no archive at $1 (scripts/package builds it)"; exit 77; }
archive=$(realpath "$1")
system_exe=$(realpath "$2")
planted=$(realpath "$3")
plainqt=$(realpath "$4")
unlink_self=$(realpath "$5")
qtlibs=/usr/lib/x86_64-linux-gnu
game=$work/game

mkdir "$game"
tar -C "$game" -xzf "$archive"
[ -x "$game/ulk-lev-selector" ] && [ -d "$game/ulk-lev-selector.libs" ] \
  || fail "the archive does not hold the executable and its folder at its top"
[ "$(ls -A "$game" | sort | tr '\n' ' ')" = "ulk-lev-selector ulk-lev-selector.libs " ] \
  || fail "the archive holds more than the executable and its folder"

# Starts $1 on a fresh X server with a window manager, ticks Italy, applies, closes the
# completion box and checks the list beside the executable. With $2, writes the process's
# memory map there while the window is up.
apply_italy() {
  local exe=$1 maps=${2:-} display xvfb wm_pid
  start_xvfb
  local -x DISPLAY=$display
  start_wm openbox
  rm -f "$(dirname "$exe")/loadsave.dat"
  QT_QPA_PLATFORM=xcb "$exe" >"$work/tool.log" 2>&1 &
  local tool=$!
  local window
  window=$(find_window '^ULK - Tarnwick Level Selector$' 30)
  [ -n "$window" ] || { cat "$work/tool.log"; fail "$exe: no window"; }
  painted "$window" "$work/window.png"
  [ -n "$maps" ] && cp "/proc/$tool/maps" "$maps"
  client "$window"
  xdotool mousemove $((X + 160)) $((Y + 120)) click 1
  changed "$window" "$work/window.png"
  apply_and_close "$window"
  wait_until 30 ended "$tool" || fail "$exe did not end when the completion box was closed"
  local rc=0
  wait "$tool" || rc=$?
  [ $rc = 0 ] || fail "$exe ended with exit code $rc"
  local expected
  expected=$(printf '"ITALY"\r\n"Empty"\r\n"Empty"\r\n"Empty"\r\n"Empty"\r\n"Empty"\r\n"Empty"\r\n"Empty"\r\n' | od -An -tx1)
  [ "$(od -An -tx1 "$(dirname "$exe")/loadsave.dat")" = "$expected" ] || fail "$exe: loadsave.dat holds other bytes"
  stop "$wm_pid" "$xvfb"
}

# 0. Run paths and licences.
while IFS= read -r elf; do
  dynamic=$(readelf -d "$elf")
  grep -q '(RUNPATH)' <<<"$dynamic" && fail "$elf has a DT_RUNPATH, which LD_LIBRARY_PATH overrides"
  rpath=$(sed -n 's/.*(RPATH).*\[\(.*\)\]/\1/p' <<<"$dynamic")
  [[ $rpath == '$ORIGIN'* ]] || fail "$elf has the run path '$rpath', not one relative to itself"
done < <(find "$game" -type f \( -name '*.so*' -o -name ulk-lev-selector \))
echo "ok: every ELF of the archive has a DT_RPATH relative to itself and none a DT_RUNPATH"
licences=$game/ulk-lev-selector.libs/licences
named=$(grep -ho '/usr/share/common-licenses/[A-Za-z0-9.+-]*[A-Za-z0-9+-]' "$licences"/*.copyright | sort -u)
[ -n "$named" ] || fail "no copyright file names a common licence"
for licence in $named; do
  [ -s "$licences/$(basename "$licence")" ] || fail "the licence $(basename "$licence") that a copyright file names is not in the archive"
done
echo "ok: every licence that a bundled copyright file names is in the archive ($(wc -w <<<"$named") texts)"

# Every library an ELF of the archive names is found in the archive, or is left out on purpose.
check_libraries() {
  local libs=$game/ulk-lev-selector.libs excluded elf soname path count=0
  excluded=$(grep -v -e '^#' -e '^$' "$here/scripts/portable-exclusions")
  while IFS= read -r elf; do
    local resolved
    resolved=$(ldd "$elf" 2>&1) || fail "$resolved"
    for soname in $(readelf -d "$elf" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
      # ldd names the dynamic loader by its path.
      path=$(awk -v s="$soname" '$1 == s { print $3 } $1 ~ "/" s "$" { print $1 }' <<<"$resolved")
      if [[ $path == "$libs"/* ]]; then
        count=$((count + 1))
      elif ! grep -q -x -F "$soname" <<<"$excluded"; then
        fail "$elf needs $soname, found at '${path:-nowhere}'"
      elif [[ $path != /* ]]; then
        fail "$elf needs $soname, which this system does not have"
      fi
    done
  done < <(find "$game" -type f \( -name '*.so*' -o -name ulk-lev-selector \))
  echo "ok: every library the archive's ELFs need is in the archive ($count links) or left out on purpose"
}

# 1. Without the system's Qt.
if [ "$(id -u)" = 0 ]; then
  export -f apply_italy check_libraries
  export here qtlibs game
  unshare -m bash -euo pipefail -c '
    source "$here/tests/harness.sh"
    mount -t tmpfs none "$qtlibs/qt6"
    : >"$work/empty"
    for lib in "$qtlibs"/libQt6*.so.6*; do
      [ -L "$lib" ] || mount --bind "$work/empty" "$lib"
    done
    [ -s "$qtlibs/libQt6Core.so.6" ] && fail "the system'"'"'s Qt is not hidden"
    [ -e "$qtlibs/qt6/plugins/platforms/libqxcb.so" ] && fail "the system'"'"'s Qt plugins are not hidden"
    check_libraries
    apply_italy "$game/ulk-lev-selector"
    echo "ok: without the system'"'"'s Qt, the archive'"'"'s tool applies and writes the list beside itself"
    bash "$here/tests/wayland-frame.sh" "$game/ulk-lev-selector"
  '
else
  echo "SKIP: hiding the system's Qt in a mount namespace needs root"
fi

# 2. With the system's Qt present: the archive's own Qt and plugins only.
apply_italy "$game/ulk-lev-selector" "$work/maps"
foreign=$(awk '$6 ~ /libQt6|qt6\/plugins/ { print $6 }' "$work/maps" | grep -v "^$game/ulk-lev-selector.libs/" | sort -u || true)
[ -z "$foreign" ] || fail "with the system's Qt present the archive's tool maps $foreign"
grep -q "$game/ulk-lev-selector.libs/plugins/platforms/libqxcb.so" "$work/maps" || fail "the archive's xcb plugin is not used"
echo "ok: with the system's Qt present, the archive's tool uses its own Qt and plugins"

# Launchers set LD_LIBRARY_PATH: copies of a library the tool needs directly and of one that
# only a bundled library needs must not take the place of the archive's own.
mkdir "$work/stubs"
for soname in libQt6Core.so.6 libQt6XcbQpa.so.6; do
  echo 'int stub_only;' | cc -shared -fPIC -x c - -Wl,-soname,$soname -o "$work/stubs/$soname"
done
LD_LIBRARY_PATH=$work/stubs apply_italy "$game/ulk-lev-selector" "$work/maps"
foreign=$(awk '$6 ~ /libQt6/ { print $6 }' "$work/maps" | grep -v "^$game/ulk-lev-selector.libs/" | sort -u || true)
[ -z "$foreign" ] || fail "with LD_LIBRARY_PATH set the archive's tool maps $foreign"
echo "ok: with LD_LIBRARY_PATH naming other copies of Qt, the archive's tool uses its own"

# 3. The system's build, with the archive's folder planted beside it.
mkdir "$work/planted"
cp "$system_exe" "$work/planted/ulk-lev-selector"
cp -r "$game/ulk-lev-selector.libs" "$work/planted/"
apply_italy "$work/planted/ulk-lev-selector" "$work/maps"
if grep -q "$work/planted/ulk-lev-selector.libs" "$work/maps"; then
  fail "the system's build loaded code from a folder planted beside it"
fi
echo "ok: the system's build ignores a ulk-lev-selector.libs/ planted beside it"

# 4. Plugins planted beside the archive's tool.
bash "$here/tests/planted-plugins.sh" "$planted" "$plainqt" --archive "$archive" "$unlink_self"

# 5. A folder whose name is not text: Qt could not name the archive's plugin folder.
odd=$work/$'caf\xe9'
mkdir "$odd"
tar -C "$odd" -xzf "$archive"
rc=0
out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$odd/ulk-lev-selector" 2>&1) || rc=$?
expected="ulk-lev-selector: the name of the folder that holds it must be valid UTF-8"
[ "$rc" = 1 ] && [ "$out" = "$expected" ] || fail "in a folder named by bytes that are not UTF-8: exit code $rc, said: $out"
[ "$(ls -A "$odd" | sort | tr '\n' ' ')" = "ulk-lev-selector ulk-lev-selector.libs " ] || fail "the tool left files in $odd"
echo "ok: in a folder whose name is not UTF-8, the archive's tool says so in one line and ends with exit code 1"
