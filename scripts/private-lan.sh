#!/usr/bin/env bash
# Runs a command inside a private network namespace: loopback plus one virtual Ethernet
# pair, 10.77.0.1/24 on lan0 and the default route through it. Broadcasts to
# 255.255.255.255 are real there but have nowhere to go beyond this machine.
#
#   scripts/private-lan.sh COMMAND [ARG...]
set -euo pipefail

if [ "$#" -eq 0 ]; then
  echo "usage: $0 COMMAND [ARG...]" >&2
  exit 2
fi

only_private_interfaces() {
  local allowed="$1" dev
  for dev in $(ip -o link show | awk -F': ' '{print $2}' | cut -d@ -f1); do
    case " $allowed " in
      *" $dev "*) ;;
      *) echo "private-lan: unexpected interface $dev, refusing to run" >&2; return 1 ;;
    esac
  done
}

if [ "${LANTHORN_PRIVATE_LAN:-}" = "ready" ]; then
  only_private_interfaces "lo lan0 lan0peer" || exit 3
  exec "$@"
fi

if [ "${LANTHORN_PRIVATE_LAN:-}" = "setup" ]; then
  only_private_interfaces "lo" || exit 3
  ip link set lo up
  ip link add lan0 type veth peer name lan0peer
  ip addr add 10.77.0.1/24 dev lan0
  ip link set lan0 up
  # The peer stays without an address, so a broadcast reaches local sockets exactly once.
  ip link set lan0peer up
  ip route add default dev lan0
  export LANTHORN_PRIVATE_LAN=ready
  exec "$@"
fi

if ! command -v unshare >/dev/null || ! command -v ip >/dev/null; then
  echo "private-lan: needs unshare (util-linux) and ip (iproute2)" >&2
  exit 2
fi

export LANTHORN_PRIVATE_LAN=setup
if [ "$(id -u)" -eq 0 ]; then
  exec unshare --net -- "$0" "$@"
else
  exec unshare --map-root-user --net -- "$0" "$@"
fi
