// Options that take one of a fixed set of values: a value outside it is refused with what to
// write instead.
#pragma once

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

// Checks an option's value against values; the help shows them as a|b. A wrong value says
// "'don' is not a state; did you mean 'done'? (one of picture, prompt, ...)", kind being
// what one value is ("state").
CLI::Validator OneOf(const std::string& kind, const std::vector<std::string>& values);
