#!/usr/bin/env bash
# Configures and builds everything into build/ (or $LANTHORN_BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${LANTHORN_BUILD_DIR:-build}"
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="${LANTHORN_BUILD_TYPE:-RelWithDebInfo}" >/dev/null
cmake --build "$build_dir"
