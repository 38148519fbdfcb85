#!/usr/bin/env bash
# Installs the two programs the serial relay benchmark compares against, if missing.
set -euo pipefail
exec "$(dirname "$0")/../scripts/install-deps.sh" socat ser2net
