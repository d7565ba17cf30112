# Servers, window managers and windows for the scripts that show the tool and for its tests:
# one temporary folder $work, removed on exit after every process started in the background has
# been ended; X and Wayland servers that cannot collide with any other; waits bounded in time in
# place of sleeps; a session bus of its own for what runs on them. A script may define its own
# fail() before or after sourcing this.

work=$(mktemp -d)
# Further folders to remove at the end, once the processes are ended.
remove_at_exit=()
declare -F fail >/dev/null || fail() { echo "FAIL: $*"; exit 1; }

harness_cleanup() {
  stop $(jobs -p)
  rm -rf "$work" "${remove_at_exit[@]}"
}
trap harness_cleanup EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# needs COMMAND...: where any COMMAND is not on the PATH, ends the test as skipped (exit code
# 77, which CTest shows as such), naming what is missing.
needs() {
  local missing=() command
  for command; do command -v "$command" >/dev/null 2>&1 || missing+=("$command"); done
  [ ${#missing[@]} = 0 ] && return 0
  echo "skipped: ${missing[*]} not installed here (scripts/deps --test installs what the tests need)"
  exit 77
}

# wait_until SECONDS COMMAND...: runs COMMAND until it succeeds; fails once SECONDS have passed.
wait_until() {
  local deadline=$(( ${EPOCHREALTIME//[!0-9]/} + $1 * 1000000 ))
  shift
  until "$@"; do
    (( ${EPOCHREALTIME//[!0-9]/} < deadline )) || return 1
    sleep 0.05
  done
}

# The id of a process that has ended may have been given to another since: a process counts
# (and is signalled) only while it is a child of this shell.
child() {
  local stat ppid
  read -r stat 2>/dev/null <"/proc/$1/stat" || return 1
  read -r _ ppid _ <<<"${stat##*) }"
  [ "$ppid" = "$BASHPID" ]
}
ended() { ! child "$1"; }
replaced() { ! cmp -s "/proc/$1/cmdline" "/proc/$$/cmdline" 2>/dev/null; }

# Ends the given child processes, killing any still there after five seconds, and reaps them.
# A child is signalled once it runs its own program, within a second: until its exec it is a
# copy of this shell, and a signal there runs this shell's traps, the clean-up above included
# (bash resets them only at the exec; tests/harness-early-stop.sh).
stop() {
  local pid
  for pid; do
    child "$pid" || continue
    wait_until 1 replaced "$pid" || true
    kill "$pid" 2>/dev/null || true
  done
  for pid; do
    wait_until 5 ended "$pid" || kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
}

# start_xvfb [WIDTHxHEIGHT]: starts Xvfb (1024x768 unless given) on a display it picks itself
# (-displayfd); sets display (":N") and xvfb (its process id). Without -noreset the server resets whenever its last client goes, and refuses a
# client that comes meanwhile (a window manager started right after a check or a restart).
start_xvfb() {
  local fifo=$work/displayfd fd n=
  needs Xvfb xdpyinfo
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 "${1:-1024x768}x24" -nolisten tcp -noreset 3>"$fifo" >"$work/xvfb.log" 2>&1 &
  xvfb=$!
  exec {fd}<"$fifo"
  read -r -t 30 -u "$fd" n || true
  exec {fd}<&-
  rm -f "$fifo"
  [[ $n =~ ^[0-9]+$ ]] || { cat "$work/xvfb.log"; fail "Xvfb did not come up (no display number from it within 30 seconds)"; }
  display=:$n
  DISPLAY=$display wait_until 10 xdpyinfo_quiet || fail "Xvfb on $display does not answer"
}
xdpyinfo_quiet() { xdpyinfo >/dev/null 2>&1; }

# An X display number that no server holds, for a display that cannot be reached.
unused_display() {
  local n=900
  while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
  echo ":$n"
}

# Starts weston with the given arguments (its backend first) in a runtime folder of its own,
# exported as XDG_RUNTIME_DIR, and waits until a client is answered; sets wl_socket (the name
# for WAYLAND_DISPLAY) and weston (its process id).
start_weston() {
  needs weston
  export XDG_RUNTIME_DIR=$work/runtime
  mkdir -p -m 700 "$XDG_RUNTIME_DIR"
  wl_socket=harness-$$
  weston --socket="$wl_socket" --idle-time=0 "$@" >"$work/weston.log" 2>&1 &
  weston=$!
  wait_until 30 weston_settled || true
  weston_answers || { cat "$work/weston.log"; fail "weston did not come up on $XDG_RUNTIME_DIR/$wl_socket"; }
}
weston_answers() {
  [ -S "$XDG_RUNTIME_DIR/$wl_socket" ] || return 1
  local info
  info=$(command -v weston-info || command -v wayland-info) || return 0
  WAYLAND_DISPLAY=$wl_socket timeout 10 "$info" >/dev/null 2>&1
}
weston_settled() { ended "$weston" || weston_answers; }

# start_weston_xwayland [ARGUMENT...]: weston as a window on $DISPLAY (its x11 backend, drawn
# in software), with its X server, and the given arguments; as start_weston, and sets
# nested_display to the X display that weston's X window manager frames. weston starts that
# server at the first client.
start_weston_xwayland() {
  needs weston Xwayland
  start_weston --backend=x11-backend.so --use-pixman --xwayland "$@"
  nested_display=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$work/weston.log")
  [ -n "$nested_display" ] || { cat "$work/weston.log"; fail "weston started no X server"; }
  nested_xauthority=
}

# start_nested_mutter [SCALE]: GNOME's compositor mutter as a window on $DISPLAY, at display
# scale SCALE (1 unless given), with its Xwayland, on a session bus of this script's own and
# with GNOME's settings kept in $work (GSettings' key file: no settings daemon to reach).
# GNOME's button layout asks for minimize, maximize and close, so that a window shows what its
# hints allow. Sets mutter (its process id), wl_socket, nested_display and nested_xauthority
# (mutter's Xwayland and the cookie for it), once mutter has started the command it is given:
# by then its X server answers.
start_nested_mutter() {
  needs mutter Xwayland gsettings
  [ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] || start_session_bus
  export XDG_RUNTIME_DIR=$work/runtime
  mkdir -p -m 700 "$XDG_RUNTIME_DIR"
  export GSETTINGS_BACKEND=keyfile XDG_CONFIG_HOME=$work/config
  gsettings set org.gnome.desktop.wm.preferences button-layout 'appmenu:minimize,maximize,close'
  wl_socket=harness-mutter-$$
  # The command mutter starts tells its displays and lives as long as this script holds the
  # pipe: mutter ends with it. A mutter started before lets its own go.
  [ -z "${mutter_hold:-}" ] || exec {mutter_hold}>&-
  rm -f "$work/mutter-displays" "$work/mutter-hold"
  mkfifo "$work/mutter-hold"
  exec {mutter_hold}<>"$work/mutter-hold"
  MUTTER_DEBUG_DUMMY_MONITOR_SCALES=${1:-1} mutter --nested --wayland --wayland-display="$wl_socket" -- \
      sh -c 'printf "%s\n" "$DISPLAY" "$XAUTHORITY" >"$1.new" && mv "$1.new" "$1" && exec cat <"$2" >/dev/null' \
      mutter-told "$work/mutter-displays" "$work/mutter-hold" >"$work/mutter.log" 2>&1 &
  mutter=$!
  wait_until 30 mutter_settled || true
  [ -s "$work/mutter-displays" ] || { cat "$work/mutter.log"; fail "mutter did not come up with its X server"; }
  { read -r nested_display; read -r nested_xauthority; } <"$work/mutter-displays"
}
mutter_settled() { ended "$mutter" || [ -s "$work/mutter-displays" ]; }

# on_nested COMMAND...: runs COMMAND as a client of the nested compositor's X server.
on_nested() { DISPLAY=$nested_display XAUTHORITY=$nested_xauthority "$@"; }

# Starts window manager $1 (openbox with its own centring off, icewm, or one of the tests' own,
# given by its path) and waits until it has said what it supports (_NET_SUPPORTED); sets wm_pid.
start_wm() {
  needs "$1" xprop xdotool
  case $1 in
    openbox)
      sed 's#<center>yes</center>#<center>no</center>#' /etc/xdg/openbox/rc.xml >"$work/rc.xml"
      HOME=$work openbox --config-file "$work/rc.xml" >"$work/wm.log" 2>&1 &
      ;;
    icewm) HOME=$work icewm >"$work/wm.log" 2>&1 & ;;
    /*) "$1" >"$work/wm.log" 2>&1 & ;;
    *) fail "unknown window manager $1" ;;
  esac
  wm_pid=$!
  wait_until 20 wm_settled || true
  wm_supports || { cat "$work/wm.log"; fail "$1 did not come up"; }
}
wm_supports() { [[ $(xprop -root _NET_SUPPORTED 2>/dev/null) == *_NET_FRAME_EXTENTS* ]]; }
wm_settled() { ended "$wm_pid" || wm_supports; }

# Ends the window manager started last and clears what it supported, so that start_wm waits
# for the next one.
stop_wm() {
  stop "$wm_pid"
  xprop -root -remove _NET_SUPPORTED 2>/dev/null || true
}

# Prints the first visible window named $1 (a pattern), waited for up to $2 seconds (20); prints
# nothing where there is none. A search walks the whole window tree and gives up on the first
# window that goes while it walks (BadWindow): such a search is made again.
find_window() {
  found=
  wait_until "${2:-20}" named_window "$1" || true
  echo "$found"
}
named_window() {
  found=$(xdotool search --onlyvisible --name "$1" 2>/dev/null) || return 1
  found=${found%%$'\n'*}
  [ -n "$found" ]
}

# Sets X, Y, WIDTH and HEIGHT to window $1's client area on the screen.
client() {
  local info
  info=$(xwininfo -id "$1" 2>/dev/null) || return 1
  eval "$(awk '/Absolute upper-left X/ { print "X=" $4 } /Absolute upper-left Y/ { print "Y=" $4 }
              /^ *Width/ { print "WIDTH=" $2 } /^ *Height/ { print "HEIGHT=" $2 }' <<<"$info")"
}
# Prints the frame's left, top, width and height of window $1.
frame() {
  local extents l r t b
  extents=$(xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.*= //p' | tr -d ' ')
  IFS=, read -r l r t b <<<"${extents:-0,0,0,0}"
  client "$1" || return 1
  echo "$((X - l)) $((Y - t)) $((WIDTH + l + r)) $((HEIGHT + t + b))"
}
has_frame_extents() { [[ $(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null) == *=* ]]; }
# Waits until the window manager has told window $1 its frame.
framed() {
  wait_until 10 has_frame_extents "$1" || fail "no frame extents for window $1"
}
# Fails unless window $1's frame comes to be centred on the 1024 x 768 screen, to within $3
# pixels (0 where not given), within two seconds; $2 names the window.
centred() {
  wait_until 2 is_centred "$1" "${3:-0}" && return 0
  local x y w h
  read -r x y w h <<<"$(frame "$1")"
  fail "$2 frame at $x,$y ($w x $h), centred would be $(( (1024 - w) / 2 )),$(( (768 - h) / 2 ))"
}
is_centred() {
  local f x y w h
  f=$(frame "$1" 2>/dev/null) || return 1
  read -r x y w h <<<"$f"
  local dx=$(( x - (1024 - w) / 2 )) dy=$(( y - (768 - h) / 2 ))
  [ ${dx#-} -le "$2" ] && [ ${dy#-} -le "$2" ]
}
frame_at() {
  local f x y
  f=$(frame "$1" 2>/dev/null) || return 1
  read -r x y _ <<<"$f"
  [ "$x $y" = "$2 $3" ]
}
# holds SECONDS COMMAND...: fails if COMMAND fails at any look during SECONDS.
holds() {
  local deadline=$(( ${EPOCHREALTIME//[!0-9]/} + $1 * 1000000 ))
  shift
  while (( ${EPOCHREALTIME//[!0-9]/} < deadline )); do
    "$@" || return 1
    sleep 0.05
  done
}
# Drags window $1 by its caption bar by 90,60 and fails unless its frame gets there within five
# seconds and stays there for one; $2 names the window.
drag_stays() {
  local x y w h nx ny
  read -r x y w h <<<"$(frame "$1")"
  client "$1"
  xdotool mousemove $((X + 100)) $(( (y + Y) / 2 )) mousedown 1
  for _ in $(seq 10); do xdotool mousemove_relative -- 9 6; sleep 0.03; done
  xdotool mouseup 1
  wait_until 5 frame_at "$1" $((x + 90)) $((y + 60)) && holds 1 frame_at "$1" $((x + 90)) $((y + 60)) && return 0
  read -r nx ny _ <<<"$(frame "$1")"
  fail "$2: after a drag by 90,60 from $x,$y the frame is at $nx,$ny"
}

# Waits until window $1 has the input focus, so that keys typed go to it.
focused() {
  wait_until 10 has_focus "$1" || fail "window $1 did not get the input focus"
}
has_focus() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }

# Waits until window $1 is painted: two captures in a row the same, and of more than one colour;
# leaves the capture in file $2.
painted() {
  rm -f "$2" "$2.last.png"
  wait_until 20 steady_capture "$1" "$2" || fail "window $1 was not painted within 20 seconds"
}
steady_capture() {
  local last=$2.last.png
  [ -f "$2" ] && mv "$2" "$last"
  import -window "$1" "$2" 2>/dev/null || return 1
  [ -f "$last" ] && [ "$(compare -metric AE "$2" "$last" null: 2>&1)" = 0 ] \
    && [ "$(identify -format %k "$2")" -gt 1 ]
}
# Waits until window $1 no longer looks as in capture $2.
changed() {
  wait_until 10 looks_other "$1" "$2" || fail "window $1 did not change"
}
looks_other() {
  import -window "$1" "$2.now.png" 2>/dev/null || return 1
  [ "$(compare -metric AE "$2.now.png" "$2" null: 2>&1)" != 0 ]
}

# hidden FOLDER COMMAND...: runs COMMAND with FOLDER hidden under an empty one, in a mount
# namespace of its own (root only).
hidden() {
  unshare -m bash -c 'mount -t tmpfs none "$1" && shift && exec "$@"' hidden "$@"
}

# A session bus of the test's own, as a desktop gives every program. Without one, libdbus has
# dbus-launch (Debian's dbus-x11, which desktops install) start a bus for the X display that the
# tool connects to: it outlives the test, and strace -f waits for it. It ends with the test's
# other background jobs. Programs of other users may be handed its address: the bus refuses
# them, and they start no bus of their own.
start_session_bus() {
  command -v dbus-daemon >/dev/null 2>&1 || return 0
  dbus-daemon --session --nofork --nopidfile --address="unix:path=$work/session-bus" >"$work/session-bus.log" 2>&1 &
  wait_until 10 test -S "$work/session-bus" \
    || { cat "$work/session-bus.log"; fail "the test's session bus did not come up"; }
  export DBUS_SESSION_BUS_ADDRESS=unix:path=$work/session-bus
}
