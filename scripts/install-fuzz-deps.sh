#!/usr/bin/env bash
# Installs what the libFuzzer targets need (clang 14 and its runtime libraries), when missing.
set -euo pipefail
exec "$(dirname "$0")/install-deps.sh" clang-14 libclang-rt-14-dev
