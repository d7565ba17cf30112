#!/usr/bin/env bash
# Every C and C++ source of the checkout is as clang-format (Debian 12's, 14) writes it after
# .clang-format; on a difference, clang-format names the file and line.
#
#   tests/format.sh SOURCE_DIR
set -euo pipefail
cd "$1"
command -v clang-format >/dev/null || { echo "skipped: clang-format is not installed (scripts/deps --test)"; exit 77; }
git rev-parse --is-inside-work-tree >/dev/null 2>&1 || { echo "skipped: $1 is not a git checkout"; exit 77; }
git ls-files -z '*.c' '*.cpp' '*.h' '*.cpp.in' | xargs -0 clang-format --dry-run -Werror
echo "ok: $(git ls-files '*.c' '*.cpp' '*.h' '*.cpp.in' | wc -l) files as clang-format writes them"
