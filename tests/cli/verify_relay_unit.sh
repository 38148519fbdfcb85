#!/usr/bin/env bash
# Installs the cli component under a throwaway prefix and has systemd check the relay's
# unit as an instance would run: the program at its installed path, every key known.
set -euo pipefail
build_dir="$1"
prefix="$(mktemp -d -t lanthorn-unit.XXXXXX)"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build_dir" --component cli --prefix "$prefix" >/dev/null
unit="$prefix/lib/systemd/system/lanthorn-relay@.service"
grep -qx "ExecStart=$prefix/bin/lanthorn-cli relay \$RELAY_OPTIONS" "$unit" || {
  echo "the unit does not start the installed program:" >&2
  grep ExecStart "$unit" >&2
  exit 1
}
grep -qx "EnvironmentFile=/etc/lanthorn/relay-%i.conf" "$unit"
grep -qx "SupplementaryGroups=dialout" "$unit"
ln -s lanthorn-relay@.service "$prefix/lib/systemd/system/lanthorn-relay@test.service"
# Unknown keys and other mistakes are only warned about: any word from it fails the check.
output="$(systemd-analyze verify --man=no "$prefix/lib/systemd/system/lanthorn-relay@test.service" 2>&1)"
if [ -n "$output" ]; then
  echo "$output" >&2
  exit 1
fi
echo "systemd-analyze verify: no findings"
