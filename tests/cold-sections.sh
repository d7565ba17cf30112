#!/usr/bin/env bash
# Start-up never reads what the executable keeps in its cold sections (.text.cold and
# .rodata.cold, app/start-up-layout.ld): with those pages closed by a preloaded guard, the
# tool comes up under Xvfb, paints its window with the banner and stays up; a read of a closed
# page would end it and name the place. First, the guard is shown to work: with .text closed
# the tool ends at once.
#
#   tests/cold-sections.sh EXECUTABLE GUARD
set -euo pipefail
exe=$1
guard=$2
work=$(mktemp -d)
display=:$(( 600 + RANDOM % 200 ))
pids=()
cleanup() { kill "${pids[@]}" 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

source "$(dirname "$0")/x11-lib.sh"
export DISPLAY=$display QT_QPA_PLATFORM=xcb
start_xvfb "$display"
pids+=($xvfb)
cp "$exe" "$work/tool"

# Prints section $1's range as START-END offsets in hex.
range() {
  local addr size
  read -r addr size < <(readelf -SW "$exe" | awk -v n="$1" '$2 == n { print $4, $6 }') || return 0
  printf '%x-%x\n' $((16#$addr)) $((16#$addr + 16#$size))
}
# Prints the symbol at or before offset $1 (hex).
symbol_at() {
  nm -n "$exe" | awk -v o="$(printf '%016x' $((16#$1)))" 'length($1) == 16 && ("x" $1) <= ("x" o) { last = $3 } END { print last }'
}

text=$(range .text)
[ -n "$text" ] || fail "$exe has no .text section"
status=0
COLD_RANGES=$text LD_PRELOAD=$guard "$work/tool" >/dev/null 2>"$work/closed.err" || status=$?
[ "$status" = 86 ] || fail "with .text closed the tool ended with $status, not 86: $(cat "$work/closed.err")"
echo "ok: the guard stops the tool at the first read of a closed page"

ranges=()
for name in .rodata.cold .text.cold; do
  # Where the processor has no AVX2, libjpeg decodes with its SSE2 routines, which are cold
  # code on every other machine.
  if [ "$name" = .text.cold ] && ! grep -qw avx2 /proc/cpuinfo; then
    echo "no AVX2 here: .text.cold is not checked"
    continue
  fi
  r=$(range "$name")
  [ -n "$r" ] || fail "$exe has no $name section"
  size=$(( 16#${r#*-} - 16#${r%-*} ))
  [ "$size" -ge $((64 * 1024)) ] || fail "$name holds only $size bytes"
  ranges+=("$r")
done
joined=$(IFS=,; echo "${ranges[*]}")

(cd "$work" && COLD_RANGES=$joined LD_PRELOAD=$guard exec ./tool) >/dev/null 2>"$work/cold.err" &
tool=$!
pids+=($tool)
window=$(find_window '^ULK - Tarnwick Level Selector$')
sleep 1
if ! kill -0 "$tool" 2>/dev/null; then
  status=0
  wait "$tool" || status=$?
  at=$(sed -n 's/^cold page read at 0x//p' "$work/cold.err")
  [ -n "$at" ] && fail "start-up read a cold page at 0x$at (in $(symbol_at "$at"))"
  fail "the tool ended with $status: $(cat "$work/cold.err")"
fi
[ -n "$window" ] || fail "no window"
echo "ok: the window is up and painted with ${ranges[*]} closed"
