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
flat=$(sed -e 's/\\&//g' -e 's/\\e/\\/g' -e 's/\\-/-/g' -e 's/\\f[BIR]//g' "$manual" | words)
# The help's items as "NAME<tab>DESCRIPTION", a line each.
items() {
  awk '/^(Positionals|Options|Subcommands):$/ {on = 1; next} /^$/ {on = 0}
       on && /^  [^ ]/ {if (item != "") print item; split($0, p, /   +/); sub(/^  /, "", p[1]);
                        item = p[1] "\t" (2 in p ? p[2] : ""); next}
       on {sub(/^ +/, ""); item = item " " $0; next}
       END {if (item != "") print item}'
}
# The synopsis, a form a line.
synopsis=$(echo "$flat" | sed -n 's/.*\.SH SYNOPSIS \(.*\) \.SH DESCRIPTION.*/\1/p' | sed -e 's/ \.br/\n/g' -e 's/^\.nh //' | sed 's/^ //')
for command in "" build list verify extract preview picture "picture check" "picture convert" "picture default" record; do
  help=$("$mksfx" $command --help)
  [[ -z $command || $(grep -c "^\.SS mksfx $command\$" "$manual") -eq 1 ]] ||
    fail "mksfx $command has no one section"
  while IFS=$'\t' read -r name description; do
    # -o,--output in the help is "-o, --output" in the manual.
    [[ $flat == *".TP ${name//,/, } $(echo "$description" | words | tr -d '`')"* ]] ||
      fail "mksfx $command: no item for $name with its description"
  done < <(echo "$help" | items)
  # Its description and each paragraph after its lists (up to the manifest's), word for word.
  while IFS= read -r paragraph; do
    [[ $flat == *"$paragraph"* ]] || fail "mksfx $command: the manual lacks \"$paragraph\""
  done < <(echo "$help" | sed '/^MANIFEST is a TOML file/,$d' |
           awk '/^Usage: / {next} /^(Positionals|Options|Subcommands):$/ {list = 1; next}
                /^$/ {list = 0; if (p != "") print p; p = ""; next}
                !list && !/^mksfx build / && !/^            \[/ {sub(/^ +/, ""); p = p (p == "" ? "" : " ") $0}
                END {if (p != "") print p}' | tr -d '`')
  # Its synopsis form: the arguments of its usage line and the options its help requires.
  usage=$(echo "$help" | sed -n 's/^Usage: //p')
  [[ $usage == *SUBCOMMAND || $command == build ]] && continue
  form=$(echo "$synopsis" | grep "^mksfx $command " || true)
  for word in ${usage#*\[OPTIONS\]} $(echo "$help" | items | awk -F '\t' '$2 ~ /\(required\)/ {sub(/,.*/, "", $1); print $1}'); do
    [[ " $form " == *" $word "* ]] || fail "the synopsis form of mksfx $command lacks $word: $form"
  done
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
# The page reads as a manual, not as CLI11's help: no labels, no backquotes, and every line
# of an 80-column rendering within 80 columns.
for label in REQUIRED Excludes: Needs: 'TEXT:' '{host'; do
  grep -q -F -- "$label" "$manual" && fail "the manual shows CLI11's \"$label\""
done
rendered=$(MANWIDTH=80 man -l "$manual" 2>/dev/null | col -bx)
[[ $(echo "$rendered" | wc -l) -gt 100 ]] || fail "man renders only $(echo "$rendered" | wc -l) lines"
[[ $rendered == *"--target host|dos"* ]] || fail "no item --target host|dos"
[[ $rendered != *'`'* ]] || fail "a backquote shows: $(echo "$rendered" | grep '`' | head -n 1)"
long=$(echo "$rendered" | awk 'length > 80 {printf "  %d columns: %s\n", length, $0}')
[[ -z $long ]] || fail "lines over 80 columns:
$long"
# groff finds nothing to warn about.
warnings=$(MANWIDTH=80 man --warnings -l "$manual" 2>&1 >/dev/null)
[[ -z $warnings ]] || fail "man warns: $warnings"
exit $status
