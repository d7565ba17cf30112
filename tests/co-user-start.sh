#!/usr/bin/env bash
# A co-user steers the tool as it starts, in the layout of a shared gaming PC: users A and B in
# one group, a parent folder "shared" root:gamers 2775, A's game folder "game" A:gamers 2775 in
# it.
#
# - unlink-flip: B watches the tool's file with inotify; on its open (the victim's exec) she
#   removes it, then for 150 ms puts a link at "game" to a folder she may not even read and
#   back. The victim (A, or root) applies in every window that shows. The list must land in
#   the game folder or nowhere, never in the link's target: both builds, RACE_STARTS (100)
#   starts for each victim. The control, a program that saves beside the path it reads of
#   itself (tests/helpers/naivesave.c), must be led into the target within ten times as many
#   starts, or the attack is inert and the test fails.
# - timed rename (the plain build): B plants a plugin of every kind in the game folder, the
#   victim's session asks for them, and on the next open of /etc/localtime (the tool opens it
#   after its own checks, before Qt reads the executable's path again) B renames the folder.
#   The plain build must refuse to start, every time, saying which folder others may change,
#   and no planted code may run: 10 starts for each victim.
#
#   tests/co-user-start.sh unlink-flip|timed-rename PLANTED_DIR RACE_HELPERS PLAIN_BUILD [ONE_FILE_BUILD]
# Needs root (setpriv, other users); skips with exit code 77 without it, and the timed rename
# where there is no /etc/localtime.
set -euo pipefail
case=${1:-}
planted=$(realpath "$2")
helpers=$(realpath "$3")
plain_build=$(realpath "$4")
onefile=${5:-}
source "$(dirname "$0")/harness.sh"
case $case in
  unlink-flip) ;;
  timed-rename) [ -e /etc/localtime ] || skip "no /etc/localtime here, whose open the timed rename waits for" ;;
  *) echo "usage: $0 unlink-flip|timed-rename PLANTED_DIR RACE_HELPERS PLAIN_BUILD [ONE_FILE_BUILD]" >&2; exit 2 ;;
esac
needs_root "a second user (setpriv)"
needs setpriv xdotool openbox
group=61000 user_a=61001 user_b=61002

start_xvfb
export DISPLAY=$display
start_wm openbox

chmod 755 "$work"
mkdir -m 755 "$work/bin"
cp "$helpers/ambush" "$helpers/naivesave" "$work/bin/"
shared=$work/shared
mkdir -m 2775 "$shared"
chown "0:$group" "$shared"
mkdir -m 2775 "$shared/game"
chown "$user_a:$group" "$shared/game"
# The links' targets: a folder of A's that B may not read, and one that only root may write.
mkdir -m 700 "$work/a-only" "$work/root-only"
chown "$user_a:$group" "$work/a-only"
chmod 755 "$work/root-only"

as_b=(setpriv --reuid="$user_b" --regid="$group" --clear-groups)
# The victim's command prefix and the link's target, for victim $1 (a or root).
victim() {
  case $1 in
    a) as=(setpriv --reuid="$user_a" --regid="$group" --clear-groups) target=$work/a-only ;;
    root) as=() target=$work/root-only ;;
  esac
}
# Puts executable $1 into A's folder, A's own, as ulk-lev-selector.
install_program() {
  rm -f "$shared/game/ulk-lev-selector"
  cp "$1" "$shared/game/ulk-lev-selector"
  chown "$user_a:$group" "$shared/game/ulk-lev-selector"
  chmod 755 "$shared/game/ulk-lev-selector"
}
# Starts B's ambush with the given arguments; waits until it watches.
ambush() {
  : >"$work/ambush.out"
  "${as_b[@]}" "$work/bin/ambush" "$@" >"$work/ambush.out" 2>"$work/ambush.log" &
  ambusher=$!
  wait_until 10 grep -qx ready "$work/ambush.out" || { cat "$work/ambush.log"; fail "B's ambush did not start"; }
}
# Puts A's folder back at "game", whatever the attack left there.
untangle() {
  [ ! -L "$shared/game" ] || rm "$shared/game"
  [ ! -e "$shared/game.away" ] || mv "$shared/game.away" "$shared/game"
}
# Starts the program in A's folder as the victim does, from inside it: she goes in first, and
# starts it once release_victim is called (other programs open the files watched too, and an
# ambush set off early must not keep her out of her folder); sets tool.
start_victim() {
  rm -f "$work/gate"
  mkfifo -m 666 "$work/gate"
  "${as[@]}" env -i PATH=/usr/bin:/bin HOME="$work" DISPLAY="$DISPLAY" QT_QPA_PLATFORM=xcb \
    DBUS_SESSION_BUS_ADDRESS="${DBUS_SESSION_BUS_ADDRESS:-}" "$@" \
    bash -c 'cd "$1" && read -r _ <"$2" && exec ./ulk-lev-selector' victim "$shared/game" "$work/gate" \
    >"$work/tool.log" 2>&1 &
  tool=$!
}
release_victim() {
  timeout 10 sh -c 'echo go >"$1"' release "$work/gate" \
    || { cat "$work/tool.log"; fail "the victim did not go into her folder"; }
}
window_or_end() {
  window=$(xdotool search --onlyvisible --pid "$tool" --name '^ULK - Tarnwick Level Selector$' 2>/dev/null | head -1)
  [ -n "$window" ] || ended "$tool"
}

