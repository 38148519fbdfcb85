#!/usr/bin/env bash
# Runs a command inside a private network namespace: loopback plus one virtual Ethernet
# pair, 10.77.0.1/24 on lan0 and the default route through it. Broadcasts to
# 255.255.255.255 are real there but have nowhere to go beyond this machine.
# --second-segment adds a second pair, 10.78.0.1/24 on lan1: a PC with two network cards.
#
#   scripts/private-lan.sh [--second-segment] COMMAND [ARG...]
set -euo pipefail

if [ "${1:-}" = "--second-segment" ]; then
  export LANTHORN_PRIVATE_LAN_SEGMENTS=2
  shift
fi
if [ "$#" -eq 0 ]; then
  echo "usage: $0 [--second-segment] COMMAND [ARG...]" >&2
  exit 2
fi
segments="${LANTHORN_PRIVATE_LAN_SEGMENTS:-1}"
case "$segments" in
  1) private_interfaces="lo lan0 lan0peer" ;;
  2) private_interfaces="lo lan0 lan0peer lan1 lan1peer" ;;
  *) echo "private-lan: LANTHORN_PRIVATE_LAN_SEGMENTS must be 1 or 2" >&2; exit 2 ;;
esac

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
  only_private_interfaces "$private_interfaces" || exit 3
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
  if [ "$segments" = 2 ]; then
    ip link add lan1 type veth peer name lan1peer
    ip addr add 10.78.0.1/24 dev lan1
    ip link set lan1 up
    ip link set lan1peer up
  fi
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
