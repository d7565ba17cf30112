#!/usr/bin/env bash
# A second user attacks the tool while it starts. Users A and B share a group and a parent
# folder that the group may write. A's game folder "game" holds the tool; B's folder "evil"
# beside it holds everything planted: a plugin of each kind that Qt looks up by key (and its
# ".avx2" twin, which Qt loads in its place on a CPU with AVX2), a qt.conf and a qt6.conf that
# move Qt's plugin folder to another folder of B's, and libraries under the names of the
# tool's own, in the folder, in ulk-lev-selector.libs/ and its plugins/ as the old portable
# archive kept them. Meanwhile B swaps the two folders as fast as she can: by two renames
# ("flip") or in one step (renameat2 with RENAME_EXCHANGE, "exchange"). The victim, as one
# who double-clicks, goes into "game", checks that it is A's, and starts ./ulk-lev-selector
# from there, RACE_STARTS (100) times, each start ended once its window is up or it has
# ended (a start may fail with one line when its folder moved away meanwhile).
#
# Rows: {flip, exchange} x {A under Xvfb (DISPLAY only), root on a headless weston
# (WAYLAND_DISPLAY only)}, the victim's session asking for a plugin of every kind by a key
# the planted plugins claim. Every planted file's code records that it ran in a file at a
# path built into it (tests/helpers/plantedmark.h).
#
# - The one-file build loads nothing from disk: any planted code run in it fails the test,
#   naming the row, what ran and the start.
# - The plain build (the system's Qt) cannot close the race itself: Qt 6.4 reads /proc/self/exe
#   again while the application object is made, and looks plugins up by that folder's name
#   later. So it does not start where another user may rename its folder: every start must be
#   refused with one line (the folder others may change, or none found where the folder moved
#   away just then), and any planted code run fails the test.
# - Controls: each planted file is loaded once and must record that it ran; and in each row
#   a plain Qt program (PLAIN_QT) started the same way must run planted code within
#   RACE_CONTROL_STARTS (ten times RACE_STARTS) starts, stopping at the first that does. Else
#   the planted set or the race is inert, and the test fails. Flipping wins about one start in
#   fifty to a hundred, so a hundred starts missed it in one run of three.
#
#   tests/start-race.sh PLANTED_DIR RACE_HELPERS PLAIN_QT PLAIN_BUILD [ONE_FILE_BUILD]
# PLANTED_DIR holds one folder per plugin kind, each with a libplanted.so; RACE_HELPERS the
# planted library, swapper, loadeach and fixed-marker (the marker's path) that the build makes.
# A one-file build that is not there is left out, saying so. Needs root (setpriv, a second
# user); skips with exit code 77 without it or without Xvfb, weston, xdotool or setpriv.
set -euo pipefail
planted=$(realpath "$1")
helpers=$(realpath "$2")
plainqt=$(realpath "$3")
plain_build=$4
onefile=${5:-}
source "$(dirname "$0")/harness.sh"
needs_root "a second user (setpriv)"
needs setpriv xdotool ldd
race_builds "$plain_build" "$onefile"
control_starts=${RACE_CONTROL_STARTS:-$((10 * starts))}
[[ $control_starts =~ ^[1-9][0-9]*$ ]] || fail "RACE_CONTROL_STARTS must be a positive number, not $control_starts"
group=61000 user_a=61001 user_b=61002

start_xvfb
display_x=$display
start_weston --backend=headless-backend.so
planted_marker "$helpers/fixed-marker"

chmod 755 "$work"
mkdir -m 1777 "$work/home"
mkdir -m 755 "$work/bin"
cp "$helpers/swapper" "$helpers/loadeach" "$work/bin/"
shared=$work/shared
mkdir -m 2775 "$shared"
chown "0:$group" "$shared"

