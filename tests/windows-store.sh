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

needs_wine
# Wine maps the file system's permissions: the folder must belong to someone else.
needs_root "running Wine as another user"
user=nobody

start_wine "$user"
policy='HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Policies\System'
set_policy() { wine_run reg add "$policy" /v EnableLUA /t REG_DWORD /d "$1" /f >/dev/null 2>&1; }
# Wine's prefix turns UAC off; Windows has it on.
set_policy 1
start_wm openbox

game="$drive_c/Program Files (x86)/Jeux de course"
store="$drive_c/users/$user/AppData/Local/VirtualStore/Program Files (x86)/Jeux de course"
mkdir -p "$game"
cp "$exe" "$game/ulk-lev-selector.exe"
chown -R root:root "$game"
chmod 755 "$game"
[ -d "$drive_c/users/$user/AppData/Local" ] || fail "no AppData/Local for $user in the prefix"

start_tool() {
  start_under_wine 'C:\Program Files (x86)\Jeux de course\ulk-lev-selector.exe'
  tool_window
}
tick_two() {
  click_control "$window" Brazil
  click_control "$window" Italy
}
E='"Empty"\r\n'
printf "\"BRAZIL\"\r\n\"ITALY\"\r\n$E$E$E$E$E$E" >"$work/want"
game_holds() { [ "$(ls -A "$game")" = ulk-lev-selector.exe ] || fail "$1: the game's folder holds $(ls -A "$game")"; }

# A standard user, a game that the installer put under Program Files, no list yet.
start_tool
tick_two
apply_and_close "$window"
wine_exit "no store yet"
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
tick_two
apply_and_close "$window"
wine_exit "store copy"
cmp -s "$store/loadsave.dat" "$work/want" || fail "store copy: the store holds $(od -c "$store/loadsave.dat" | head -5)"
game_holds "store copy"
echo "ok: a copy in the store is replaced, though the folder may be written"

# Virtualization off: refused as before, in a box naming the game's folder, nothing written.
chown root "$game"
rm -rf "$drive_c/users/$user/AppData/Local/VirtualStore"
set_policy 0
start_tool
tick_two
click_apply "$window"
expect_error_box "$window" 'Impossible de créer le fichier C:\Program Files (x86)\Jeux de course\loadsave.dat.' "policy off"
xdotool key Return
focused "$window"
xdotool key alt+F4
wine_exit "policy off"
game_holds "policy off"
[ ! -e "$drive_c/users/$user/AppData/Local/VirtualStore" ] || fail "policy off: a virtual store was made"
echo "ok: virtualization off: refused, naming the game's folder; no store made"
echo "PASS"
