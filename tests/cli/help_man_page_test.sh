#!/usr/bin/env bash
# A manual page made from a help text renders without a warning and holds every line of the
# help as the program prints it now: the usage (less the program's path), each option with
# its text, every paragraph and section.
#   help_man_page_test.sh MAN_PAGE COMMAND [ARG...]   (COMMAND prints the help)
set -euo pipefail
page="$1"
shift

warnings="$(groff -man -Tutf8 -ww "$page" 2>&1 >/dev/null)"
if [ -n "$warnings" ]; then
  echo "groff warns about $page:"
  echo "$warnings"
  exit 1
fi
# The rendered page and the help both as one line, runs of blanks as one space: the page
# wraps and indents its text its own way.
squeeze() { tr -s ' \n' '  '; }
text="$(groff -man -Tutf8 -P-cbou "$page" 2>/dev/null | squeeze)"
help="$("$@")"
[ -n "$help" ] || {
  echo "$* printed no help"
  exit 1
}

failed=0
# "Usage: PATH ARGS" and the usage lines below it are looked for as "ARGS"; "Options:" as the
# page's OPTIONS section.
while IFS= read -r expected; do
  [ -n "$expected" ] || continue
  if ! grep -qF -- "$expected" <<<"$text"; then
    echo "the manual page lacks: $expected"
    failed=1
  fi
done < <(awk '
  NR == 1 && sub(/^Usage: +[^ ]+ */, "") { usage = 1; print; next }
  usage && /^ / { sub(/^ +[^ ]+ */, ""); print; next }
  { usage = 0 }
  /^Options:$/ { print "OPTIONS"; next }
  { print }
' <<<"$help" | sed 's/  */ /g; s/^ //; s/ $//')
exit "$failed"
