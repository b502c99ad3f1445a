#!/usr/bin/env bash
# mksfx(1) as built says what `mksfx --help` and every command's --help say, word for word.
# Usage: manual_matches_help.sh MKSFX MANUAL
set -euo pipefail
mksfx=$1 manual=$2
words() { tr -s '[:space:]' ' '; }
# The manual's text without its roff requests and escapes.
text=$(grep -v '^\.' "$manual" | sed -e 's/\\&//g' -e 's/\\e/\\/g' -e 's/\\-/-/g' | words)
status=0
for command in "" build list verify extract preview picture "picture check" "picture convert" record; do
  help=$("$mksfx" $command --help | words)
  [[ $text == *"$help"* ]] || { echo "FAIL: the manual lacks mksfx $command --help" >&2; status=1; }
done
[[ $(grep -c '^\.SS mksfx ' "$manual") -eq 9 ]] || { echo "FAIL: not every command has a section" >&2; status=1; }
exit $status
