#!/usr/bin/env bash
# The one-time rename to the naming rule of the README's "Names" section: clang-tidy's
# readability-identifier-naming fixes (rule and given-name exceptions in .clang-tidy), over
# every translation unit of a configured and built tree (src, tools, tests, bench, fuzz), so
# that each renamed declaration is renamed at every use too. Renames in the working tree;
# review, build and run the suites after it, then switch CI to `scripts/tidy.sh --naming`.
#
#   scripts/rename-to-naming-rule.sh
#
# LANTHORN_BUILD_DIR (build/) and LANTHORN_JOBS as for build.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${LANTHORN_BUILD_DIR:-build}"
scripts/install-deps.sh clang-tidy-14 clang-tools-14
[ -f "$build_dir/compile_commands.json" ] ||
  { echo "rename: no $build_dir/compile_commands.json; run scripts/build.sh first" >&2; exit 2; }
root="$PWD"
# Fixes from all units are gathered first and applied once, so a header that many units
# include is renamed once.
run-clang-tidy-14 -p "$build_dir" -quiet -j "${LANTHORN_JOBS:-$(nproc)}" \
  -checks='-*,readability-identifier-naming' \
  -header-filter="^$root/(src|tools|tests|bench|fuzz)/" \
  -fix -clang-apply-replacements-binary clang-apply-replacements-14 -format -style=file \
  "^$root/(src|tools|tests|bench|fuzz)/.*\.cpp$"