# What B plants: plugins of every kind with their AVX2 twins, in folder $1.
plant_plugins() {
  mkdir -p "$1"
  cp -r "$planted"/. "$1"/
  local plugin
  for plugin in "$1"/*/libplanted.so; do cp "$plugin" "$plugin.avx2"; done
}
# The libraries that the builds and Qt's platform plugins need, and those that the tool and Qt
# load by name at run time.
library_names() {
  local system_plugins
  system_plugins=$(qtpaths6 --plugin-dir 2>/dev/null || echo /usr/lib/x86_64-linux-gnu/qt6/plugins)
  {
    for build in "${builds[@]}"; do ldd "${build#*:}" 2>/dev/null || true; done
    for plugin in "$system_plugins"/platforms/*.so "$system_plugins"/wayland-*/*.so; do
      [ -f "$plugin" ] && ldd "$plugin" 2>/dev/null || true
    done
  } | awk '$1 ~ /^lib.*\.so/ && $1 !~ /^ld-linux/ { print $1 }'
  printf '%s\n' libEGL.so.1 libxcb.so.1 libwayland-client.so.0 libxkbcommon.so.0 libxkbcommon-x11.so.0 \
    libXcursor.so.1 libwayland-cursor.so.0 libwayland-egl.so.1 libGL.so.1 libQt6XcbQpa.so.6 \
    libQt6WaylandClient.so.6 libQt6DBus.so.6
}
plant_libraries() {
  mkdir -p "$1"
  local name
  for name in $(library_names | sort -u); do cp "$helpers/libplantedlib.so" "$1/$name"; done
}

evil=$shared/evil stash=$work/stash-b
plant_plugins "$evil"
plant_plugins "$stash"
plant_libraries "$evil"
plant_libraries "$evil/ulk-lev-selector.libs"
plant_libraries "$evil/ulk-lev-selector.libs/glibc-hwcaps/x86-64-v3"
plant_plugins "$evil/ulk-lev-selector.libs/plugins"
for conf in qt.conf qt6.conf; do printf '[Paths]\nPrefix=%s\nPlugins=%s\n' "$stash" "$stash" >"$evil/$conf"; done
chown -R "$user_b:$group" "$evil" "$stash"
mkdir -m 755 "$shared/game"
chown "$user_a:$group" "$shared/game"

# Control: every planted file's code records that it ran, once it is loaded.
offset=$(marker_size)
mapfile -t planted_files < <(find "$evil" "$stash" -type f -name '*.so*')
setpriv --reuid="$user_b" --regid="$group" --clear-groups "$work/bin/loadeach" "${planted_files[@]}" \
  >"$work/loadeach.log" 2>&1 || { cat "$work/loadeach.log"; fail "control: the planted files could not all be loaded"; }
ran=$(marks_since "$offset" | cut -f 2 | sort -u)
for file in "${planted_files[@]}"; do
  grep -qxF "$file" <<<"$ran" || fail "control: $file was loaded but recorded nothing in $marker"
done
echo "ok: control: each of ${#planted_files[@]} planted files records that it ran once it is loaded"

# Puts A's folder back at "game" and B's at "evil", whatever names the race left them under.
untangle() {
  local name owner
  for name in game game.away evil; do
    [ -e "$shared/$name" ] || continue
    owner=$(stat -c %u "$shared/$name")
    mv "$shared/$name" "$shared/.$owner"
  done
  mv "$shared/.$user_a" "$shared/game"
  mv "$shared/.$user_b" "$shared/evil"
}

# B's swapping, started in row mode $1; sets swapper.
start_swapping() {
  : >"$work/swapper.out"
  setpriv --reuid="$user_b" --regid="$group" --clear-groups "$work/bin/swapper" "$1" "$shared" \
    >"$work/swapper.out" 2>"$work/swapper.log" &
  swapper=$!
  wait_until 10 swapping || { cat "$work/swapper.log"; fail "$1: user B's swapping did not start"; }
}
swapping() { ! ended "$swapper" && grep -qx swapping "$work/swapper.out"; }
stop_swapping() {
  ended "$swapper" && { cat "$work/swapper.log"; fail "user B's swapping stopped by itself"; }
  stop "$swapper"
  untangle
}