# unlink-flip, the control first: it must be led astray, or the attack proves nothing.
unlink_flip() {
  race_builds "$plain_build" "$onefile"
  for who in a root; do
    victim "$who"
    first=0
    for ((n = 1; n <= 10 * starts && first == 0; n++)); do
      install_program "$work/bin/naivesave"
      start_victim
      ambush unlink-flip "$shared/game/ulk-lev-selector" "$shared" "$target" 150
      release_victim
      wait_until 10 ended "$tool" || fail "control: the saving program did not end"
      wait_until 10 ended "$ambusher" || fail "control: B's ambush did not end"
      untangle
      if [ -e "$target/loadsave.dat" ]; then first=$n; rm "$target/loadsave.dat"; fi
    done
    control="unlink-flip, victim $who, control: a program that trusts its path"
    [ "$first" != 0 ] || fail "$control was never led astray in $((10 * starts)) starts"
    echo "ok: $control saved into the link's target at start $first"

    for build in "${builds[@]}"; do
      kind=${build%%:*}
      applied=0 refused=0 astray=0
      for ((n = 1; n <= starts; n++)); do
        install_program "${build#*:}"
        start_victim
        ambush unlink-flip "$shared/game/ulk-lev-selector" "$shared" "$target" 150
        release_victim
        window=
        wait_until 30 window_or_end \
          || fail "unlink-flip, $kind build, victim $who: start $n neither showed its window nor ended"
        wait_until 10 ended "$ambusher" || fail "unlink-flip: B's ambush did not end"
        untangle
        if [ -n "$window" ]; then
          apply_and_close "$window"
          wait_until 30 ended "$tool" || stop "$tool"
          applied=$((applied + 1))
        else
          grep -q "^ulk-lev-selector: " "$work/tool.log" \
            || { cat "$work/tool.log"; fail "unlink-flip, $kind build: start $n ended without a line"; }
          refused=$((refused + 1))
        fi
        wait "$tool" 2>/dev/null || true
        if [ -e "$target/loadsave.dat" ]; then
          astray=$((astray + 1))
          rm "$target/loadsave.dat"
        fi
        rm -f "$shared/game/loadsave.dat"
      done
      line="unlink-flip, $kind build, victim $who: $astray of $starts lists in the link's target"
      line+=" ($refused starts refused, $applied applied)"
      [ "$astray" = 0 ] || fail "$line"
      echo "ok: $line"
    done
  done
}
# The timed rename, against the plain build.
timed_rename() {
  planted_marker "$helpers/fixed-marker"
  for kind_dir in "$planted"/*/; do
    kind_dir=${kind_dir%/}
    mkdir -p "$shared/game/${kind_dir##*/}"
    cp "$kind_dir/libplanted.so" "$shared/game/${kind_dir##*/}/"
  done
  chown -R "$user_b:$group" "$shared"/game/*/
  local early=0
  for who in a root; do
    victim "$who"
    for ((n = 1; n <= 10; n++)); do
      install_program "$plain_build"
      offset=$(marker_size)
      start_victim XDG_CURRENT_DESKTOP=KDE QT_QPA_PLATFORMTHEME=qt6ct QT_STYLE_OVERRIDE=planted QT_IM_MODULE=planted
      ambush rename /etc/localtime "$shared"
      release_victim
      window=
      wait_until 30 window_or_end || true
      stop "$tool" "$ambusher"
      untangle
      # Another process on the machine opened /etc/localtime first: B renamed the folder before
      # the victim's exec, which found no program. That start was not raced; it is made again.
      if [ -z "$window" ] && grep -q "ulk-lev-selector: No such file or directory" "$work/tool.log" \
          && ! grep -q "^ulk-lev-selector: " "$work/tool.log"; then
        early=$((early + 1))
        [ "$early" -le 20 ] || fail "timed rename: B's rename came before the victim's start 20 times"
        n=$((n - 1))
        continue
      fi
      ran=$(marks_since "$offset" | cut -f 1 | sort -u | tr '\n' ' ')
      [ -z "$ran" ] || fail "timed rename, victim $who: planted code ran at start $n: $ran"
      [ -z "$window" ] || fail "timed rename, victim $who: the plain build started at start $n"
      grep -q "^ulk-lev-selector: another user may change $shared" "$work/tool.log" \
        || { cat "$work/tool.log"; fail "timed rename, victim $who: start $n did not name the folder others may change"; }
    done
    echo "ok: timed rename, plain build, victim $who: refused 10 of 10 starts, no planted code ran ($early renamed too early so far, started again)"
  done
}

"${case//-/_}"
