#!/usr/bin/env bash
# Formats every C++ file of the project with the repository's .clang-format, or with --check
# fails (and names the files) where a file differs from that format.
#
#   scripts/format.sh [--check]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh clang-format-14
clang_format=clang-format-14
mapfile -t files < <(git ls-files -- 'src/*.cpp' 'src/*.h' 'tools/*.cpp' 'tools/*.h' \
  'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h' 'fuzz/*.cpp' 'fuzz/*.h')
if [ "${1:-}" = "--check" ]; then
  "$clang_format" --dry-run --Werror "${files[@]}"
  echo "format: ${#files[@]} files as .clang-format has them"
else
  "$clang_format" -i "${files[@]}"
fi
