// The table's columns are right-aligned numbers and a left-aligned kind, written by hand:
// the installer has no printf.
#include "release/release_listing.h"

namespace {

// value in decimal, right-aligned in width columns (wider when it needs more).
void AppendNumber(ListingLine& line, int32_t value, uint8_t width) {
  uint8_t digits[11];
  uint8_t count = 0;
  // Negative values count down, so the most negative one has its digits too.
  int32_t rest = value;
  do {
    const int32_t digit = rest % 10;
    digits[count++] = static_cast<uint8_t>('0' + (digit < 0 ? -digit : digit));
    rest /= 10;
  } while (rest != 0);
  const uint8_t shown = static_cast<uint8_t>(count + (value < 0 ? 1 : 0));
  for (uint8_t i = shown; i < width; ++i) Append(line, static_cast<uint8_t>(' '));
  if (value < 0) Append(line, static_cast<uint8_t>('-'));
  while (count > 0) Append(line, digits[--count]);
}

// text left-aligned in width columns.
void AppendPadded(ListingLine& line, TextView text, uint8_t width) {
  Append(line, text);
  for (uint8_t i = text.length; i < width; ++i) Append(line, static_cast<uint8_t>(' '));
}

TextView KindName(uint8_t kind) {
  return Lit(kind == kFileEntry ? "file" : kind == kDirectoryEntry ? "directory" : "other");
}

}  // namespace

void ListingValueLine(ListingLine& line, TextView name, TextView value) {
  Assign(line, Lit("  "));
  AppendPadded(line, name, 12);
  Append(line, value);
}

void ListingTableHeading(ListingLine& line) {
  Assign(line, Lit("     #  kind            offset        size  name"));
}

void ListingEntryLine(ListingLine& line, int32_t number, const FileEntry& entry) {
  Assign(line, Lit("  "));
  AppendNumber(line, number, 4);
  Append(line, Lit("  "));
  AppendPadded(line, KindName(entry.kind), 9);
  Append(line, Lit("  "));
  AppendNumber(line, entry.packageOffset, 11);
  Append(line, Lit("  "));
  AppendNumber(line, entry.size, 10);
  Append(line, Lit("  "));
  const TextView name = HeldText(entry.name);
  Append(line, name);
  if (entry.kind == kDirectoryEntry) {
    Append(line, static_cast<uint8_t>('\\'));
  } else if (IsWordEncoded(name)) {
    Append(line, Lit(" (word-encoded; installs as "));
    Append(line, InstalledName(name));
    Append(line, static_cast<uint8_t>(')'));
  }
  // Its offset and size are then within what the stream decodes to.
  if (entry.storage == kStreamEntry) Append(line, Lit(" (in the stream)"));
  if (entry.storage == kFilteredStreamEntry) Append(line, Lit(" (in the stream, x86-filtered)"));
}
