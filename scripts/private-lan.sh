#!/usr/bin/env bash
# Runs a command inside a private network namespace, the test LAN where the program's
# broadcasts and scans cannot leave this machine; the help below says how. Installed as
# lanthorn-private-lan, whose manual page is made from that help.
set -euo pipefail

help() {
  local name="${0##*/}"
  cat <<EOF
Usage: $name [--second-segment] [--fleet | --two-interfaces] COMMAND [ARG...]
       $name --far-side [--address 10.77.0.N]... COMMAND [ARG...]
Runs COMMAND inside a private network namespace: loopback plus one virtual Ethernet
pair, 10.77.0.1/24 on lan0 and the default route through it. Broadcasts to
255.255.255.255 are real there but have nowhere to go beyond this machine. COMMAND
sees LANTHORN_PRIVATE_LAN=ready, which the programs that broadcast check. Without root,
a user namespace maps the caller to root inside.

Options:
  --second-segment     Adds a second pair, 10.78.0.1/24 on lan1: a PC with two network
                       cards.
  --fleet              Moves lan0peer into a namespace of its own, the far side of the
                       cable where the modules live, which lasts as long as COMMAND.
  --two-interfaces     Gives the PC two interfaces on one network instead (wired and
                       WiFi on one office LAN): lan0 10.77.0.1/24 and lan2 10.77.0.2/24,
                       whose peers a bridge, br0, joins on the far side.
  --far-side           Inside a LAN made with --fleet or --two-interfaces, runs COMMAND
                       (boardsim) on the far side, first giving lan0peer (br0 with
                       --two-interfaces) each module address named.
  --address 10.77.0.N  A module address for --far-side, 10.77.0.2 to .254 (10.77.0.3 to
                       .254 with --two-interfaces); repeatable.
  -h, --help           Prints this help and exits.
EOF
}
if [ "${1:-}" = "--help" ] || [ "${1:-}" = "-h" ]; then
  help
  exit 0
fi

# --- A fleet: lan0peer on the far side, in a namespace of its own ---

fleet_far_side_interfaces="lo lan0peer"

# Starts the far side: a new namespace, held open by a process that the kernel ends when
# this shell (about to become COMMAND) ends, and moves the named interfaces into it.
far_side_setup() {
  local own holder dev
  own="$(readlink /proc/self/ns/net)"
  setpriv --pdeathsig KILL -- unshare --net -- sleep infinity </dev/null >/dev/null 2>&1 &
  holder=$!
  while [ "$(readlink "/proc/$holder/ns/net" 2>/dev/null)" = "$own" ]; do sleep 0.01; done
  if ! kill -0 "$holder" 2>/dev/null; then
    echo "private-lan: the far side's namespace could not be made" >&2
    exit 2
  fi
  for dev in "$@"; do
    ip link set "$dev" netns "$holder"
  done
  export LANTHORN_PRIVATE_LAN_FAR_SIDE="$holder"
  # This side must outlive COMMAND stepping over to the far side: a namespace that no
  # process holds is torn down with its end of the cable.
  setpriv --pdeathsig KILL -- sleep infinity </dev/null >/dev/null 2>&1 &
}

fleet_setup() {
  far_side_setup lan0peer
  nsenter --net="/proc/$LANTHORN_PRIVATE_LAN_FAR_SIDE/ns/net" -- \
    sh -c 'ip link set lo up && ip link set lan0peer up'
}

# --- Two interfaces on one network: lan0 and lan2, bridged on the far side ---

two_interfaces_pc_side="lo lan0 lan2"
two_interfaces_far_side="lo lan0peer lan2peer br0"

# Each address answers ARP on its own interface only, so that a module's answer to
# 10.77.0.2 comes in on lan2; and an answer may come in on either interface although the
# route back leaves by the first one.
two_interfaces_conf() {
  local conf
  for conf in all lan0 lan2; do
    echo 1 >"/proc/sys/net/ipv4/conf/$conf/arp_ignore"
    echo 2 >"/proc/sys/net/ipv4/conf/$conf/arp_announce"
    echo 0 >"/proc/sys/net/ipv4/conf/$conf/rp_filter"
  done
}

two_interfaces_setup() {
  ip link set lo up
  ip link add lan0 type veth peer name lan0peer
  ip link add lan2 type veth peer name lan2peer
  far_side_setup lan0peer lan2peer
  nsenter --net="/proc/$LANTHORN_PRIVATE_LAN_FAR_SIDE/ns/net" -- sh -c '
    ip link set lo up && ip link add br0 type bridge &&
    ip link set lan0peer master br0 && ip link set lan2peer master br0 &&
    ip link set lan0peer up && ip link set lan2peer up && ip link set br0 up'
  ip addr add 10.77.0.1/24 dev lan0
  ip addr add 10.77.0.2/24 dev lan2
  two_interfaces_conf
  ip link set lan0 up
  ip link set lan2 up
  # Each interface has its default route, as both would get one from the office's DHCP.
  ip route add default dev lan0
  ip route add default dev lan2 metric 100
}

