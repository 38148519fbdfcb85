#!/usr/bin/env bash
# Configures and builds everything into build/ (or $LANTHORN_BUILD_DIR).
#
#   LANTHORN_BUILD_TYPE     CMake build type, RelWithDebInfo unless set
#   LANTHORN_CMAKE_OPTIONS  further cmake options, e.g. "-DLANTHORN_WERROR=ON"
#   LANTHORN_JOBS           parallel compile jobs, one per core unless set
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${LANTHORN_BUILD_DIR:-build}"
read -r -a options <<< "${LANTHORN_CMAKE_OPTIONS:-}"
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="${LANTHORN_BUILD_TYPE:-RelWithDebInfo}" \
  "${options[@]}" >/dev/null
cmake --build "$build_dir" --parallel "${LANTHORN_JOBS:-$(nproc)}"
