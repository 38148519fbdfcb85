#!/usr/bin/env bash
# Runs the network tools benchmark inside the private LAN: installs nmap if it is missing,
# builds, gives lan0 the three listening addresses and runs build/bench/network_tools_bench.
#
#   scripts/bench-network-tools.sh [--announcements N]
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh nmap
cmake --build build -j2 --target network_tools_bench

# Other hosts of 10.77.0.0/24 have no neighbour on lan0: their connects are never answered.
exec scripts/private-lan.sh bash -c '
  for host in 20 120 220; do ip addr add 10.77.0.$host/24 dev lan0; done
  exec build/bench/network_tools_bench "$@"' bench "$@"
