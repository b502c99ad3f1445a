// Terminal input bytes to PC keys: UTF-8 characters become code page 437 codes, xterm
// escape sequences become extended keys with their BIOS scan codes, a lone Esc is Esc.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

// One key as the BIOS would store it; ascii 0 marks an extended key read as 0, then scan.
struct HostKey {
  uint8_t ascii;
  uint8_t scan;
  bool isBreak;  // Ctrl-Break: no code of its own
};

// How long an Esc waits for the rest of a sequence before it counts as the Esc key.
constexpr uint64_t kEscapeTimeoutNs = 50'000'000;

class KeyDecoder {
 public:
  // Decodes bytes that arrived at nowNs; finished keys are appended to out.
  void Feed(const uint8_t* bytes, size_t count, uint64_t nowNs, std::deque<HostKey>& out);
  // Gives up an escape sequence that has waited kEscapeTimeoutNs: Esc, then its other
  // bytes as ordinary keys.
  void Expire(uint64_t nowNs, std::deque<HostKey>& out);
  // When Expire has work to do; 0 while nothing waits.
  uint64_t DeadlineNs() const;

 private:
  void FeedByte(uint8_t byte, std::deque<HostKey>& out);
  void FeedPlainByte(uint8_t byte, std::deque<HostKey>& out);
  void FeedUtf8Byte(uint8_t byte, std::deque<HostKey>& out);
  // True when the escape sequence in escape_ is complete (and then handled).
  bool FinishEscape(std::deque<HostKey>& out);

  std::string escape_;  // an escape sequence so far, starting with ESC
  uint64_t escapeSinceNs_ = 0;
  uint64_t nowNs_ = 0;  // arrival time of the bytes being fed
  char32_t utf8Value_ = 0;
  int utf8Missing_ = 0;  // continuation bytes still expected
};
