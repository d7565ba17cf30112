#!/usr/bin/env bash
# Runs each libFuzzer target for a bounded time (FUZZ_SECONDS, 30 unless set) on its seed
# corpus, kept and grown beside the targets; fails when a target finds a fault. One target per
# folder of CORPUS_DIR, fuzz_NAME for the folder NAME.
#
#   tests/fuzz.sh FUZZ_BUILD_DIR CORPUS_DIR
# FUZZ_BUILD_DIR is the clang build that scripts/fuzz makes (build-fuzz); without its targets
# the test skips (exit code 77).
set -euo pipefail
build=$1
seeds=$(realpath "$2")
seconds=${FUZZ_SECONDS:-30}
[ -d "$build/fuzz" ] || { echo "skipped: no fuzz targets in $build (scripts/fuzz --build builds them)"; exit 77; }
build=$(realpath "$build")
for seed in "$seeds"/*/; do
  target=$(basename "$seed")
  fuzzer=$build/fuzz/fuzz_$target
  [ -x "$fuzzer" ] || { echo "FAIL: no $fuzzer for the corpus $seed (scripts/fuzz --build)"; exit 1; }
  corpus=$build/corpus-$target
  mkdir -p "$corpus"
  cp -n "$seed"* "$corpus"/
  echo "fuzz_$target: ${seconds}s"
  log=$build/fuzz_$target.log
  rc=0
  ASAN_OPTIONS=detect_leaks=0 timeout $((seconds + 120)) "$fuzzer" -max_total_time="$seconds" -max_len=8192 \
      -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$build/" "$corpus" \
      >"$log" 2>&1 || rc=$?
  grep -E '^(#[0-9]+ +DONE|stat::number_of_executed_units|SUMMARY|Test unit written)' "$log" || true
  if [ "$rc" -ne 0 ]; then
    tail -n 40 "$log"
    echo "FAIL: fuzz_$target ended with $rc"
    exit 1
  fi
done
