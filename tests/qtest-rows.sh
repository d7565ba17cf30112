#!/usr/bin/env bash
# Runs the rows of one test function of a QtTest executable whose data tags contain TEXT
# (--only) or do not (--except), so that rows with other needs can be a CTest entry of their
# own. With --root, the rows need root: without it the entry skips (exit code 77). No row
# chosen is a failure: the tags and TEXT no longer meet.
#
#   tests/qtest-rows.sh [--root] EXECUTABLE FUNCTION --only|--except TEXT
set -euo pipefail
root=no
[ "$1" = --root ] && { root=yes; shift; }
exe=$1 function=$2 mode=$3 text=$4
if [ "$root" = yes ] && [ "$(id -u)" != 0 ]; then
  echo "skipped: the rows of $function whose tags name \"$text\" need root"
  exit 77
fi
# -datatags prints "CLASS FUNCTION TAG" for each row.
rows=()
while IFS= read -r line; do
  read -r _ name tag <<<"$line"
  [ "$name" = "$function" ] && [ -n "$tag" ] || continue
  case $mode in
    --only) [[ $tag == *"$text"* ]] || continue ;;
    --except) [[ $tag != *"$text"* ]] || continue ;;
    *) echo "usage: $0 [--root] EXECUTABLE FUNCTION --only|--except TEXT" >&2; exit 2 ;;
  esac
  rows+=("$function:$tag")
done < <("$exe" -datatags)
[ ${#rows[@]} -gt 0 ] || { echo "FAIL: no row of $function chosen by $mode \"$text\""; exit 1; }
exec "$exe" "${rows[@]}"
