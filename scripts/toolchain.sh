# shellcheck shell=bash
# The steps both static toolchains share, sourced by scripts/linux-toolchain and
# scripts/windows-toolchain, which hold only what differs: the sources, the options and the
# changes carried.
#
# A toolchain is built once per machine into $ULK_TOOLCHAIN_CACHE (default
# /var/cache/ulk-lev-selector), in a folder named after a key of everything that goes into it,
# and installed there under a run-time prefix of its own (Qt's -extprefix): what the libraries
# look for at run time is $toolchain_runtime, a path only root can create, never the cache. The
# same inputs give the same libraries, whatever the cache's path: the build folders are mapped to
# fixed names, the build's time is that of the newest Debian source, and what NASM keeps of its
# files' paths is stripped.

toolchain_here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
toolchain_cache=${ULK_TOOLCHAIN_CACHE:-/var/cache/ulk-lev-selector}
toolchain_sudo=""
[ "$(id -u)" -eq 0 ] || toolchain_sudo="sudo"
export LC_ALL=C TZ=UTC

say() { echo "$toolchain_name-toolchain: $*" >&2; }

# toolchain_begin NAME FILE... -- SOURCE=VERSION...
# Prints the prefix and exits where the toolchain is built already; otherwise takes the lock
# (a second caller waits for the first build instead of racing it), makes the build folder and
# sets $prefix, $work, $dest (where everything installs first), $log and run().
# The key follows what is built: the FILEs' commands, not their comments, the changes among
# them (*.patch) whole, and the sources' versions, so that a Debian security update builds
# anew. A toolchain names the changes it carries, and a change to another's sources builds
# nothing anew here.
toolchain_begin() {
  toolchain_name=$1
  shift
  local files=() changes=()
  while [ "$1" != -- ]; do
    case $1 in
      *.patch) changes+=("$1") ;;
      *) files+=("$1") ;;
    esac
    shift
  done
  shift
  toolchain_sources=("$@")
  local key
  key=$({ grep -hv '^[[:space:]]*#' "${BASH_SOURCE[0]}" "${files[@]}"; cat "${changes[@]}";
          printf '%s\n' "${toolchain_sources[@]}"; } | sha256sum | cut -c1-12)
  prefix=$toolchain_cache/$toolchain_name-$key
  [ -e "$prefix/.complete" ] && { echo "$prefix"; exit 0; }

  $toolchain_sudo mkdir -p "$toolchain_cache"
  [ -w "$toolchain_cache" ] || $toolchain_sudo chown "$(id -u):$(id -g)" "$toolchain_cache"
  exec 9>"$toolchain_cache/$toolchain_name.lock"
  flock 9
  [ -e "$prefix/.complete" ] && { echo "$prefix"; exit 0; }

  log=$toolchain_cache/$toolchain_name-$key.log
  : >"$log"
  work=$(mktemp -d "$toolchain_cache/$toolchain_name-build.XXXXXX")
  trap 'rm -rf "$work"' EXIT
  trap 'exit 130' INT TERM HUP
  dest=$work/dest
  jobs=$(nproc)
  toolchain_start=$SECONDS

  say "fetching Debian sources (${toolchain_sources[*]})"
  cd "$work"
  run apt-get source -q "${toolchain_sources[@]}"
  # Debian's date for its newest source is the build's date: it changes only with the inputs.
  SOURCE_DATE_EPOCH=$(for changelog in */debian/changelog; do dpkg-parsechangelog -l "$changelog" -STimestamp; done | sort -n | tail -n 1)
  export SOURCE_DATE_EPOCH
  # The build folder and the staged install have random or machine-dependent names; the
  # compilers record fixed ones instead (the last map that matches wins).
  local maps="-ffile-prefix-map=$work=/build -ffile-prefix-map=$dest$prefix=/prefix"
  export CFLAGS="$maps" CXXFLAGS="$maps"
}

run() { "$@" >>"$log" 2>&1 || { tail -n 50 "$log" >&2; say "failed; full log: $log"; exit 1; }; }

