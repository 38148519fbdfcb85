#!/usr/bin/env bash
# The bash completion, sourced as bash-completion would, offers what the program takes.
#   completion_test.sh PROGRAM COMPLETION
set -uo pipefail
program="$1"
# shellcheck source=/dev/null
source "$2"

failed=0
# Completes the command line, the word under the cursor last ("" for a fresh word), the way
# readline splits it (':' and '=' part words).
completes() {
  local expected="$1"
  shift
  COMP_WORDS=("$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _lanthorn_cli
  local got
  got="$(printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ')"
  expected="$(printf '%s\n' $expected | sort | tr '\n' ' ')"
  if [ "$got" != "$expected" ]; then
    echo "lanthorn-cli ${*:2}<TAB>: got '$got', expected '$expected'"
    failed=1
  fi
}

[ "$(complete -p lanthorn-cli)" = "complete -F _lanthorn_cli lanthorn-cli" ] ||
  { echo "no completion is registered for lanthorn-cli"; failed=1; }

subcommands="$("$program" --help | sed -n '/^Subcommands:/,/^$/s/^  \([a-z-]*\) .*/\1/p')"
completes "$subcommands --help --version" lanthorn-cli ""
completes "set show scan" lanthorn-cli s
for subcommand in $subcommands; do
  options="$("$program" "$subcommand" --help | sed -n '/^Options:/,/^$/s/^  \(--[a-z-]*\).*/\1/p')"
  completes "$options --help" lanthorn-cli "$subcommand" --
done
completes "table csv json" lanthorn-cli discover --format ""
completes "csv" lanthorn-cli show 02 : 00 : 00 : 00 : 00 : 01 --format = c
completes "port= packing-char= packing-size= packing-time= parity=" \
  lanthorn-cli set 02 : 00 : 00 : 00 : 00 : 01 p
completes "" lanthorn-cli set ""
completes "" lanthorn-cli discover --wait ""
exit "$failed"
