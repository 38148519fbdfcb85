#!/usr/bin/env bash
# Runs a command and then prints how long it took, whether it passed or failed, so that
# every stage of a build or CI run states its wall time.
#
#   scripts/timed.sh LABEL COMMAND [ARG...]
set -uo pipefail
if [ "$#" -lt 2 ]; then
  echo "usage: $0 LABEL COMMAND [ARG...]" >&2
  exit 2
fi
label="$1"
shift
start=$(date +%s)
"$@"
status=$?
seconds=$(($(date +%s) - start))
outcome=ok
[ "$status" -eq 0 ] || outcome="failed ($status)"
printf '=== %s: %dm%02ds, %s\n' "$label" $((seconds / 60)) $((seconds % 60)) "$outcome"
exit "$status"
