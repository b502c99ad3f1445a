// The table check: counts, sizes and offsets against the package, and the rules of names.
#include "release/release_table_check.h"

namespace {

constexpr uint8_t kBaseLength = 8;
constexpr uint8_t kExtensionLength = 3;

bool IsNameCharacter(uint8_t c) {
  if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  for (const char* p = "!#$%&'()-@^_`{}~"; *p != 0; ++p)
    if (c == static_cast<uint8_t>(*p)) return true;
  return false;
}

// The first length characters of name spell word.
bool Spells(const uint8_t* name, uint8_t length, const char* word) {
  uint8_t i = 0;
  for (; word[i] != 0; ++i)
    if (i >= length || name[i] != static_cast<uint8_t>(word[i])) return false;
  return i == length;
}

// Opening a file of one of these names reaches the device instead, whatever the extension.
bool IsDeviceName(const uint8_t* base, uint8_t length) {
  static constexpr const char* kDevices[] = {"CON", "PRN", "AUX", "NUL", "CLOCK$"};
  for (const char* device : kDevices)
    if (Spells(base, length, device)) return true;
  // COM1..COM9 and LPT1..LPT9.
  if (length != 4 || base[3] < '1' || base[3] > '9') return false;
  return Spells(base, 3, "COM") || Spells(base, 3, "LPT");
}

// The names the installer itself creates while it unpacks: an entry of that name would
// overwrite the package being read or the decoder's work.
bool IsScratchName(TextView name) {
  static constexpr const char* kScratchNames[] = {kTempPackageName, kWordScratchName};
  for (const char* scratch : kScratchNames)
    if (Spells(name.chars, name.length, scratch)) return true;
  return false;
}

}  // namespace

NameCheck CheckEntryName(TextView name) {
  // 1-based position of the first dot, 0 when there is none. A dot past the longest base
  // would leave too long a base anyway, so the search stops there: a stored name's length
  // byte can claim more characters than its field holds.
  uint8_t dot = 0;
  for (uint8_t i = 0; i < name.length && i <= kBaseLength && dot == 0; ++i)
    if (name.chars[i] == '.') dot = static_cast<uint8_t>(i + 1);
  const uint8_t baseLength = dot == 0 ? name.length : static_cast<uint8_t>(dot - 1);
  const uint8_t extensionLength = dot == 0 ? 0 : static_cast<uint8_t>(name.length - dot);
  if (baseLength == 0) return {NameFault::kNoBase, 0};
  if (baseLength > kBaseLength) return {NameFault::kLongBase, 0};
  if (dot != 0 && extensionLength == 0) return {NameFault::kNoExtension, 0};
  if (extensionLength > kExtensionLength) return {NameFault::kLongExtension, 0};
  for (uint8_t i = 0; i < name.length; ++i)
    if (i + 1 != dot && !IsNameCharacter(name.chars[i]))
      return {NameFault::kBadCharacter, static_cast<uint8_t>(i + 1)};
  if (IsDeviceName(name.chars, baseLength)) return {NameFault::kDeviceName, 0};
  return {NameFault::kNone, 0};
}

TableCheck CheckReleaseTable(const FileEntry* table, int32_t entryCount, int32_t capacity,
                             int32_t packageLength, const PackageShape& shape) {
  if (entryCount < 0 || entryCount > capacity) return {TableFault::kEntryCount, 0, 0};
  const bool stream = shape.form == kLzmaPackage;
  if (shape.form != kStoredPackage && !stream) return {TableFault::kPackageForm, 0, 0};
  // A stream decodes to something, or the builder stores the package instead.
  if (stream ? shape.packedBytes <= 0 || shape.streamBytes < 0
             : shape.packedBytes != 0 || shape.streamBytes != 0)
    return {TableFault::kPackageForm, 0, 0};
  int32_t stored = 0;   // the stored entries' sizes so far
  int32_t decoded = 0;  // the stream entries' sizes so far
  for (int32_t i = 0; i < entryCount; ++i) {
    const FileEntry& entry = table[i];
    const bool inStream = entry.storage == kStreamEntry ||
                          (kUnfiltersEntries && entry.storage == kFilteredStreamEntry);
    int32_t& offset = inStream ? decoded : stored;
    const int32_t number = i + 1;
    const auto at = [&](TableFault fault) { return TableCheck{fault, number, offset}; };
    if (entry.kind != kFileEntry && entry.kind != kDirectoryEntry) return at(TableFault::kKind);
    if ((entry.storage != kStoredEntry && !inStream) || (inStream && !stream) ||
        (inStream && entry.kind == kDirectoryEntry))
      return at(TableFault::kStorage);
    if (CheckEntryName(entry.name).fault != NameFault::kNone) return at(TableFault::kName);
    if (IsScratchName(entry.name)) return at(TableFault::kScratchName);
    // The stub reads each part sequentially; an offset that disagrees means the sizes were
    // moved about.
    if (entry.packageOffset != offset) return at(TableFault::kPackageOffset);
    if (entry.kind == kDirectoryEntry) {
      if (entry.size != 0) return at(TableFault::kDirectorySize);
      continue;
    }
    if (entry.size < 0) return at(TableFault::kNegativeSize);
    if (IsWordEncoded(entry.name) && entry.size % 2 != 0) return at(TableFault::kOddWordSize);
    // The stream follows the stored entries, so they and it share the 2 GB.
    const int32_t room =
        inStream ? kLargestSize - decoded : kLargestSize - shape.packedBytes - stored;
    if (entry.size > room) return at(TableFault::kPackageTooLarge);
    offset += entry.size;
  }
  if (decoded != shape.streamBytes) return {TableFault::kStreamLength, 0, decoded};
  if (stored + shape.packedBytes != packageLength)
    return {TableFault::kPackageLength, 0, stored + shape.packedBytes};
  return {TableFault::kNone, 0, stored + shape.packedBytes};
}

bool ViewerInDestination(const FileEntry* table, int32_t entryCount, TextView viewer) {
  if (viewer.length < 2 || viewer.chars[0] != '\\') return false;
  for (int32_t i = 0; i < entryCount && table[i].kind != kDirectoryEntry; ++i) {
    const TextView name = table[i].name;
    if (name.length + 1 != viewer.length) continue;
    bool same = true;
    for (uint8_t k = 0; k < name.length && same; ++k)
      same = viewer.chars[k + 1] == InstalledCharacter(name, k);
    if (same) return true;
  }
  return false;
}
