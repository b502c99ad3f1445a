// The keys a recording presses: a small notation of texts, named keys and waits, read into
// keys each pressed a set time after the installer starts waiting for it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/common/result.h"

struct ScriptKey {
  uint64_t delayNs;  // from the moment the installer waits for this key
  uint8_t ascii;     // 0 for an extended key
  uint8_t scan;
  bool isBreak;  // Ctrl-Break instead of a key
};

// What a first-time user presses: a look at the prompt, the destination typed, Enter, a
// pause at the release information, a key, the finished screen, the final key.
extern const char kDefaultKeyScript[];
// The notation, for --help and messages.
extern const char kKeyScriptHelp[];

// The keys of a script; the word dest types destination (UTF-8). An error names the word.
Result<std::vector<ScriptKey>> ParseKeyScript(std::string_view script,
                                              const std::string& destination);
