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

# Help text as roff: paragraphs filled, each option or command of a list an item (.TP): a
# command or an option's names and values in bold, an argument to replace in italics;
# `quoted` words in bold. The usage line is left to the synopsis.
render() {
  awk '
    function roff(s) {
      gsub(/\\/, "\\e", s); sub(/^[.\047]/, "\\\\&&", s)
      while (match(s, /`[^`]+`/)) s = substr(s, 1, RSTART - 1) "\\fB" substr(s, RSTART + 1, RLENGTH - 2) "\\fR" substr(s, RSTART + RLENGTH)
      return s
    }
    function bold(s) { s = roff(s); gsub(/-/, "\\-", s); return "\\fB" s "\\fR" }
    function italic(s) { return "\\fI" roff(s) "\\fR" }
    # "-o,--output OUTPUT" or "--target host|dos": the names, then the argument.
    function option(s,   at, names, arg, n, list, i, out) {
      at = index(s, " "); names = at ? substr(s, 1, at - 1) : s; arg = at ? substr(s, at + 1) : ""
      n = split(names, list, ","); out = bold(list[1])
      for (i = 2; i <= n; i++) out = out ", " bold(list[i])
      if (arg == "") return out
      if (arg !~ /\|/) return out " " italic(arg)
      n = split(arg, list, "|"); out = out " " bold(list[1])
      for (i = 2; i <= n; i++) out = out "|" bold(list[i])
      return out
    }
    function flush() { if (text != "") print roff(text); text = "" }
    /^(Positionals|Options|Subcommands):$/ { flush(); items = $0; next }
    /^Usage: / { next }
    /^$/ { flush(); items = ""; gap = 1; next }
    items != "" && /^  [^ ]/ {
      flush()
      if (substr($0, 25, 2) == "  ") { name = substr($0, 3, 24); text = substr($0, 27) }
      else { name = substr($0, 3); text = "" }
      sub(/ +$/, "", name)
      print ".TP"
      print items == "Options:" ? option(name) : items == "Positionals:" ? italic(name) : bold(name)
      next
    }
    items != "" { sub(/^ +/, ""); text = text (text == "" ? "" : " ") $0; next }
    { if (gap && text == "") print ".PP"; gap = 0; sub(/^ +/, ""); text = text (text == "" ? "" : " ") $0 }
    END { flush() }'
}
# A synopsis form as roff: the command words in bold, then options in bold and the arguments
# to replace in italics. Arguments: the command's words, then the rest of the form.
synopsis_form() {
  local words=$1 rest=$2
  echo "$rest" | awk -v words="$words" '{
    out = "\\fBmksfx " words "\\fR"
    for (i = 1; i <= NF; i++) {
      w = $i
      if (w ~ /^-/) { gsub(/-/, "\\-", w); w = "\\fB" w "\\fR" }
      else if (w ~ /^[A-Z]/) w = "\\fI" w "\\fR"
      out = out " " w
    }
    print out; print ".br"
  }'
}
# The short name and argument of each option a help marks "(required)": "-o OUTPUT".
required_options() {
  awk '/^Options:$/ {on = 1; next} /^$/ {on = 0}
       on && /^  -/ {n++; split(substr($0, 3), f, "  "); split(f[1], w, " "); split(w[1], names, ",")
                     item[n] = names[1] (w[2] == "" ? "" : " " w[2])}
       on && /\(required\)/ {needed[n] = 1}
       END {for (i = 1; i <= n; i++) if (i in needed) printf "%s ", item[i]}'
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
  # No word is hyphenated: one broken at the end of a line may be a path or an option.
  echo ".nh"
  echo ".SH NAME"
  echo "$top" | head -n 1 | sed 's/ - / \\- /'
  echo ".SH SYNOPSIS"
  top_footer=$(echo "$top" | sed -n '/^Subcommands:/,$p' | sed '1,/^$/d' | before_manifest)
  # A form per command: its arguments, its required options, then [OPTIONS] for the others,
  # which its section lists; the top help's build forms without the options they name.
  while read -r words; do
    if [[ $words == build ]]; then
      while read -r form; do
        synopsis_form build "${form#mksfx build }"
      done < <(echo "$top_footer" | build_forms | sed -E 's/ \[--[^]]*\]//g')
      continue
    fi
    help=$("$mksfx" $words --help)
    arguments=$(echo "$help" | sed -n 's/^Usage: mksfx [a-z ]*\[OPTIONS\] *//p')
    synopsis_form "$words" "$arguments $(echo "$help" | required_options)[OPTIONS]"
  done < <(all_commands)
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
  echo ".nf"
  echo "$manifest" | sed -n '2,$p' | sed '1{/^$/d}' | sed '/^[^ ]/,$d' | sed -e 's/\\/\\e/g' | sed '${/^$/d}'
  echo ".fi"
  echo ".PP"
  echo "$manifest" | sed -n '2,$p' | sed -n '/^[^ ]/,$p' | render
  echo ".SH EXIT STATUS"
  echo "$top" | sed -n '/^Exit codes:/,/^$/p' | render
} >"$output"
