#!/usr/bin/env bash
# Installs the two programs the serial relay benchmark compares against, if missing.
set -euo pipefail
missing=()
command -v socat >/dev/null || missing+=(socat)
command -v ser2net >/dev/null || missing+=(ser2net)
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -ne 0 ] && sudo=sudo
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