# --far-side [--address A]... COMMAND: enters the far side, adds the addresses, runs COMMAND.
far_side_run() {
  local addresses=() again=() address lowest=2 far_interfaces="$fleet_far_side_interfaces"
  local module_interface=lan0peer
  if [ "${LANTHORN_PRIVATE_LAN_SEGMENTS:-}" = two-interfaces ]; then
    # 10.77.0.2 is the PC's second interface there.
    lowest=3
    far_interfaces="$two_interfaces_far_side"
    module_interface=br0
  fi
  while [ "${1:-}" = "--address" ]; do
    address="${2:-}"
    # Module addresses only: the /24 of the private LAN, never the PC's own 10.77.0.1.
    if ! [[ "$address" =~ ^10\.77\.0\.([0-9]{1,3})$ ]] ||
      [ "${BASH_REMATCH[1]}" -lt "$lowest" ] || [ "${BASH_REMATCH[1]}" -gt 254 ]; then
      echo "private-lan: --address expects 10.77.0.$lowest to 10.77.0.254, not \"$address\"" >&2
      exit 2
    fi
    addresses+=("$address")
    again+=(--address "$address")
    shift 2
  done
  if [ "$#" -eq 0 ]; then
    echo "usage: $0 --far-side [--address 10.77.0.N]... COMMAND [ARG...]" >&2
    exit 2
  fi
  if [ "${LANTHORN_PRIVATE_LAN:-}" = "ready" ]; then
    if [ -z "${LANTHORN_PRIVATE_LAN_FAR_SIDE:-}" ]; then
      echo "private-lan: --far-side needs a LAN made with --fleet or --two-interfaces" >&2
      exit 2
    fi
    export LANTHORN_PRIVATE_LAN=far-side
    exec nsenter -t "$LANTHORN_PRIVATE_LAN_FAR_SIDE" -n -- "$0" --far-side "${again[@]}" "$@"
  fi
  if [ "${LANTHORN_PRIVATE_LAN:-}" != "far-side" ]; then
    echo "private-lan: --far-side runs only inside the private LAN" >&2
    exit 2
  fi
  only_private_interfaces "$far_interfaces" || exit 3
  for address in "${addresses[@]}"; do
    ip addr replace "$address/24" dev "$module_interface"
  done
  export LANTHORN_PRIVATE_LAN=ready
  exec "$@"
}

if [ "${1:-}" = "--second-segment" ]; then
  export LANTHORN_PRIVATE_LAN_SEGMENTS=2
  shift
fi
if [ "${1:-}" = "--fleet" ]; then
  export LANTHORN_PRIVATE_LAN_FLEET=1
  shift
elif [ "${1:-}" = "--two-interfaces" ]; then
  export LANTHORN_PRIVATE_LAN_SEGMENTS=two-interfaces
  shift
fi
if [ "$#" -eq 0 ]; then
  echo "usage: $0 [--second-segment] [--fleet | --two-interfaces] COMMAND [ARG...]" >&2
  exit 2
fi
segments="${LANTHORN_PRIVATE_LAN_SEGMENTS:-1}"
case "$segments" in
  1) private_interfaces="lo lan0 lan0peer" ;;
  2) private_interfaces="lo lan0 lan0peer lan1 lan1peer" ;;
  two-interfaces) private_interfaces="$two_interfaces_pc_side" ;;
  *) echo "private-lan: LANTHORN_PRIVATE_LAN_SEGMENTS must be 1, 2 or two-interfaces" >&2; exit 2 ;;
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

if [ "$1" = "--far-side" ]; then
  shift
  far_side_run "$@"
fi

if [ "${LANTHORN_PRIVATE_LAN:-}" = "ready" ]; then
  only_private_interfaces "$private_interfaces" || exit 3
  exec "$@"
fi

if [ "${LANTHORN_PRIVATE_LAN:-}" = "setup" ]; then
  only_private_interfaces "lo" || exit 3
  if [ "$segments" = two-interfaces ]; then
    two_interfaces_setup
    export LANTHORN_PRIVATE_LAN=ready
    exec "$@"
  fi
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
  if [ "${LANTHORN_PRIVATE_LAN_FLEET:-}" = 1 ]; then
    fleet_setup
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
