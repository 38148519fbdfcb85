#!/usr/bin/env bash
# Static checks of src/ and tools/ against a configured build's compile_commands.json:
# clang-tidy-14 with .clang-tidy (bugprone-*, performance-*, the naming rule), then clazy
# for Qt's traps in src/qt_core, src/qt_widgets, src/view and tools/boardsim. The build must have been built (the
# Qt targets' moc files). Each tool prints its wall time.
#
#   scripts/tidy.sh [FILE...]
#
# FILEs limit the run to those sources. LANTHORN_BUILD_DIR (build/) and LANTHORN_JOBS as
# for build.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${LANTHORN_BUILD_DIR:-build}"
jobs="${LANTHORN_JOBS:-$(nproc)}"
scripts/install-deps.sh clang-tidy-14 clazy
[ -f "$build_dir/compile_commands.json" ] ||
  { echo "tidy: no $build_dir/compile_commands.json; run scripts/build.sh first" >&2; exit 2; }

if [ "$#" -gt 0 ]; then
  files=("$@")
else
  # The _win.cpp files need Windows headers; cmake/windows-core compiles them.
  mapfile -t files < <(git ls-files -- 'src/*.cpp' 'tools/*.cpp' | grep -v '_win\.cpp$')
fi

list="$(mktemp -t lanthorn-tidy.XXXXXX)"
trap 'rm -f "$list"' EXIT
# Runs COMMAND... FILE for every file of `files`, `jobs` at a time; fails if any run failed.
each_file=(xargs -0 -n 1 -P "$jobs" -a "$list")

printf '%s\0' "${files[@]}" >"$list"
status=0
scripts/timed.sh "tidy: clang-tidy" "${each_file[@]}" clang-tidy-14 -p "$build_dir" --quiet ||
  status=1

# clazy's default level plus connections without a context object; Qt's own headers and the
# moc output are not ours to fix.
mapfile -t qt_files < <(printf '%s\n' "${files[@]}" | grep -E '^(src/qt_core|src/qt_widgets|src/view|tools/boardsim)/')
if [ "${#qt_files[@]}" -gt 0 ]; then
  printf '%s\0' "${qt_files[@]}" >"$list"
  export CLAZY_IGNORE_DIRS='.*(/usr/include|_autogen).*'
  scripts/timed.sh "tidy: clazy" "${each_file[@]}" clazy-standalone -p "$build_dir" \
    --checks=level0,level1,connect-3arg-lambda,connect-non-signal,lambda-in-connect,lambda-unique-connection,old-style-connect,returning-data-from-temporary \
    --extra-arg=-Werror || status=1
fi
exit "$status"
