#!/usr/bin/env bash
# The manual page renders without a warning and holds every subcommand and every option that
# the program's help texts name.
#   man_page_test.sh PROGRAM MAN_PAGE
set -euo pipefail
program="$1"
page="$2"

warnings="$(groff -man -Tutf8 -ww "$page" 2>&1 >/dev/null)"
if [ -n "$warnings" ]; then
  echo "groff warns about $page:"
  echo "$warnings"
  exit 1
fi
text="$(groff -man -Tutf8 -P-cbou "$page" 2>/dev/null)"

failed=0
missing() {
  echo "the manual page lacks $1"
  failed=1
}
subcommands="$("$program" --help | sed -n '/^Subcommands:/,/^$/s/^  \([a-z-]*\) .*/\1/p')"
[ -n "$subcommands" ] || missing "subcommands: the program's --help lists none"
for option in $("$program" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
  grep -q -- "$option" <<<"$text" || missing "the program's option $option"
done
for subcommand in $subcommands; do
  grep -q "^   $subcommand\$" <<<"$text" || missing "a section for $subcommand"
  grep -q "lanthorn-cli $subcommand " <<<"$text" || missing "the usage of $subcommand"
  for option in $("$program" "$subcommand" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
    grep -q -- "$option" <<<"$text" || missing "$subcommand's option $option"
  done
done
exit "$failed"
