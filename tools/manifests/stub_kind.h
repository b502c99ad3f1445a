// Whose programs a release is for: this machine's or DOS's. A stub of that kind installs it.
#pragma once

#include <cstdint>

enum class StubKind : uint8_t { kHost, kDos };
