#!/usr/bin/env bash
# modhost(1), made at build time from the help texts: it renders with man without a warning, has the
# sections a manual page has, names every command, carries each command's help as modhost prints it,
# and the version modhost reports.
# Usage: man_page_check.sh MODHOST PAGE
set -euo pipefail
modhost=$1 page=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
[ -s "$page" ] || fail "no page at $page"
rendered=$(MANWIDTH=100 LC_ALL=C.UTF-8 man --warnings -l "$page" 2>warnings.$$) || fail "man -l failed"
warnings=$(cat warnings.$$); rm -f warnings.$$
[ -z "$warnings" ] || fail "man warns: $warnings"
for section in NAME SYNOPSIS DESCRIPTION COMMANDS "EXIT STATUS" "SEE ALSO"; do
  grep -q "^$section\$" <<<"$rendered" || fail "no $section section"
done
version=$("$modhost" --version | awk '{ print $2 }')
head -1 <<<"$rendered" | grep -q "^MODHOST(1)" || fail "the header is not MODHOST(1)"
grep -q "modhost $version" <<<"$rendered" || fail "the version $version is not in the page"
for command in info render gui validate plot list; do
  grep -Eq "^ +$command\$" <<<"$rendered" || fail "no subsection for $command"
  grep -q "^ *modhost $command" <<<"$rendered" || fail "the synopsis does not name $command"
  # Every line of the command's help, as modhost prints it, is in the page.
  while IFS= read -r line; do
    [ -z "$line" ] && continue
    grep -qF -- "$line" <<<"$rendered" || fail "$command: the page lacks the help line '$line'"
  done < <("$modhost" help "$command")
done
echo "modhost(1) renders and holds every command's help"
