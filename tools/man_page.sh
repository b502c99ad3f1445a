#!/usr/bin/env bash
# Writes mksfx(1) from mksfx's own --help: the top help and each command's, word for word, so
# the manual says what the program says.
set -euo pipefail
mksfx=$1 output=$2

# Text as roff: backslashes doubled, a line starting with . or ' kept as text.
roff() { sed -e 's/\\/\\e/g' -e "s/^\\([.']\\)/\\\\\\&\\1/"; }
# The commands a (sub)command's help lists.
# A command is named at the start of its line; its description may continue below.
commands() { "$mksfx" "$@" --help | sed -n '/^Subcommands:/,/^$/p' | awk '/^  [^ ]/ {print $1}'; }
# Help lines longer than a manual's page are folded at a space.
preformatted() { echo ".nf"; fold -s -w 78 | roff; echo ".fi"; }

version=$("$mksfx" --version)
top=$("$mksfx" --help)
{
  echo ".TH MKSFX 1 \"\" \"$version\" \"User Commands\""
  echo ".SH NAME"
  echo "$top" | head -n 1 | sed 's/ - / \\- /'
  echo ".SH SYNOPSIS"
  echo "$top" | grep '^mksfx [a-z]' | preformatted
  echo ".SH DESCRIPTION"
  echo "$top" | preformatted
  echo ".SH COMMANDS"
  for command in $(commands); do
    subcommands=$(commands "$command")
    for words in "$command" $(for s in $subcommands; do echo "$command/$s"; done); do
      words=${words//\// }
      echo ".SS mksfx $words"
      "$mksfx" $words --help | preformatted
    done
  done
  echo ".SH EXIT STATUS"
  echo "$top" | sed -n '/^Exit codes:/,/^$/p' | roff
} >"$output"
