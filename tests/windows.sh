#!/usr/bin/env bash
# The Windows executable under Wine, in Xvfb with openbox, in a game folder named with spaces
# and accents: the task-bar entry; the lists that ticks write, byte for byte; a read-only list
# refused in an error box and kept, then written once it may be; a platform that cannot start;
# the imported DLLs. Then the unit tests built for Windows: each tst_*.exe of the folders given,
# and each executable given.
#   tests/windows.sh EXE [UNIT_TEST_EXE|FOLDER...]
# Without the executable or Wine it skips (exit code 77): scripts/package builds the one,
# scripts/deps --test installs the other.
set -euo pipefail
source "$(dirname "$0")/harness.sh"
[ -f "$1" ] || { echo "skipped: no Windows executable at $1 (scripts/package builds it)"; exit 77; }
exe=$(realpath "$1")
shift

needs_wine
needs x86_64-w64-mingw32-objdump xclip

# One file that Windows itself can run, loading nobody else's code: at load time it imports
# only DLLs that Windows takes from its system folder whatever lies beside the executable (its
# KnownDLLs, and API sets); the other system DLLs are loaded at their first use, after
# start-up has limited the search to the system folder (app/windows/DelayLoad.cmake).
known_dlls=(advapi32 comdlg32 gdi32 imm32 kernel32 msvcrt ole32 oleaut32 shcore shell32 shlwapi user32 ws2_32)
imports=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/.*DLL Name: //p')
[ -n "$imports" ] || fail "no imports read from $exe"
for dll in $imports; do
  lower=${dll,,}
  [[ " ${known_dlls[*]} " == *" ${lower%.dll} "* || $lower == api-ms-win-core-* ]] \
    || fail "the executable imports $dll at load time, which Windows looks for beside it first"
done
size=$(stat -c %s "$exe")
[ "$size" -le $((16 * 1024 * 1024)) ] || fail "the executable is $size bytes"
[[ $(x86_64-w64-mingw32-objdump -p "$exe") == *"(Windows GUI)"* ]] || fail "not a window program"

start_wine
# Windows smooths text (ClearType) unless the user turns it off; Wine does not.
desktop='HKCU\Control Panel\Desktop'
wine_run reg add "$desktop" /v FontSmoothing /d 2 /f >/dev/null 2>&1
wine_run reg add "$desktop" /v FontSmoothingType /t REG_DWORD /d 2 /f >/dev/null 2>&1
start_wm openbox

game="$drive_c/Jeux de course/Épreuves"
mkdir -p "$game"
cp "$exe" "$game/ulk-lev-selector.exe"
list=$game/loadsave.dat

# Starts the tool from another folder and waits for its window, holding the focus and of the
# size given (as laid out unless given).
start_tool() {
  start_under_wine "$game/ulk-lev-selector.exe"
  tool_window "$@"
}
# Fails unless loadsave.dat holds exactly the tags given (comma-separated), each in double
# quotes and ended by CR LF.
expect_list() {
  local want=$work/want tag
  : >"$want"
  IFS=, read -ra tagged <<<"$2"
  for tag in "${tagged[@]}"; do printf '"%s"\r\n' "$tag" >>"$want"; done
  cmp -s "$list" "$want" || fail "$1: loadsave.dat holds $(od -c "$list" | head -5)"
}

# Task bars list the tool by the application's title: the entry is a window of its own, which
# Wine maps as an undecorated 1 x 1 window, and the main window, which it owns, is none. Closing
# the window ends the tool and writes nothing.
start_tool
entry=$(find_window "^ULK-LEV_SELECTOR$" 5)
[ -n "$entry" ] || fail "no window named ULK-LEV_SELECTOR for the task bar"
[[ $(xprop -id "$entry" _NET_WM_STATE) != *SKIP_TASKBAR* ]] || fail "task bars skip the entry"
[[ $(xprop -id "$window" _NET_WM_STATE) == *SKIP_TASKBAR* ]] || fail "the main window is a task-bar entry of its own"
[[ $(xprop -id "$window" WM_TRANSIENT_FOR) == *"$(printf '0x%x' "$entry")" ]] \
  || fail "the main window does not belong to the entry: $(xprop -id "$window" WM_TRANSIENT_FOR)"
xdotool key alt+F4
wine_exit "closed window"
[ ! -e "$list" ] || fail "closing the window wrote loadsave.dat"
echo "ok: listed as ULK-LEV_SELECTOR, the window its own; closing it writes nothing"

