// CLI11's help laid out for an 80-column terminal: every description, footer and option text
// folded at a space, continued under its own column; an option named with its argument
// (--target host|dos), its default, whether it is required and what it needs or excludes in
// words.
#pragma once

#include <CLI/CLI.hpp>
#include <cstddef>
#include <string>

constexpr std::size_t kHelpColumns = 80;

// text folded so that no line, after the `indent` columns already taken before it, passes
// kHelpColumns; a folded line keeps its own leading spaces.
std::string FoldedHelpText(const std::string& text, std::size_t indent);

class HelpFormatter : public CLI::Formatter {
 public:
  HelpFormatter();
  std::string make_description(const CLI::App* app) const override;
  std::string make_footer(const CLI::App* app) const override;
  std::string make_subcommand(const CLI::App* sub) const override;
  std::string make_option(const CLI::Option* option, bool positional) const override;
  std::string make_option_opts(const CLI::Option* option) const override;
  std::string make_option_desc(const CLI::Option* option) const override;
};
