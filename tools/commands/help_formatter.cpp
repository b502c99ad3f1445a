// CLI11 indents what follows a newline in an option's or a command's description to the
// description column, so folding the text itself is enough.
#include "tools/commands/help_formatter.h"

#include <set>
#include <sstream>

namespace {

constexpr std::size_t kNameColumns = 26;  // option names and their values

// One line folded at spaces into lines of at most width columns; its spacing is kept, and a
// folded part starts under the line's own first word.
std::string FoldedLine(std::string line, std::size_t width) {
  const std::size_t lead = line.find_first_not_of(' ');
  if (lead == std::string::npos) return line;
  const std::string margin(lead, ' ');
  std::string out;
  while (line.size() > width) {
    std::size_t cut = line.rfind(' ', width);
    if (cut == std::string::npos || cut < lead) cut = line.find(' ', width);
    if (cut == std::string::npos) break;
    const std::size_t next = line.find_first_not_of(' ', cut);
    if (next == std::string::npos) break;
    out += line.substr(0, cut) + "\n";
    line = margin + line.substr(next);
  }
  return out + line;
}

}  // namespace

std::string FoldedHelpText(const std::string& text, std::size_t indent) {
  const std::size_t width = indent < kHelpColumns - 20 ? kHelpColumns - indent : 20;
  std::string out;
  std::size_t from = 0;
  while (from <= text.size()) {
    std::size_t end = text.find('\n', from);
    if (end == std::string::npos) end = text.size();
    out += FoldedLine(text.substr(from, end - from), width);
    if (end < text.size()) out += "\n";
    from = end + 1;
  }
  return out;
}

HelpFormatter::HelpFormatter() {
  column_width(kNameColumns);
}

std::string HelpFormatter::make_description(const CLI::App* app) const {
  return FoldedHelpText(CLI::Formatter::make_description(app), 0);
}

std::string HelpFormatter::make_footer(const CLI::App* app) const {
  return FoldedHelpText(CLI::Formatter::make_footer(app), 0);
}

std::string HelpFormatter::make_subcommand(const CLI::App* sub) const {
  std::stringstream out;
  CLI::detail::format_help(out, sub->get_display_name(true),
                           FoldedHelpText(sub->get_description(), get_column_width()),
                           get_column_width());
  return out.str();
}

// A description shares its option's line only after two blanks at least, so that whoever
// reads the help back (the manual page's writer) can tell a long name from the two.
std::string HelpFormatter::make_option(const CLI::Option* option, bool positional) const {
  const std::size_t width = get_column_width();
  const std::string name = "  " + make_option_name(option, positional) + make_option_opts(option);
  const std::string description = make_option_desc(option);
  std::string out = name;
  if (!description.empty()) {
    out += name.size() + 2 <= width ? std::string(width - name.size(), ' ')
                                    : "\n" + std::string(width, ' ');
    for (const char c : description)
      out += c == '\n' ? "\n" + std::string(width, ' ') : std::string(1, c);
  }
  return out + "\n";
}

// The argument as its type name says it, or as its check does ("TEXT:host|dos" is host|dos);
// a positional is its own argument.
std::string HelpFormatter::make_option_opts(const CLI::Option* option) const {
  if (option->get_positional() || option->get_type_size() == 0) return "";
  const std::string type = option->get_type_name();
  return " " + type.substr(type.rfind(':') + 1);
}

namespace {

// Names of the options given, "--from" or "MANIFEST", joined with "or".
std::string OptionNames(const std::set<CLI::Option*>& options) {
  std::string names;
  for (const CLI::Option* option : options)
    names += (names.empty() ? "" : " or ") + option->get_name();
  return names;
}

}  // namespace

std::string HelpFormatter::make_option_desc(const CLI::Option* option) const {
  std::string text;
  if (!option->get_needs().empty()) text += "with " + OptionNames(option->get_needs()) + ": ";
  text += option->get_description();
  if (!option->get_default_str().empty()) text += " (default: " + option->get_default_str() + ")";
  if (option->get_required() && !option->get_positional()) text += " (required)";
  if (!option->get_excludes().empty())
    text += " (not with " + OptionNames(option->get_excludes()) + ")";
  return FoldedHelpText(text, get_column_width());
}