# Each row: its name, the check boxes ticked by their captions, the list written.
E=Empty
rows=(
  "nothing ticked||SPACE SPEEDWAY,$E,$E,$E,$E,$E,$E,$E"
  "Brazil and Italy|Brazil,Italy|BRAZIL,ITALY,$E,$E,$E,$E,$E,$E"
  "catalogue order, not the columns'|Quarry,Japan,SteelWorks,Chilly International|CHILLY INTERNATIONAL,JAPAN,QUARRY,STEELWORKS,$E,$E,$E,$E"
  "nine ticked, no filler|Brazil,Chilly International,Vegas Runway,Woody Glen,Death Valley,Italy,Japan,Junk Yard,Loch Ness|BRAZIL,CHILLY INTERNATIONAL,VEGAS RUNWAY,WOODY GLEN,DEATHVALLEY,ITALY,JAPAN,JUNKYARD,LOCH NESS"
)
for row in "${rows[@]}"; do
  IFS='|' read -r name ticks expected <<<"$row"
  IFS=, read -ra ticked <<<"$ticks"
  rm -f "$list"
  start_tool
  for level in "${ticked[@]}"; do click_control "$window" "$level"; done
  apply_and_close "$window"
  wine_exit "$name"
  expect_list "$name" "$expected"
  echo "ok: $name"
done

# A read-only list (Wine shows a file without write permission as read-only).
printf '"JAPAN"\r\n' >"$list"
chmod a-w "$list"
start_tool
click_control "$window" Brazil
click_apply "$window"
expect_error_box "$window" 'Impossible de créer le fichier C:\Jeux de course\Épreuves\loadsave.dat.' "read-only list"
expect_list "read-only list kept" JAPAN
[ "$(ls -A "$game")" = "$(printf 'loadsave.dat\nulk-lev-selector.exe')" ] || fail "read-only list: left $(ls -A "$game")"
xdotool key Return
chmod u+w "$list"
focused "$window"
apply_and_close "$window"
wine_exit "second Apply"
expect_list "second Apply" "BRAZIL,$E,$E,$E,$E,$E,$E,$E"
echo "ok: a read-only list refused and kept; the second Apply in the same window writes it"

# Display scales (Windows' font smoothing on): the tool is aware of each monitor's scale (its
# manifest says so, and Qt 6 asks for the same at start), so Qt scales the window, drawn with
# the scalable face, by the scale and no more.
for scale in "120|125 %|339 x 359" "144|150 %|407 x 431" "192|200 %|542 x 574"; do
  IFS='|' read -r dpi name size <<<"$scale"
  wine_run reg add "$desktop" /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
  start_tool "$size"
  xdotool key alt+F4
  wine_exit "$name"
  echo "ok: at $name the window is $size"
done
wine_run reg delete "$desktop" /v LogPixels /f >/dev/null 2>&1

# Qt cannot start its platform (one that it does not have is asked for): one box, captioned as
# the tool's start-up errors, no window, nothing written, exit code 1. Wine passes no QT_
# variable of Linux on to Windows programs; the user's environment in the registry reaches
# them, as on Windows.
wine_run reg add 'HKCU\Environment' /v QT_QPA_PLATFORM /d none /f >/dev/null 2>&1
rm -f "$list"
start_under_wine "$game/ulk-lev-selector.exe"
failure_box=$(find_window "^Erreur d'application$" 30)
[ -n "$failure_box" ] || fail "no platform: no \"Erreur d'application\" box; windows: $(xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null)"
[ -z "$(xdotool search --onlyvisible --name ULK 2>/dev/null)" ] || fail "no platform: a window of the tool showed"
focused "$failure_box"
xdotool key Return
wine_exit "no platform" 1
[ ! -e "$list" ] || fail "no platform: loadsave.dat written"
wine_run reg delete 'HKCU\Environment' /v QT_QPA_PLATFORM /f >/dev/null 2>&1
echo "ok: no platform: one \"Erreur d'application\" box, exit code 1"

unit_tests=()
for given in "$@"; do
  if [ -d "$given" ]; then unit_tests+=("$given"/tst_*.exe); else unit_tests+=("$given"); fi
done
for test in "${unit_tests[@]}"; do
  [ -f "$test" ] || fail "no unit test at $test"
  name=$(basename "$test" .exe)
  wine_run "$(realpath "$test")" -o "$work/$name.txt,txt" >/dev/null 2>&1 || { cat "$work/$name.txt"; fail "$name"; }
  echo "ok: $name ($(grep -o 'Totals: .*' "$work/$name.txt"))"
done
echo "PASS"
