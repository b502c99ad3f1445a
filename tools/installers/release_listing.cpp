// The listing reads every value from the installer's own block, the releaser decoded the
// way the stub decodes it, so it shows what any compatible stub will show.
#include "tools/installers/release_listing.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/charset/host_text.h"
#include "release/bar_step.h"
#include "release/release_block.h"
#include "release/release_listing.h"
#include "tools/common/cp437.h"
#include "tools/common/shortest_decimal.h"
#include "tools/installers/releaser_text.h"
#include "tools/installers/sha256.h"

namespace {

// A kind the block should not hold still gets a name, so a damaged table can be listed.
const char* KindName(uint8_t kind) {
  return kind == kFileEntry ? "file" : kind == kDirectoryEntry ? "directory" : "other";
}

// Any value other than the two stream kinds reads as stored.
const char* StorageName(uint8_t storage) {
  return storage == kStreamEntry           ? "stream"
         : storage == kFilteredStreamEntry ? "filtered stream"
                                           : "stored";
}

// A listing line as UTF-8, each code page 437 code as its glyph.
std::string Utf8Line(const ListingLine& line) {
  return Cp437ToUtf8(HostString(line)) + "\n";
}

// The bytes an entry installs: a word-encoded one's package bytes are two per byte.
uint64_t InstalledBytes(const BlockEntry& e) {
  // A negative size counts as nothing; cast to unsigned it would become enormous and swamp the
  // total.
  if (e.kind == kDirectoryEntry || e.size < 0) return 0;
  // A word-encoded entry of 1000 package bytes installs 500; an odd byte at the end is dropped by
  // the division.
  return static_cast<uint64_t>(e.size) / (IsWordEncoded(TextOf(e.name)) ? 2 : 1);
}

uint64_t InstalledTotal(const BlockContents& b) {
  uint64_t total = 0;
  for (const BlockEntry& e : b.entries) total += InstalledBytes(e);
  return total;
}

// The package's size against what it installs, in per cent.
std::string Ratio(uint64_t package, uint64_t installed) {
  // An empty string means there is no ratio, which also avoids dividing by zero; the table then
  // leaves the percentage out and the JSON writes null. 250 bytes against 1000 give "25.0", and
  // the figure can exceed 100 when the package is larger than what it installs.
  if (installed == 0) return "";
  char text[32];
  std::snprintf(text, sizeof text, "%.1f",
                100.0 * static_cast<double>(package) / static_cast<double>(installed));
  return text;
}

// An unknown form is shown by its number, and the stream settings are then left out, as they have
// a meaning only for the LZMA form.
std::string FormText(const BlockPackage& p) {
  if (p.form == kStoredPackage) return "stored";
  if (p.form != kLzmaPackage) return "form " + std::to_string(p.form) + " (unknown)";
  return "LZMA stream of " + std::to_string(p.packedBytes) + " bytes decoding to " +
         std::to_string(p.streamBytes) + " (lc " + std::to_string(p.literalContextBits) + ", lp " +
         std::to_string(p.literalPositionBits) + ", pb " + std::to_string(p.positionBits) +
         ", window " + std::to_string(p.windowBytes) + " bytes), after the stored entries";
}

}  // namespace

