// Length-prefixed 8-bit texts of fixed capacity (at most 255 characters), the one
// string type of the installer. Storing a longer text keeps its first characters.
#pragma once

#include <cstddef>
#include <cstdint>

// A read-only view of characters; every FixedText converts to it.
struct TextView {
  const uint8_t* chars;
  uint8_t length;
};

template <unsigned Capacity>
struct FixedText {
  static_assert(Capacity >= 1 && Capacity <= 255, "texts hold at most 255 characters");
  static constexpr uint8_t kCapacity = Capacity;

  uint8_t length;           // the length byte comes first, as stored in records
  uint8_t chars[Capacity];  // chars[0] is character position 1

  operator TextView() const { return TextView{chars, length}; }
  // Character at 1-based position pos (1..length).
  uint8_t At(uint8_t pos) const { return chars[pos - 1]; }
};

using Text = FixedText<255>;

// A view of a NUL-terminated literal; only for texts of at most 255 characters.
inline TextView Lit(const char* s) {
  uint8_t n = 0;
  while (s[n] != 0 && n < 255) ++n;
  return TextView{reinterpret_cast<const uint8_t*>(s), n};
}

template <unsigned C>
void Clear(FixedText<C>& t) {
  t.length = 0;
}

// t := s, keeping the first characters that fit.
template <unsigned C>
void Assign(FixedText<C>& t, TextView s) {
  uint8_t n = s.length < C ? s.length : static_cast<uint8_t>(C);
  // Copy forwards; s may alias t.
  for (uint8_t i = 0; i < n; ++i) t.chars[i] = s.chars[i];
  t.length = n;
}

// Appends one character; does nothing when t is full.
template <unsigned C>
void Append(FixedText<C>& t, uint8_t ch) {
  if (t.length < C) t.chars[t.length++] = ch;
}

// Appends s, keeping what fits.
template <unsigned C>
void Append(FixedText<C>& t, TextView s) {
  for (uint8_t i = 0; i < s.length && t.length < C; ++i) t.chars[t.length++] = s.chars[i];
}

// Inserts ch before 1-based position pos (1..length+1); does nothing when t is full.
template <unsigned C>
void InsertAt(FixedText<C>& t, uint8_t pos, uint8_t ch) {
  if (t.length >= C || pos < 1 || pos > t.length + 1) return;
  for (uint8_t i = t.length; i >= pos; --i) t.chars[i] = t.chars[i - 1];
  t.chars[pos - 1] = ch;
  ++t.length;
}

// Deletes count characters from 1-based position pos; a range past the end is cut.
template <unsigned C>
void DeleteAt(FixedText<C>& t, uint8_t pos, uint8_t count = 1) {
  if (pos < 1 || pos > t.length || count == 0) return;
  unsigned avail = t.length - pos + 1u;
  if (count > avail) count = static_cast<uint8_t>(avail);
  for (unsigned i = pos - 1u; i + count < t.length; ++i) t.chars[i] = t.chars[i + count];
  t.length = static_cast<uint8_t>(t.length - count);
}

inline bool Equal(TextView a, TextView b) {
  if (a.length != b.length) return false;
  for (uint8_t i = 0; i < a.length; ++i)
    if (a.chars[i] != b.chars[i]) return false;
  return true;
}

// a-z become A-Z; every other code stays.
inline uint8_t UpCase(uint8_t ch) {
  return (ch >= 'a' && ch <= 'z') ? ch - ('a' - 'A') : ch;
}
