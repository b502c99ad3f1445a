// CLI11 checks required options before it looks for unknown ones; a second parse with no
// option required and no command run names an unknown option first. Unknown commands are
// found before parsing, since CLI11 only reports a missing one.
#include "tools/commands/command_line.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "tools/common/cp437.h"
#include "tools/common/nearest_word.h"

namespace {

std::string CommandPath(const CLI::App& app) {
  std::string path = app.get_name();
  for (const CLI::App* up = app.get_parent(); up != nullptr; up = up->get_parent())
    path = up->get_name() + " " + path;
  return path;
}

std::string CommandNames(const CLI::App& app) {
  std::string names;
  for (const CLI::App* sub : app.get_subcommands({}))
    names += (names.empty() ? "" : ", ") + sub->get_name();
  return names;
}

// The command (or subcommand of `picture`) that the words name, or a message when a word
// where a command belongs is no command. Only commands with subcommands take no values.
std::string UnknownCommand(CLI::App& app, const std::vector<std::string>& words) {
  CLI::App* at = &app;
  for (const std::string& word : words) {
    if (word == "--") break;
    if (at->get_subcommands({}).empty()) return "";
    if (word.starts_with("-")) continue;
    CLI::App* next = nullptr;
    for (CLI::App* sub : at->get_subcommands({}))
      if (sub->check_name(word)) next = sub;
    if (next == nullptr) {
      std::vector<std::string> names;
      for (const CLI::App* sub : at->get_subcommands({})) names.push_back(sub->get_name());
      const std::string nearest = NearestWord(word, names);
      return CommandPath(*at) + ": \"" + word + "\" is no command" +
             (nearest.empty() ? "" : " (did you mean " + nearest + "?)") + "; the commands are " +
             CommandNames(*at) + "\n(" + CommandPath(*at) + " --help explains them)";
    }
    at = next;
  }
  return "";
}

// The deepest command the parse reached, to head its messages.
const CLI::App* ParsedCommand(const CLI::App& app) {
  for (const CLI::App* sub : app.get_subcommands({}))
    if (sub->parsed()) return ParsedCommand(*sub);
  return &app;
}

// The command line with nothing required and no command run: only an unknown word fails it.
void Relax(CLI::App& app) {
  for (CLI::Option* option : app.get_options({})) option->required(false);
  app.require_subcommand(0);
  app.callback(std::function<void()>());
  for (CLI::App* sub : app.get_subcommands({})) Relax(*sub);
}

// A message for a usage error: the command, what is wrong, where to look.
int UsageError(const CLI::App& app, const std::string& what) {
  const CLI::App& command = *ParsedCommand(app);
  std::fprintf(stderr, "%s: %s\n(%s --help explains it)\n", CommandPath(command).c_str(),
               ShownMessage(what).c_str(), CommandPath(command).c_str());
  return kExitUsage;
}

// The one long option whose name begins the word or begins with it: an option written
// shorter or longer (--verb for --verbose, --outputfile for --output).
std::string LongerOrShorter(const std::string& word, const std::vector<std::string>& names) {
  std::string found;
  for (const std::string& name : names) {
    if (!name.starts_with("--") || name == word) continue;
    const bool related = word.size() > 4 && (name.starts_with(word) || word.starts_with(name));
    if (!related) continue;
    if (!found.empty()) return "";
    found = name;
  }
  return found;
}

// What the user most likely meant by a word the command does not take: an option of the
// command a typing slip away or written shorter or longer, or a folder where the command
// takes one as -C. An unlisted option (an old name kept for scripts) is never suggested.
std::string MeantInstead(const CLI::App& command, const std::string& word) {
  if (word.starts_with("-")) {
    std::vector<std::string> names;
    for (const CLI::Option* option : command.get_options({})) {
      if (option->get_group().empty()) continue;
      for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
      for (const std::string& name : option->get_snames()) names.push_back("-" + name);
    }
    const std::string written = word.substr(0, word.find('='));
    if (std::string near = NearestWord(written, names); !near.empty()) return near;
    return LongerOrShorter(written, names);
  }
  for (const CLI::Option* option : command.get_options({}))
    for (const std::string& name : option->get_snames())
      if (name == "C") return "-C " + word;
  return "";
}

std::string Unexpected(const CLI::App& app) {
  const CLI::App& command = *ParsedCommand(app);
  std::string list;
  std::string meant;
  for (const std::string& word : app.remaining(true)) {
    list += (list.empty() ? "" : " ") + word;
    if (std::string instead = MeantInstead(command, word); !instead.empty())
      meant += (meant.empty() ? "; did you mean " : ", ") + instead;
  }
  return "unknown option or argument: " + list + (meant.empty() ? "" : meant + "?");
}

int Parse(const CommandLineBuilder& build, int argc, char** argv) {
  CLI::App app;
  int exitCode = 0;
  build(app, exitCode);
  std::vector<std::string> words(argv + 1, argv + argc);
  if (std::string unknown = UnknownCommand(app, words); !unknown.empty()) {
    std::fprintf(stderr, "%s\n", ShownMessage(unknown).c_str());
    return kExitUsage;
  }
  try {
    app.parse(argc, argv);
    return exitCode;
  } catch (const CLI::Success& done) {  // --help or --version
    return app.exit(done);
  } catch (const CLI::ExtrasError&) {
    return UsageError(app, Unexpected(app));
  } catch (const CLI::RequiredError& missing) {
    CLI::App relaxed;
    int ignored = 0;
    build(relaxed, ignored);
    Relax(relaxed);
    try {
      relaxed.parse(argc, argv);
    } catch (const CLI::ExtrasError&) {
      return UsageError(relaxed, Unexpected(relaxed));
    } catch (const CLI::Error&) {
    }
    const CLI::App& command = *ParsedCommand(app);
    if (!command.get_subcommands({}).empty())
      return UsageError(app, "give a command: " + CommandNames(command));
    return UsageError(app, missing.what());
  } catch (const CLI::ParseError& error) {
    return UsageError(app, error.what());
  }
}

}  // namespace

int RunCommandLine(const CommandLineBuilder& build, int argc, char** argv) {
  // Every failure is meant to come back as a value; this is the last resort.
  try {
    return Parse(build, argc, argv);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "mksfx: internal error: %s\n", error.what());
  } catch (...) {
    std::fprintf(stderr, "mksfx: internal error\n");
  }
  return kExitFailure;
}
