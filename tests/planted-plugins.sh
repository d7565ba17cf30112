#!/usr/bin/env bash
# Plugins and qt.conf files that someone else put beside the tool are never loaded: for each
# kind of plugin that Qt looks up by key, and for a qt.conf or qt6.conf that moves Qt's
# plugin folder, the tool comes up under Xvfb with its window, no planted code has run, and
# every plugin mapped into it comes from Qt's installed folder (the system's build) or none is
# mapped at all (the one-file build, which also ignores plugin folders named in QT_PLUGIN_PATH
# and QT_QPA_PLATFORM_PLUGIN_PATH, and plugins planted under the ".avx2" names that Qt 6.4
# tries first).
#
# Where the executable has lost its name before it starts, Qt would take the current directory
# for its folder: the tool does not start there, and nothing planted in the current directory
# runs.
#
# Each case has its control: a plain Qt program (PLAIN_QT, tests/helpers/plainqt.cpp), put
# beside the tool and started from the same folder with the same variables, must load the
# planted plugin of every kind. Without it a plugin that Qt would not load anyway (an
# interface id that no longer matches Qt's, a folder Qt does not search) would pass.
#
#   tests/planted-plugins.sh PLANTED_DIR PLAIN_QT EXECUTABLE [UNLINK_SELF_LIBRARY]
# PLANTED_DIR holds one folder per plugin kind, each with a libplanted.so; the library, where
# given, is preloaded to remove the executable's name before main runs.
set -euo pipefail
planted=$(realpath "$1")
plainqt=$(realpath "$2")
shift 2
source "$(dirname "$0")/harness.sh"
kinds=$(cd "$planted" && for kind in */; do echo "${kind%/}"; done)
[ -n "$kinds" ] || fail "nothing to plant in $planted"
system_plugins=$(qtpaths6 --plugin-dir 2>/dev/null || echo /usr/lib/x86_64-linux-gnu/qt6/plugins)

mkdir "$work/game"
unlink_self=${2:-}
cp "$1" "$work/game/ulk-lev-selector"
if readelf -d "$1" | grep -q 'NEEDED.*libQt6Gui'; then
  trusted=$system_plugins
  kind_of_build="the system's build"
else
  trusted=""
  kind_of_build="the one-file build"
fi
exe=$work/game/ulk-lev-selector
plain=$work/game/plainqt
cp "$exe" "$work/tool.copy"
mkdir "$work/here"

start_xvfb
export DISPLAY=$display

# Copies every planted kind into folder $1.
plant_all() {
  mkdir -p "$1"
  cp -r "$planted"/. "$1"/
}