std::string JsonString(const std::string& utf8) {
  std::string out = "\"";
  for (char c : utf8) {
    // Where char is signed, the bytes of a multi-byte UTF-8 character are negative and would pass
    // for control codes in the test below. As unsigned values they fall through and are copied
    // unchanged.
    unsigned char u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", u);
      out += escape;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// Builds each row in one reused ListingLine with the release code's own line functions, then turns
// it into UTF-8. The path goes in directly, since it is host text and not code page 437.
std::string ListingText(const InstallerFile& installer, bool shippedStub) {
  const BlockContents& b = installer.block;
  ListingLine line;
  std::string out;
  // value: code page 437 (ASCII for the values mksfx writes).
  auto field = [&](const char* name, const std::string& value) {
    // Values stay in code page 437 up to this point; Utf8Line converts the finished line, so a
    // value converted earlier would be converted twice.
    ListingValueLine(line, Lit(name), TextOf(value));
    out += Utf8Line(line);
  };
  out += installer.path + "\n";
  field("releaser", ReleaserOf(b));
  field("date", b.dateText);
  field("time", b.timeText);
  field("viewer", b.viewerName);
  field("bar step", ShortestDecimal(b.barStep) + " (" + std::to_string(BarStepCells(b.barStep)) +
                        " cells per entry)");
  field("stub", std::to_string(b.stubImageSize) + " bytes, " +
                    (shippedStub ? std::string("the ") + StubKindName(installer.stub.kind) +
                                       " stub this mksfx ships"
                                 : std::string("NOT a stub this mksfx ships: as code that runs, "
                                               "it can do anything")));
  // The package size is taken from the installer file and the installed total from the table, so
  // the two can disagree: with no package behind the stub, the table may still promise bytes.
  const uint64_t package = PackageBytesInFile(installer);
  const uint64_t installed = InstalledTotal(b);
  const std::string ratio = Ratio(package, installed);
  // A bare stub lists its built-in table, which it cannot install: nothing is behind it.
  field("package",
        package == 0 && installed > 0
            ? std::string("0 bytes: nothing is appended, it installs nothing")
            : std::to_string(package) + " bytes" +
                  (ratio.empty() ? ""
                                 : ", " + ratio + "% of the " + std::to_string(installed) +
                                       " bytes it installs"));
  field("form", FormText(b.package));
  char crc[16];
  // Eight digits with leading zeros, so 0x1A2B shows as 00001A2B. The JSON gives the same value as
  // a decimal number.
  std::snprintf(crc, sizeof crc, "%08X", b.package.crc);
  field("digest", "SHA-256 " + ToHex(b.packageDigest) + ", CRC-32 " + crc);
  ListingTableHeading(line);
  out += "\n" + Utf8Line(line);
  for (size_t i = 0; i < b.entries.size(); ++i) {
    // The line function takes a row as the block stores it, so the entry is turned back into one.
    // Numbers start at 1, here and in the JSON.
    ListingEntryLine(line, static_cast<int32_t>(i + 1), RowOf(b.entries[i]));
    out += Utf8Line(line);
  }
  return out;
}

// Puts the JSON together by hand in a fixed order. The entries array is always present and comes
// last, so each member before it can end in a comma, even with the optional stream object left
// out. Block text is converted from code page 437 before it is escaped, because JsonString expects
// UTF-8.
std::string ListingJson(const InstallerFile& installer, bool shippedStub) {
  const BlockContents& b = installer.block;
  std::string out = "{\n";
  out += "  \"releaser\": " + JsonString(Cp437ToUtf8(ReleaserOf(b))) + ",\n";
  out += "  \"date\": " + JsonString(Cp437ToUtf8(b.dateText)) + ",\n";
  out += "  \"time\": " + JsonString(Cp437ToUtf8(b.timeText)) + ",\n";
  out += "  \"viewer\": " + JsonString(Cp437ToUtf8(b.viewerName)) + ",\n";
  // JSON has no NaN or infinity; a block patched to hold one lists null.
  out +=
      "  \"bar_step\": " + (std::isfinite(b.barStep) ? ShortestDecimal(b.barStep) : "null") + ",\n";
  out += "  \"bar_cells_per_entry\": " + std::to_string(BarStepCells(b.barStep)) + ",\n";
  out += "  \"stub_size\": " + std::to_string(b.stubImageSize) + ",\n";
  out += std::string("  \"stub_kind\": \"") +
         (installer.stub.kind == StubKind::kHost ? "host" : "dos") + "\",\n";
  out += std::string("  \"stub_shipped\": ") + (shippedStub ? "true" : "false") + ",\n";
  const uint64_t package = PackageBytesInFile(installer);
  const uint64_t installed = InstalledTotal(b);
  out += "  \"package_length\": " + std::to_string(package) + ",\n";
  out += "  \"installed_bytes\": " + std::to_string(installed) + ",\n";
  const std::string ratio = Ratio(package, installed);
  // The ratio's text goes in unquoted, as its one-decimal form is already a JSON number.
  out += "  \"package_percent_of_installed\": " + (ratio.empty() ? "null" : ratio) + ",\n";
  out += "  \"package_digest\": " + JsonString(ToHex(b.packageDigest)) + ",\n";
  out += "  \"package_crc32\": " + std::to_string(b.package.crc) + ",\n";
  const BlockPackage& p = b.package;
  out += std::string("  \"package_form\": \"") +
         (p.form == kStoredPackage ? "stored"
          : p.form == kLzmaPackage ? "lzma"
                                   : "unknown") +
         "\",\n";
  // Present for the LZMA form alone; a reader of the JSON has to check package_form before looking
  // for it.
  if (p.form == kLzmaPackage)
    out += "  \"stream\": {\"packed_bytes\": " + std::to_string(p.packedBytes) +
           ", \"decoded_bytes\": " + std::to_string(p.streamBytes) +
           ", \"lc\": " + std::to_string(p.literalContextBits) +
           ", \"lp\": " + std::to_string(p.literalPositionBits) +
           ", \"pb\": " + std::to_string(p.positionBits) +
           ", \"window_bytes\": " + std::to_string(p.windowBytes) + "},\n";
  out += "  \"entries\": [";
  for (size_t i = 0; i < b.entries.size(); ++i) {
    const BlockEntry& e = b.entries[i];
    // The separator goes before each entry, so none trails after the last, which JSON forbids.
    out += i == 0 ? "\n" : ",\n";
    // The size is the table's raw value, negative ones included, while installed_size is halved
    // for word-encoded names and 0 for directories.
    out += "    {\"number\": " + std::to_string(i + 1) +
           ", \"name\": " + JsonString(Cp437ToUtf8(e.name)) + ", \"kind\": \"" + KindName(e.kind) +
           "\", \"offset\": " + std::to_string(e.packageOffset) +
           ", \"size\": " + std::to_string(e.size) +
           ", \"installed_size\": " + std::to_string(InstalledBytes(e)) + ", \"storage\": \"" +
           StorageName(e.storage) + "\"";
    // Added only where the installed name differs from the stored one by the word-encoding rule;
    // directories are exempt, as they are in InstalledBytes.
    if (e.kind != kDirectoryEntry && IsWordEncoded(TextOf(e.name)))
      out += ", \"installs_as\": " +
             JsonString(Cp437ToUtf8(HostString(InstalledName(TextOf(e.name)))));
    out += "}";
  }
  // Without entries the brackets close on the same line, giving an empty array.
  out += b.entries.empty() ? "]\n}\n" : "\n  ]\n}\n";
  return out;
}
