#!/usr/bin/env bash
# Builds the releases a second time, with scripts/package in a fresh clone of HEAD in another,
# longer folder, under another umask, time zone, locale, home and number of cores, and compares
# what it writes with what the first build left in SOURCE/dist: the four release files, their
# bills of materials and SHA256SUMS (the build record names its builder and is left out). On a
# difference it names the file and shows where (diffoscope, or cmp and readelf).
#   reproducible.sh SOURCE
set -euo pipefail
source "$(dirname "$0")/harness.sh"
needs git taskset
source_dir=$(realpath "$1")
[ -z "$(git -C "$source_dir" status --porcelain)" ] \
  || { echo "skipped: $source_dir has changes not committed; dist/ is built from them, the second clone from HEAD"; exit 77; }
name=ulk-lev-selector
files=()
for file in "$name-linux-x86_64" "$name-linux-x86_64.tar.gz" "$name-windows-x86_64.exe" "$name-windows-x86_64.zip"; do
  files+=("$file" "$file.spdx.json")
done
files+=(SHA256SUMS)
for file in "${files[@]}"; do
  [ -f "$source_dir/dist/$file" ] || fail "$source_dir/dist has no $file: the release fixtures build it"
done

second=$work/a-second-builder/with/a/longer/folder/$name
mkdir -p "$work/home" "$(dirname "$second")"
git clone -q --no-local "$source_dir" "$second"
[ "$(git -C "$second" rev-parse HEAD)" = "$(git -C "$source_dir" rev-parse HEAD)" ] || fail "the clone is not at HEAD"
# Another builder a minute later: its own home, umask 027, a time zone with a half hour, a
# UTF-8 locale and one core.
( cd "$second" && umask 027 &&
  env -i PATH="$PATH" HOME="$work/home" USER=builder TZ=America/St_Johns LANG=C.UTF-8 LC_ALL=C.UTF-8 \
    taskset -c 0 bash scripts/package >"$work/package.log" 2>&1 ) \
  || { tail -n 40 "$work/package.log"; fail "scripts/package failed in the second clone"; }

differ=()
for file in "${files[@]}"; do
  cmp -s "$source_dir/dist/$file" "$second/dist/$file" && continue
  differ+=("$file")
  echo "== $file differs"
  if command -v diffoscope >/dev/null; then
    diffoscope --no-progress --text - "$source_dir/dist/$file" "$second/dist/$file" 2>&1 | head -n 60 || true
  else
    cmp -l "$source_dir/dist/$file" "$second/dist/$file" | head -n 20 || true
    diff <(readelf -h -S "$source_dir/dist/$file" 2>&1) <(readelf -h -S "$second/dist/$file" 2>&1) | head -n 20 || true
  fi
done
[ ${#differ[@]} = 0 ] || fail "the second clone's build differs in ${differ[*]}"
echo "the second clone's build is the same bytes: $(sha256sum "$source_dir/dist/SHA256SUMS" | cut -c1-16)"