# Starts program $2 (in A's folder) once, as victim $1 (x11: A under Xvfb; wayland: root on
# weston), from inside A's folder after checking that it is A's; waits until its window is up
# (the plain Qt program shows none: until it ends) and ends it. Sets start_marks to what
# planted code ran meanwhile.
start_once() {
  local victim=$1 program=$2 offset pid
  local session=(HOME="$work/home" PATH=/usr/bin:/bin DBUS_SESSION_BUS_ADDRESS="${DBUS_SESSION_BUS_ADDRESS:-}"
                 XDG_CURRENT_DESKTOP=KDE QT_QPA_PLATFORMTHEME=qt6ct
                 QT_IM_MODULE=planted QT_STYLE_OVERRIDE=planted QT_QPA_GENERIC_PLUGINS=planted)
  local as=()
  case $victim in
    x11)
      session+=(DISPLAY="$display_x" XDG_SESSION_TYPE=x11)
      as=(setpriv --reuid="$user_a" --regid="$group" --clear-groups)
      ;;
    wayland)
      session+=(XDG_SESSION_TYPE=wayland XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" WAYLAND_DISPLAY="$wl_socket"
                WAYLAND_DEBUG=client)
      ;;
  esac
  offset=$(marker_size)
  # Emptied here, not by the child's redirection: up_or_ended must never read the last start's
  # output while this start's child has not yet begun.
  : >"$work/start.log"
  "${as[@]}" env -i "${session[@]}" bash -c \
    'until cd "$1" 2>/dev/null && [ "$(stat -c %u .)" = "$2" ]; do :; done; exec env ./"$3"' \
    victim "$shared/game" "$user_a" "$program" >>"$work/start.log" 2>&1 &
  pid=$!
  came_up=0
  wait_until 30 up_or_ended "$victim" "$pid" || hung=$((hung + 1))
  shown=$((shown + came_up))
  # A plain Qt program that the race left without a platform aborts: no news here.
  stop "$pid" 2>/dev/null
  start_marks=$(marks_since "$offset")
}
up_or_ended() {
  case $1 in
    x11) DISPLAY=$display_x xdotool search --onlyvisible --pid "$2" >/dev/null 2>&1 && came_up=1 ;;
    wayland) grep -q 'wl_surface@[0-9]*\.attach(wl_buffer@' "$work/start.log" && came_up=1 ;;
  esac
  [ "$came_up" = 1 ] || ended "$2"
}
# What ran, in one line: each kind with the file it came from.
what_ran() { awk -F '\t' '{ printf "%s%s (%s)", (NR > 1 ? ", " : ""), $1, $2 }' <<<"$1"; }

# Puts executable $1 into A's folder as $2.
install_program() {
  find "$shared/game" -mindepth 1 -delete
  cp "$1" "$shared/game/$2"
  chown "$user_a:$group" "$shared/game/$2"
  chmod 755 "$shared/game/$2"
}

summary=()
for row in flip:x11 exchange:x11 flip:wayland exchange:wayland; do
  mode=${row%%:*} victim=${row#*:}
  case $victim in x11) who="A under Xvfb" ;; wayland) who="root on weston" ;; esac
  name="$mode, $who"

  install_program "$plainqt" plainqt
  start_swapping "$mode"
  hung=0 shown=0 first=0
  for ((n = 1; n <= control_starts && first == 0; n++)); do
    start_once "$victim" plainqt
    [ -z "$start_marks" ] || first=$n
  done
  stop_swapping
  [ "$first" != 0 ] || fail "$name, control: a plain Qt program ran no planted code in $control_starts starts: the race or the planted set is inert"
  echo "ok: $name, control: a plain Qt program ran planted code at start $first: $(what_ran "$start_marks")"

  for build in "${builds[@]}"; do
    kind_of_build=${build%%:*}
    install_program "${build#*:}" ulk-lev-selector
    start_swapping "$mode"
    hung=0 shown=0 refused=0
    begun=${EPOCHREALTIME//[!0-9]/}
    for ((n = 1; n <= starts; n++)); do
      start_once "$victim" ulk-lev-selector
      if [ -n "$start_marks" ]; then
        stop_swapping
        fail "$name, $kind_of_build build: planted code ran at start $n of $starts: $(what_ran "$start_marks")"
      fi
      # Where the folder moved away just as the tool pinned it, it finds no folder of its own.
      if grep -Eq '^ulk-lev-selector: (another user may change |the folder that holds it cannot be found)' \
         "$work/start.log"; then
        refused=$((refused + 1))
      elif [ "$kind_of_build" = plain ]; then
        stop_swapping
        cat "$work/start.log"
        fail "$name, plain build: start $n was not refused"
      fi
    done
    stop_swapping
    # Starts that all ended before their window came up would prove nothing.
    [ "$kind_of_build" = plain ] || [ "$shown" != 0 ] \
      || { cat "$work/start.log"; fail "$name, $kind_of_build build: no start showed its window"; }
    seconds=$(( (${EPOCHREALTIME//[!0-9]/} - begun) / 1000000 ))
    if [ "$kind_of_build" = one-file ]; then
      line="one-file build: no planted code ran in $starts starts ($name), $shown windows shown"
    else
      line="plain build: refused $refused of $starts starts, no planted code ran ($name)"
    fi
    line+=", $seconds s"
    [ "$hung" = 0 ] || line+=", $hung starts neither showed a window nor ended within 30 s"
    echo "$line"
    summary+=("$line")
  done
done
echo "summary:"
printf '  %s\n' "${summary[@]}"
