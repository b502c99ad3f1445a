#!/usr/bin/env bash
# Every line of `mksfx --help` and of every command's --help, found from the help itself, fits
# an 80-column terminal.
# Usage: help_fits_80_columns.sh MKSFX
set -euo pipefail
mksfx=$1
commands() { "$mksfx" "$@" --help | sed -n '/^Subcommands:/,/^$/p' | awk '/^  [^ ]/ {print $1}'; }
status=0 checked=0
check() {
  local long
  long=$("$mksfx" "$@" --help | awk 'length > 80 {printf "  %d columns: %s\n", length, $0}')
  checked=$((checked + 1))
  [[ -z $long ]] || { echo "FAIL: mksfx $* --help has lines over 80 columns:" >&2; echo "$long" >&2; status=1; }
}
check
for command in $(commands); do
  check "$command"
  for sub in $(commands "$command"); do check "$command" "$sub"; done
done
# The commands were found: a help with no command list would pass with nothing looked at.
[[ $checked -ge 8 ]] || { echo "FAIL: only $checked helps found" >&2; status=1; }
exit $status