# apply_changes TREE CHANGE...: our changes to a Debian source tree.
apply_changes() {
  local tree=$1 change
  shift
  for change in "$@"; do run patch -d "$tree" -p1 -i "$change"; done
}

# build_libjpeg CMAKE_OPTION... [-- MACHINE_OPTION...]: a static libjpeg-turbo, installed below
# $dest$prefix; the options before "--" are recorded in $jpeg_options for the licences, the ones
# after name this machine's paths. NASM writes each object's source path into its symbol table
# whatever the compilers' maps say, so the library keeps no debugging symbols.
build_libjpeg() {
  say "building libjpeg-turbo (log: $log)"
  jpeg_options=(-DCMAKE_BUILD_TYPE=Release -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF)
  while [ $# -gt 0 ] && [ "$1" != -- ]; do jpeg_options+=("$1"); shift; done
  [ $# -gt 0 ] && shift
  run cmake -S "$work"/libjpeg-turbo-*/ -B "$work/jpeg-build" -G Ninja "${jpeg_options[@]}" "$@" \
    -DCMAKE_INSTALL_PREFIX="$prefix"
  run nice -n 10 cmake --build "$work/jpeg-build" -j "$jobs"
  run env DESTDIR="$dest" cmake --install "$work/jpeg-build"
  local strip=strip
  [ "$toolchain_name" = windows ] && strip=x86_64-w64-mingw32-strip
  run "$strip" --strip-debug --enable-deterministic-archives "$dest$prefix/lib/libjpeg.a"
}

# build_qt SOURCE_TREE OPTION... -- CMAKE_OPTION...: a static Qt module, installed below
# $dest$prefix with $toolchain_runtime as the path it looks in at run time. qtbase is built with
# the system's host tools (Qt 6.4, the same version); a further module with the qtbase just built.
build_qt() {
  local tree=$1 configure
  shift
  local build=$work/build-$(basename "$tree")
  mkdir "$build"
  if [ -x "$tree/configure" ] && [ -d "$tree/src/corelib" ]; then
    configure=("$tree/configure" -prefix "$toolchain_runtime" -extprefix "$dest$prefix")
  else
    configure=("$dest$prefix/bin/qt-configure-module" "$tree")
  fi
  say "configuring $(basename "$tree") (log: $log)"
  (cd "$build" && run "${configure[@]}" "$@")
  say "building $(basename "$tree") with $jobs jobs"
  run nice -n 10 cmake --build "$build" --parallel "$jobs"
  run cmake --install "$build"
}

# keep NAME TREE LICENCE OPTIONS FILE...: what the licences of a static build ask to ship with
# it and what the releases' bills of materials name, kept as the sources are deleted: the
# package's Debian copyright file and patches (all applied by apt-get source), our changes, its
# version, its licence (an SPDX expression), the options it was built with (without this
# machine's paths) and the named licence texts.
keep() {
  local name=$1 tree=$2 licence=$3 options=$4
  shift 4
  local to=$dest$prefix/share/ulk-sources/$name
  mkdir -p "$to"
  cp "$tree/debian/copyright" "$to/copyright"
  [ -d "$tree/debian/patches" ] && cp -r "$tree/debian/patches" "$to/patches"
  echo "$name $(dpkg-parsechangelog -l "$tree/debian/changelog" -SVersion)" >"$to/version"
  echo "$licence" >"$to/licence"
  printf '%s\n' "$options" >"$to/options"
  local file
  for file in "$@"; do
    case $file in
      *.patch) mkdir -p "$to/patches-ours"; cp "$file" "$to/patches-ours/" ;;
      *) cp -r "$tree/$file" "$to/" ;;
    esac
  done
}

# toolchain_end: moves the whole install into place and marks it complete; prints the prefix.
toolchain_end() {
  echo "$SOURCE_DATE_EPOCH" >"$dest$prefix/share/ulk-sources/source-date-epoch"
  rm -rf "$prefix"
  mv "$dest$prefix" "$prefix"
  touch "$prefix/.complete"
  say "done in $(( (SECONDS - toolchain_start) / 60 )) min, $(du -sh "$prefix" | cut -f1) installed"
  echo "$prefix"
}
