#!/usr/bin/env bash
# in-root.sh ROOT COMMAND...: runs COMMAND in the Debian root ROOT (made by tests/fresh-debian.sh)
# as its user player (uid 1000), in a mount namespace of its own that gives the root /proc,
# /dev, an empty /tmp, and the caller's X display ($DISPLAY) and Wayland display
# ($XDG_RUNTIME_DIR/$WAYLAND_DISPLAY), where set. The command gets HOME, LANG=C.UTF-8, the
# displays, and QT_QPA_PLATFORM and WAYLAND_DEBUG where the caller sets them, nothing else.
# An argument naming a path inside ROOT is passed as the root sees it. Every step replaces
# the process, so the caller's process id is the command's.
set -euo pipefail
root=$(realpath "$1")
shift
args=()
for arg; do
  [[ $arg == "$root"/* ]] && arg=${arg#"$root"}
  args+=("$arg")
done

exec unshare --mount --propagation private bash -euo pipefail -c '
  root=$1
  shift
  mount -t proc proc "$root/proc"
  mount --rbind /dev "$root/dev"
  mount -t tmpfs -o mode=1777 tmpfs "$root/tmp"
  keep=(HOME=/home/player LANG=C.UTF-8)
  if [ -n "${DISPLAY:-}" ]; then
    n=${DISPLAY#*:}
    n=${n%%.*}
    mkdir -m 1777 "$root/tmp/.X11-unix"
    : >"$root/tmp/.X11-unix/X$n"
    mount --bind "/tmp/.X11-unix/X$n" "$root/tmp/.X11-unix/X$n"
    keep+=("DISPLAY=$DISPLAY")
  fi
  if [ -n "${WAYLAND_DISPLAY:-}" ]; then
    socket=$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY
    # The compositor made its socket under its own umask; its folder is private to root,
    # so opening the socket itself to the root'"'"'s user lets no one else in.
    chmod go+rw "$socket"
    runtime=/tmp/runtime-player
    install -d -m 700 -o 1000 -g 1000 "$root$runtime"
    : >"$root$runtime/$WAYLAND_DISPLAY"
    mount --bind "$socket" "$root$runtime/$WAYLAND_DISPLAY"
    keep+=("WAYLAND_DISPLAY=$WAYLAND_DISPLAY" "XDG_RUNTIME_DIR=$runtime")
  fi
  for name in QT_QPA_PLATFORM WAYLAND_DEBUG; do
    [ -z "${!name:-}" ] || keep+=("$name=${!name}")
  done
  exec env -i "${keep[@]}" /usr/sbin/chroot --userspec=1000:1000 --groups=1000 "$root" "$@"
' in-root "$root" "${args[@]}"
