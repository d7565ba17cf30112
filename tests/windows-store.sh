#!/usr/bin/env bash
# The Windows executable in a game folder under Program Files (x86), run under Wine by a user
# who may not write there, in a Wine prefix of that user's own: the list goes to the user's
# virtual store, byte for byte, and nothing to the game's folder; a list already in the store
# is replaced there, even where the folder may be written; with virtualization turned off the
# save is refused as before, naming the game's folder.
#   tests/windows-store.sh EXE
set -euo pipefail
[ -f "$1" ] || { echo "skipped: no Windows executable at $1 (scripts/package builds it)"; exit 77; }
exe=$(realpath "$1")
source "$(dirname "$0")/harness.sh"

wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
[ -x "$wine" ] || { echo "skipped: Wine is missing (scripts/deps --test)"; exit 77; }
# Wine maps the file system's permissions: the folder must belong to someone else.
if [ "$(id -u)" -ne 0 ]; then echo "SKIP: running Wine as another user needs root"; exit 77; fi
user=nobody
group=$(id -gn "$user")

# The user must reach the prefix, and nothing else of $work.
chmod 711 "$work"
home=$work/home
mkdir -m 700 "$home"
chown "$user:$group" "$home"
as_user() {
  setpriv --reuid="$user" --regid="$group" --clear-groups \
    env -i PATH=/usr/bin:/bin HOME="$home" USER="$user" WINEPREFIX="$home/wine" WINEDEBUG=-all \
    WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY="${display:-}" "$@"
}
trap 'as_user "$wineserver" -k 2>/dev/null || true; harness_cleanup' EXIT
start_xvfb
export DISPLAY=$display
as_user "$wine" wineboot -i >"$work/wineboot.log" 2>&1 || { cat "$work/wineboot.log"; fail "wineboot failed"; }
ln -sf /usr/share/wine/fonts/*.ttf "$home/wine/drive_c/windows/Fonts/"
policy='HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Policies\System'
set_policy() { as_user "$wine" reg add "$policy" /v EnableLUA /t REG_DWORD /d "$1" /f >/dev/null 2>&1; }
# Wine's prefix turns UAC off; Windows has it on.
set_policy 1
start_wm openbox

game="$home/wine/drive_c/Program Files (x86)/Jeux de course"
store="$home/wine/drive_c/users/$user/AppData/Local/VirtualStore/Program Files (x86)/Jeux de course"
mkdir -p "$game"
cp "$exe" "$game/ulk-lev-selector.exe"
chown -R root:root "$game"
chmod 755 "$game"
[ -d "$home/wine/drive_c/users/$user/AppData/Local" ] || fail "no AppData/Local for $user in the prefix"

launch_tool() {
  rm -f "$work/rc"
  (cd / && { code=0; as_user "$wine" 'C:\Program Files (x86)\Jeux de course\ulk-lev-selector.exe' >"$work/tool.log" 2>&1 || code=$?; echo $code >"$work/rc"; }) &
}
tool_ended() { [ -f "$work/rc" ]; }
start_tool() {
  launch_tool
  window=$(find_window "ULK - Tarnwick Level Selector" 30)
  [ -n "$window" ] || fail "no window within 30 seconds"
  focused "$window"
}
click_at() {
  client "$window"
  xdotool mousemove $((X + $1)) $((Y + $2)) click 1
}
# Ticks Brazil and Italy (ui/Unit1.ui) and applies.
tick_and_apply() {
  click_at 24 120
  click_at 160 120
  click_at 136 272
}
expect_ended() {
  wait_until 20 tool_ended || fail "$1: the tool did not end"
  [ "$(cat "$work/rc")" = 0 ] || fail "$1: exit code $(cat "$work/rc")"
}
E='"Empty"\r\n'
printf "\"BRAZIL\"\r\n\"ITALY\"\r\n$E$E$E$E$E$E" >"$work/want"
game_holds() { [ "$(ls -A "$game")" = ulk-lev-selector.exe ] || fail "$1: the game's folder holds $(ls -A "$game")"; }

# A standard user, a game that the installer put under Program Files, no list yet.
start_tool
tick_and_apply
b=$(find_window "^Information$" 20)
[ -n "$b" ] || fail "no store yet: no completion box; the log says $(cat "$work/tool.log")"
focused "$b"
xdotool key Return
expect_ended "no store yet"
cmp -s "$store/loadsave.dat" "$work/want" || fail "no store yet: the store holds $(od -c "$store/loadsave.dat" 2>&1 | head -5)"
game_holds "no store yet"
[ "$(ls -A "$store")" = loadsave.dat ] || fail "no store yet: the store holds $(ls -A "$store")"
echo "ok: a folder the user may not write: the list in the user's virtual store, nothing in the folder"

# The folder made writable (an administrator's run, or access given), an old copy in the store:
# the game reads the store's, so that one is replaced and the folder stays as it was.
printf '"JAPAN"\r\n' >"$store/loadsave.dat"
chown "$user" "$store/loadsave.dat"
chown "$user" "$game"
start_tool
tick_and_apply
b=$(find_window "^Information$" 20)
[ -n "$b" ] || fail "store copy: no completion box"
focused "$b"
xdotool key Return
expect_ended "store copy"
cmp -s "$store/loadsave.dat" "$work/want" || fail "store copy: the store holds $(od -c "$store/loadsave.dat" | head -5)"
game_holds "store copy"
echo "ok: a copy in the store is replaced, though the folder may be written"

# Virtualization off: refused as before, in a box naming the game's folder, nothing written.
chown root "$game"
rm -rf "$home/wine/drive_c/users/$user/AppData/Local/VirtualStore"
set_policy 0
start_tool
tick_and_apply
expect_error_box "$window" 'Impossible de créer le fichier C:\Program Files (x86)\Jeux de course\loadsave.dat.' "policy off"
xdotool key Return
focused "$window"
xdotool key alt+F4
expect_ended "policy off"
game_holds "policy off"
[ ! -e "$home/wine/drive_c/users/$user/AppData/Local/VirtualStore" ] || fail "policy off: a virtual store was made"
echo "ok: virtualization off: refused, naming the game's folder; no store made"
echo "PASS"
