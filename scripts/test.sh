#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test suite. Suites that broadcast or bind
# the module ports run inside the private LAN (scripts/private-lan.sh), never on a real one.
# Each stage prints its wall time.
#
#   scripts/test.sh [--sanitize] [CTEST_ARG...]
#
# --sanitize builds into build-sanitize/ with AddressSanitizer and UndefinedBehaviorSanitizer
# (LANTHORN_SANITIZE) and runs the suites there; the benches, which no suite runs, are left
# to the ordinary build. LANTHORN_BUILD_DIR, LANTHORN_BUILD_TYPE,
# LANTHORN_CMAKE_OPTIONS and LANTHORN_JOBS are passed on to scripts/build.sh; CTEST_ARGs go
# to ctest, e.g. "-L unit" for the unit tests alone.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = "--sanitize" ]; then
  shift
  export LANTHORN_BUILD_DIR="${LANTHORN_BUILD_DIR:-build-sanitize}"
  export LANTHORN_CMAKE_OPTIONS="${LANTHORN_CMAKE_OPTIONS:-} -DLANTHORN_SANITIZE=ON -DLANTHORN_BUILD_BENCH=OFF"
fi
build_dir="${LANTHORN_BUILD_DIR:-build}"
scripts/timed.sh "$build_dir: dependencies" scripts/install-deps.sh
scripts/timed.sh "$build_dir: configure and build" scripts/build.sh
scripts/timed.sh "$build_dir: tests" \
  ctest --test-dir "$build_dir" --output-on-failure -j "${LANTHORN_JOBS:-$(nproc)}" "$@"
