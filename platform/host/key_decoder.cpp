// Terminal input bytes to PC keys, with the BIOS scan codes of the keys a PC keyboard has.
#include "platform/host/key_decoder.h"

#include "platform/charset/cp437.h"
#include "platform/key_codes.h"

namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr uint8_t kCtrlBackslash = 0x1C;  // the Unix quit key stands for Ctrl-Break
constexpr size_t kLongestSequence = 32;   // longer ones are garbage, dropped

HostKey Ordinary(uint8_t ascii, uint8_t scan = 0) {
  return HostKey{ascii, scan, false};
}
HostKey Extended(uint8_t scan) {
  return HostKey{0, scan, false};
}

uint8_t FunctionKeyScan(int n) {  // n = 1..12
  if (n <= 10) return static_cast<uint8_t>(kKeyF1 + n - 1);
  return n == 11 ? kKeyF11 : kKeyF12;
}

// The key of a final letter shared by CSI and SS3 forms (cursor keys, Home, End, F1-F4).
int ScanOfFinalLetter(char final) {
  switch (final) {
    case 'A':
      return kKeyUp;
    case 'B':
      return kKeyDown;
    case 'C':
      return kKeyRight;
    case 'D':
      return kKeyLeft;
    case 'H':
      return kKeyHome;
    case 'F':
      return kKeyEnd;
    case 'P':
      return FunctionKeyScan(1);
    case 'Q':
      return FunctionKeyScan(2);
    case 'R':
      return FunctionKeyScan(3);
    case 'S':
      return FunctionKeyScan(4);
    case 'Z':
      return kKeyShiftTab;
    default:
      return -1;
  }
}

// The key of "CSI n ~" (VT220 editing and function keys).
int ScanOfTildeNumber(int n) {
  switch (n) {
    case 1:
    case 7:
      return kKeyHome;
    case 2:
      return kKeyIns;
    case 3:
      return kKeyDel;
    case 4:
    case 8:
      return kKeyEnd;
    case 5:
      return kKeyPgUp;
    case 6:
      return kKeyPgDn;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return FunctionKeyScan(n - 10);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return FunctionKeyScan(n - 11);
    case 23:
      return FunctionKeyScan(11);
    case 24:
      return FunctionKeyScan(12);
    default:
      return -1;
  }
}

// First numeric parameter of a CSI body ("1;5" gives 1); modifiers after ";" are ignored.
int FirstParameter(const std::string& params) {
  int n = 0;
  bool any = false;
  for (char c : params) {
    if (c < '0' || c > '9') break;
    n = n * 10 + (c - '0');
    any = true;
    if (n > 1000) return -1;
  }
  return any ? n : -1;
}

}  // namespace

void KeyDecoder::Feed(const uint8_t* bytes, size_t count, uint64_t nowNs,
                      std::deque<HostKey>& out) {
  nowNs_ = nowNs;
  for (size_t i = 0; i < count; ++i) FeedByte(bytes[i], out);
}

void KeyDecoder::Expire(uint64_t nowNs, std::deque<HostKey>& out) {
  if (escape_.empty() || nowNs - escapeSinceNs_ < kEscapeTimeoutNs) return;
  std::string rest = escape_.substr(1);
  escape_.clear();
  out.push_back(Ordinary(kKeyEsc, kScanEsc));
  for (char c : rest) FeedPlainByte(static_cast<uint8_t>(c), out);
}

uint64_t KeyDecoder::DeadlineNs() const {
  return escape_.empty() ? 0 : escapeSinceNs_ + kEscapeTimeoutNs;
}

void KeyDecoder::FeedByte(uint8_t byte, std::deque<HostKey>& out) {
  if (escape_.empty()) {
    if (byte == kEsc) {
      escape_.push_back(static_cast<char>(byte));
      escapeSinceNs_ = nowNs_;
    } else {
      FeedPlainByte(byte, out);
    }
    return;
  }
  if (escape_.size() == 1 && byte != '[' && byte != 'O') {
    // Esc followed by anything else: the Esc key, then that byte on its own.
    escape_.clear();
    out.push_back(Ordinary(kKeyEsc, kScanEsc));
    FeedByte(byte, out);
    return;
  }
  if (byte < 0x20) {
    // A control byte cannot be part of a sequence: the unfinished one is dropped.
    escape_.clear();
    FeedByte(byte, out);
    return;
  }
  escape_.push_back(static_cast<char>(byte));
  if (FinishEscape(out)) {
    escape_.clear();
  } else if (escape_.size() > kLongestSequence) {
    escape_.clear();
  }
}

