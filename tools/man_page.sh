#!/usr/bin/env bash
# Writes mksfx(1) from mksfx's own --help: a synopsis line per command, each command's text
# and its options as items, the manifest example and the exit codes once.
set -euo pipefail
mksfx=$1 output=$2

# A command is named at the start of its line; its description may continue below.
commands() { "$mksfx" "$@" --help | sed -n '/^Subcommands:/,/^$/p' | awk '/^  [^ ]/ {print $1}'; }
# Every command, picture's own as "picture check".
all_commands() {
  local command sub subs
  for command in $(commands); do
    subs=$(commands "$command")
    [[ -z $subs ]] && echo "$command"
    for sub in $subs; do echo "$command $sub"; done
  done
}

# Help text as roff: paragraphs filled, each option or command of a list an item (.TP) with
# its name in bold; the usage line is left to the synopsis.
render() {
  awk '
    function roff(s) { gsub(/\\/, "\\e", s); sub(/^[.\047]/, "\\\\&&", s); return s }
    function flush() { if (text != "") print roff(text); text = "" }
    /^(Positionals|Options|Subcommands):$/ { flush(); items = 1; next }
    /^Usage: / { next }
    /^$/ { flush(); items = 0; gap = 1; next }
    items && /^  [^ ]/ {
      flush()
      if (substr($0, 25, 2) == "  ") { name = substr($0, 3, 24); text = substr($0, 27) }
      else { name = substr($0, 3); text = "" }
      sub(/ +$/, "", name); name = roff(name); gsub(/-/, "\\-", name)
      print ".TP"; print "\\fB" name "\\fR"
      next
    }
    items { sub(/^ +/, ""); text = text (text == "" ? "" : " ") $0; next }
    { if (gap && text == "") print ".PP"; gap = 0; sub(/^ +/, ""); text = text (text == "" ? "" : " ") $0 }
    END { flush() }'
}
# The part of a help before the manifest's description, which has its own section.
before_manifest() { sed '/^MANIFEST is a TOML file/,$d'; }
# The top help's forms of `mksfx build`, a line each with its continued lines joined.
build_forms() { awk '/^mksfx build / {if (form != "") print form; form = $0; next} form != "" && /^ / {sub(/^ +/, " "); form = form $0; next} form != "" {print form; form = ""}'; }

version=$("$mksfx" --version)
top=$("$mksfx" --help)
manifest=$(echo "$top" | sed -n '/^MANIFEST is a TOML file/,$p')
{
  echo ".TH MKSFX 1 \"\" \"$version\" \"User Commands\""
  echo ".SH NAME"
  echo "$top" | head -n 1 | sed 's/ - / \\- /'
  echo ".SH SYNOPSIS"
  echo ".nh"
  top_footer=$(echo "$top" | sed -n '/^Subcommands:/,$p' | sed '1,/^$/d' | before_manifest)
  while read -r words; do
    if [[ $words == build ]]; then
      echo "$top_footer" | build_forms | sed -e 's/-/\\-/g' -e 's/^mksfx build/\\fBmksfx build\\fR/' -e 's/$/\n.br/'
      continue
    fi
    usage=$("$mksfx" $words --help | sed -n 's/^Usage: mksfx [a-z ]*\[OPTIONS\]//p')
    echo "\\fBmksfx $words\\fR [OPTIONS]$usage"
    echo ".br"
  done < <(all_commands)
  echo ".hy"
  echo ".SH DESCRIPTION"
  echo "$top" | head -n 1 | sed 's/^mksfx - /mksfx /' | sed 's/$/./'
  echo "$top" | tail -n +2 | before_manifest | sed -e '/^Exit codes:/,/^$/d' | awk '/^mksfx build / {form = 1; next} form && /^ / {next} {form = 0; print}' | render
  echo ".SH COMMANDS"
  for command in $(commands); do
    for words in "$command" $(commands "$command" | sed "s/^/$command:/"); do
      words=${words//:/ }
      echo ".SS mksfx $words"
      "$mksfx" $words --help | before_manifest | render
    done
  done
  echo ".SH MANIFEST"
  echo "$manifest" | head -n 1
  echo ".PP"
  echo ".RS"
  echo ".nf"
  echo "$manifest" | sed -n '2,$p' | sed '1{/^$/d}' | sed '/^[^ ]/,$d' | sed -e 's/\\/\\e/g' | sed '${/^$/d}'
  echo ".fi"
  echo ".RE"
  echo ".PP"
  echo "$manifest" | sed -n '2,$p' | sed -n '/^[^ ]/,$p' | render
  echo ".SH EXIT STATUS"
  echo "$top" | sed -n '/^Exit codes:/,/^$/p' | render
} >"$output"
