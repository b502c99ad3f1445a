#!/usr/bin/env bash
# mksfx(1) as built says what every command's --help says: a synopsis line and a section per
# command (each synopsis form with [OPTIONS]), each option an item (.TP) with its name and its
# whole description, the commands' texts, and the manifest example and the exit codes once; no
# text is folded by hand.
# Usage: manual_matches_help.sh MKSFX MANUAL
set -euo pipefail
mksfx=$1 manual=$2
status=0
fail() { echo "FAIL: $*" >&2; status=1; }
words() { tr -s '[:space:]' ' ' | sed -e 's/^ //' -e 's/ $//'; }
# The manual on one line, its escapes undone, its requests kept.
flat=$(sed -e 's/\\&//g' -e 's/\\e/\\/g' -e 's/\\-/-/g' -e 's/\\f[BR]//g' "$manual" | words)
# The help's items as "NAME|DESCRIPTION", a line each.
items() {
  awk '/^(Positionals|Options|Subcommands):$/ {on = 1; next} /^$/ {on = 0}
       on && /^  [^ ]/ {if (item != "") print item; split($0, p, /   +/); sub(/^  /, "", p[1]);
                        item = p[1] "|" (2 in p ? p[2] : ""); next}
       on {sub(/^ +/, ""); item = item " " $0; next}
       END {if (item != "") print item}'
}
for command in "" build list verify extract preview picture "picture check" "picture convert" "picture default" record; do
  help=$("$mksfx" $command --help)
  [[ -z $command || $(grep -c "^\.SS mksfx $command\$" "$manual") -eq 1 ]] ||
    fail "mksfx $command has no one section"
  while IFS='|' read -r name description; do
    [[ $flat == *".TP $name $(echo "$description" | words)"* ]] ||
      fail "mksfx $command: no item for $name with its description"
  done < <(echo "$help" | items)
  # Its description and each paragraph after its lists (up to the manifest's), word for word.
  while IFS= read -r paragraph; do
    [[ $flat == *"$paragraph"* ]] || fail "mksfx $command: the manual lacks \"$paragraph\""
  done < <(echo "$help" | sed '/^MANIFEST is a TOML file/,$d' |
           awk '/^Usage: / {next} /^(Positionals|Options|Subcommands):$/ {list = 1; next}
                /^$/ {list = 0; if (p != "") print p; p = ""; next}
                !list && !/^mksfx build / && !/^            \[/ {sub(/^ +/, ""); p = p (p == "" ? "" : " ") $0}
                END {if (p != "") print p}')
  usage=$(echo "$help" | sed -n 's/^Usage: //p')
  [[ $usage == *SUBCOMMAND || $command == build ]] || [[ $flat == *".SH SYNOPSIS"*"$usage .br"*".SH DESCRIPTION"* ]] ||
    fail "the synopsis lacks $usage"
done
# The build's forms in the synopsis, once.
for form in "mksfx build MANIFEST -o OUTPUT" "mksfx build --from DIR -o OUTPUT"; do
  [[ $(echo "$flat" | grep -o -- "$form" | wc -l) -eq 1 ]] || fail "\"$form\" is not given once"
done
# Every form of the synopsis says that it takes more options than it names.
while read -r form; do
  [[ $form != *mksfx* || $form == *"[OPTIONS]"* ]] || fail "the synopsis form \"$form\" lacks [OPTIONS]"
done < <(echo "$flat" | sed -n 's/.*\.SH SYNOPSIS \(.*\) \.SH DESCRIPTION.*/\1/p' | sed 's/ \.br/\n/g')
# Once each: the manifest example and the exit codes.
for once in 'releaser = "ACME"' 'Exit codes:' 'Usage:'; do
  count=$(grep -c -F -- "$once" "$manual" || true)
  [[ $once == Usage: && $count -eq 0 ]] || [[ $once != Usage: && $count -eq 1 ]] ||
    fail "\"$once\" appears $count times"
done
# The only preformatted block is the manifest example: no prose is folded by hand.
[[ $(grep -c '^\.nf' "$manual") -eq 1 ]] || fail "more than one .nf block"
sed -n '/^\.nf/,/^\.fi/p' "$manual" | grep -v '^\.nf\|^\.fi\|^$\|^  ' &&
  fail "prose in the .nf block"
# groff finds nothing to warn about.
warnings=$(MANWIDTH=80 man --warnings -l "$manual" 2>&1 >/dev/null)
[[ -z $warnings ]] || fail "man warns: $warnings"
exit $status
