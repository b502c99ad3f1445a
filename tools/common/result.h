// Errors as values for the builder: a Result holds either a value or a message that says
// what is wrong and where.
#pragma once

#include <string>
#include <utility>
#include <variant>
#include <vector>

struct Failure {
  std::string message;
};

inline Failure Fail(std::string message) {
  return Failure{std::move(message)};
}

// Several problems as one failure, one line each, each line headed by prefix; the printer
// heads each line as a report of its own.
inline Failure FailEach(const std::vector<std::string>& problems, const std::string& prefix = "") {
  std::string message;
  for (const std::string& problem : problems)
    message += (message.empty() ? "" : "\n") + prefix + problem;
  return Failure{std::move(message)};
}

// The failure with prefix before each of its problems (an indented line goes on with the
// problem above it).
inline Failure HeadEach(const Failure& failure, const std::string& prefix) {
  std::string message;
  const std::string& text = failure.message;
  for (size_t start = 0; start <= text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const bool goesOn = start > 0 && (end == start || text[start] == ' ');
    message += (start > 0 ? "\n" : "") + (goesOn ? "" : prefix) + text.substr(start, end - start);
    start = end + 1;
  }
  return Failure{std::move(message)};
}

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::move(value)) {}
  Result(Failure failure) : state_(std::move(failure)) {}

  bool ok() const { return state_.index() == 0; }
  const T& value() const& { return std::get<0>(state_); }
  T& value() & { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  const std::string& error() const { return std::get<1>(state_).message; }
  Failure failure() const { return std::get<1>(state_); }

 private:
  std::variant<T, Failure> state_;
};

// For operations with nothing to return.
struct Done {};
using Status = Result<Done>;
inline Status Ok() {
  return Done{};
}