bool KeyDecoder::FinishEscape(std::deque<HostKey>& out) {
  const char introducer = escape_[1];
  if (escape_.size() < 3) return false;
  const char last = escape_.back();
  if (introducer == 'O') {
    // SS3: optional digits and ";" (modifiers), then one final letter.
    if ((last >= '0' && last <= '9') || last == ';') return false;
    if (last == 'M') {
      out.push_back(Ordinary(kKeyEnter, kScanEnter));  // keypad Enter in application mode
    } else {
      int scan = ScanOfFinalLetter(last);
      if (scan >= 0) out.push_back(Extended(static_cast<uint8_t>(scan)));
    }
    return true;
  }
  // CSI. The Linux console's F1-F5 are "CSI [ A" to "CSI [ E".
  if (escape_[2] == '[') {
    if (escape_.size() < 4) return false;
    if (last >= 'A' && last <= 'E') out.push_back(Extended(FunctionKeyScan(last - 'A' + 1)));
    return true;
  }
  if (last >= 0x20 && last <= 0x3F) return false;  // parameters and intermediates
  const std::string params = escape_.substr(2, escape_.size() - 3);
  int scan = last == '~' ? ScanOfTildeNumber(FirstParameter(params)) : ScanOfFinalLetter(last);
  if (scan >= 0) out.push_back(Extended(static_cast<uint8_t>(scan)));
  return true;  // an unknown sequence is dropped whole
}

void KeyDecoder::FeedPlainByte(uint8_t byte, std::deque<HostKey>& out) {
  if (byte >= 0x80 || utf8Missing_ > 0) {
    FeedUtf8Byte(byte, out);
    return;
  }
  switch (byte) {
    case 0x0D:
      out.push_back(Ordinary(kKeyEnter, kScanEnter));
      return;
    case 0x0A:
      out.push_back(Ordinary(10, kScanEnter));
      return;  // Ctrl-Enter
    case 0x7F:
    case 0x08:
      out.push_back(Ordinary(kKeyBackspace, kScanBackspace));
      return;
    case 0x09:
      out.push_back(Ordinary(kKeyTab, kScanTab));
      return;
    case 0x03:
      out.push_back(Ordinary(3, kScanC));
      return;
    case 0x00:
      out.push_back(Extended(3));
      return;  // Ctrl-@ reads as 0, 3 on a PC
    case kCtrlBackslash:
      out.push_back(HostKey{0, 0, true});
      return;
    default:
      out.push_back(Ordinary(byte));
      return;
  }
}

void KeyDecoder::FeedUtf8Byte(uint8_t byte, std::deque<HostKey>& out) {
  if (utf8Missing_ > 0) {
    if ((byte & 0xC0) == 0x80) {
      utf8Value_ = (utf8Value_ << 6) | (byte & 0x3F);
      if (--utf8Missing_ == 0) {
        int code = Cp437CodeOf(utf8Value_);
        if (code > 0) out.push_back(Ordinary(static_cast<uint8_t>(code)));
      }
      return;
    }
    // A broken character is dropped; this byte starts afresh.
    utf8Missing_ = 0;
    FeedPlainByte(byte, out);
    return;
  }
  if ((byte & 0xE0) == 0xC0) {
    utf8Value_ = byte & 0x1F;
    utf8Missing_ = 1;
  } else if ((byte & 0xF0) == 0xE0) {
    utf8Value_ = byte & 0x0F;
    utf8Missing_ = 2;
  } else if ((byte & 0xF8) == 0xF0) {
    utf8Value_ = byte & 0x07;
    utf8Missing_ = 3;
  }
  // A stray continuation byte or an invalid lead byte is dropped.
}
