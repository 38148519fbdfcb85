#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test suite. Suites that broadcast or bind
# the module ports run inside the private LAN (scripts/private-lan.sh), never on a real one.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
ctest --test-dir "${LANTHORN_BUILD_DIR:-build}" --output-on-failure -j2 "$@"
