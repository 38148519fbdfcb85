#!/usr/bin/env bash
# Cross-builds the core library and its unit tests for 64-bit Windows with MinGW-w64 and runs
# the tests under Wine, in a throwaway Wine prefix. Build dir: build-windows-core/ (or
# $LANTHORN_WINDOWS_BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh cmake ninja-build g++-mingw-w64-x86-64-posix googletest wine64

build_dir="${LANTHORN_WINDOWS_BUILD_DIR:-build-windows-core}"
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver

echo "MinGW-w64 g++: $(dpkg-query -W -f='${Version}' g++-mingw-w64-x86-64-posix)" \
  "($(x86_64-w64-mingw32-g++-posix -dumpfullversion))"
echo "Wine: $("$wine" --version)"

cmake -S cmake/windows-core -B "$build_dir" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$wine" >/dev/null
cmake --build "$build_dir" -j2

WINEPREFIX="$(mktemp -d -t lanthorn-wine.XXXXXX)"
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
cleanup() {
  "$wineserver" -k 2>/dev/null || true
  rm -rf "$WINEPREFIX"
}
trap cleanup EXIT
"$wine" wineboot --init >/dev/null 2>&1 || true

log="$build_dir/unit-tests.log"
status=0
ctest --test-dir "$build_dir" -j2 -V >"$log" 2>&1 || status=$?
# Per executable: how many cases ran and passed, so an empty run cannot pass unnoticed.
grep -E '^[0-9]+: \[(==========|  PASSED  |  FAILED  )\]' "$log" || true
grep -E 'tests passed|tests failed' "$log" || true
if [ "$status" -ne 0 ]; then
  echo "windows-core: unit tests failed under Wine; full output in $log" >&2
  grep -E '^[0-9]+: \[  FAILED  \]' "$log" >&2 || true
  exit "$status"
fi
if grep -qE '^[0-9]+: \[==========\] 0 tests' "$log"; then
  echo "windows-core: a unit test executable ran no tests" >&2
  exit 1
fi