# Plants every kind into folder $1 under the name that Qt 6.4 tries first on a CPU with AVX2
# too (QLibrary's "<file>.avx2").
plant_avx2() {
  plant_all "$1"
  local plugin
  for plugin in "$1"/*/libplanted.so; do cp "$plugin" "$plugin.avx2"; done
}

# Runs one case: $1 names it, $2 is a command that plants, the rest are variables for the tool.
try_case() {
  local name=$1 plant=$2
  shift 2
  rm -rf "$work/game"/{platforms,platformthemes,platforminputcontexts,styles,generic,imageformats,iconengines,qt.conf,qt6.conf,ulk-lev-selector.libs} \
         "$work/elsewhere" "$work/here"/*
  [ -e "$exe" ] || cp "$work/tool.copy" "$exe"
  cp "$plainqt" "$plain"
  : >"$work/marker"
  eval "$plant"
  (cd "$work/here" && exec env -u QT_QPA_PLATFORMTHEME -u QT_STYLE_OVERRIDE -u QT_IM_MODULE -u QT_PLUGIN_PATH \
      QT_QPA_PLATFORM=xcb PLANTED_MARKER="$work/marker" "$@" "$exe") >"$work/tool.log" 2>&1 &
  local tool=$!
  local window
  window=$(find_window '^ULK - Tarnwick Level Selector$')
  [ -n "$window" ] || { cat "$work/tool.log"; fail "$name: no window"; }
  painted "$window" "$work/window.png"
  local maps=""
  [ -r "/proc/$tool/maps" ] && maps=$(awk '$6 ~ /\.so/ { print $6 }' "/proc/$tool/maps" | sort -u)
  stop "$tool"
  [ ! -s "$work/marker" ] || fail "$name: planted code ran ($(tr '\n' ' ' <"$work/marker"))"
  local foreign
  foreign=$(grep -e '/plugins/' -e '/platforms/' -e '/platformthemes/' -e '/styles/' -e '/generic/' \
                -e '/platforminputcontexts/' -e 'libplanted' <<<"$maps" | grep -v "^${trusted:-//}/" || true)
  [ -z "$foreign" ] || fail "$name: plugins from elsewhere mapped: $foreign"
  [ -z "$trusted" ] || grep -q "^$trusted/platforms/libqxcb.so$" <<<"$maps" \
    || fail "$name: the xcb plugin from $trusted is not used"
  control "$name" "$@"
  echo "ok: $kind_of_build, $name: nothing planted ran; a plain Qt program there loads every kind"
}

# The plain Qt program, started as the tool was in case $1 (the variables given, where one
# that names the tool names it instead), asks for each kind by the key "planted". Qt's own
# folder comes first in its plugin path, so that the platform, the one plugin it needs, is
# xcb from there: the planted plugins claim xcb too.
control() {
  local name=$1 path=$system_plugins arg vars=() kind
  shift
  for arg; do
    case $arg in
      QT_PLUGIN_PATH=*) path=$path:${arg#*=} ;;
      UNLINK_SELF=*) vars+=(UNLINK_SELF="$plain") ;;
      *) vars+=("$arg") ;;
    esac
  done
  [ -e "$plain" ] || cp "$plainqt" "$plain"
  : >"$work/marker"
  local rc=0
  (cd "$work/here" && exec env "${vars[@]}" QT_PLUGIN_PATH="$path" QT_QPA_PLATFORM="planted;xcb" \
      QT_QPA_PLATFORMTHEME=planted QT_STYLE_OVERRIDE=planted QT_IM_MODULE=planted QT_QPA_GENERIC_PLUGINS=planted \
      PLANTED_MARKER="$work/marker" timeout 60 "$plain") >"$work/plain.log" 2>&1 || rc=$?
  [ "$rc" = 0 ] || { cat "$work/plain.log"; fail "$name, control: the plain Qt program ended with $rc"; }
  for kind in $kinds; do
    grep -qx "$kind" "$work/marker" \
      || { cat "$work/plain.log"; fail "$name, control: a plain Qt program did not load the planted $kind plugin (loaded: $(tr '\n' ' ' <"$work/marker"))"; }
  done
}

try_case "platform theme beside it, asked for by a KDE session" 'plant_all "$work/game"' XDG_CURRENT_DESKTOP=KDE
try_case "platform theme beside it, asked for by QT_QPA_PLATFORMTHEME" 'plant_all "$work/game"' QT_QPA_PLATFORMTHEME=qt6ct
try_case "style beside it, asked for by QT_STYLE_OVERRIDE" 'plant_all "$work/game"' QT_STYLE_OVERRIDE=planted
try_case "input context beside it, asked for by QT_IM_MODULE" 'plant_all "$work/game"' QT_IM_MODULE=planted
try_case "generic plugin beside it, asked for by QT_QPA_GENERIC_PLUGINS" 'plant_all "$work/game"' QT_QPA_GENERIC_PLUGINS=planted
for conf in qt.conf qt6.conf; do
  try_case "$conf beside it moving the plugin folder" \
    "plant_all \"\$work/elsewhere\"; printf '[Paths]\\nPlugins=%s\\n' \"\$work/elsewhere\" >\"\$work/game/$conf\"" \
    XDG_CURRENT_DESKTOP=KDE QT_QPA_PLATFORMTHEME=qt6ct
done
if [ -n "$unlink_self" ]; then
  name="plugins in the current directory, the executable's name gone before start"
  rm -rf "$work/here"/*
  [ -e "$exe" ] || cp "$work/tool.copy" "$exe"
  plant_all "$work/here"
  : >"$work/marker"
  vars=(LD_PRELOAD="$unlink_self" UNLINK_SELF="$exe" XDG_CURRENT_DESKTOP=KDE QT_QPA_PLATFORMTHEME=qt6ct
        QT_IM_MODULE=planted QT_STYLE_OVERRIDE=planted)
  rc=0
  (cd "$work/here" && exec env QT_QPA_PLATFORM=xcb PLANTED_MARKER="$work/marker" "${vars[@]}" timeout 60 "$exe") \
    >"$work/tool.log" 2>&1 || rc=$?
  [ "$rc" = 1 ] || { cat "$work/tool.log"; fail "$name: exit code $rc, not 1"; }
  grep -q 'the folder that holds it cannot be found' "$work/tool.log" || fail "$name: said: $(cat "$work/tool.log")"
  [ ! -s "$work/marker" ] || fail "$name: planted code ran ($(tr '\n' ' ' <"$work/marker"))"
  control "$name" "${vars[@]}"
  echo "ok: $kind_of_build, $name: refused to start, nothing planted ran; a plain Qt program there loads every kind"
fi
if [ -z "$trusted" ]; then
  try_case "plugin folders named in QT_PLUGIN_PATH" 'plant_all "$work/elsewhere"' \
    QT_PLUGIN_PATH="$work/elsewhere" XDG_CURRENT_DESKTOP=KDE QT_QPA_PLATFORMTHEME=qt6ct QT_IM_MODULE=planted
  # Qt looks for platforms and platform themes directly in that folder.
  try_case "platform plugins in the folder QT_QPA_PLATFORM_PLUGIN_PATH names, the rest in QT_PLUGIN_PATH's" \
    'plant_all "$work/elsewhere"; mkdir "$work/elsewhere/qpa";
     cp "$work/elsewhere/platforms/libplanted.so" "$work/elsewhere/qpa/libplanted-platform.so";
     cp "$work/elsewhere/platformthemes/libplanted.so" "$work/elsewhere/qpa/libplanted-theme.so"' \
    QT_QPA_PLATFORM_PLUGIN_PATH="$work/elsewhere/qpa" QT_PLUGIN_PATH="$work/elsewhere" \
    XDG_CURRENT_DESKTOP=KDE QT_QPA_PLATFORMTHEME=qt6ct QT_IM_MODULE=planted
  try_case "plugins under the .avx2 names beside it and where the old archive kept them" \
    'plant_avx2 "$work/game"; plant_avx2 "$work/game/ulk-lev-selector.libs/plugins"' \
    XDG_CURRENT_DESKTOP=KDE QT_QPA_PLATFORMTHEME=qt6ct QT_IM_MODULE=planted QT_STYLE_OVERRIDE=planted
fi
