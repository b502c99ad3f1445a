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
#include "tools/installers/installer_build.h"
#include "tools/installers/sha256.h"
#include "tools/manifests/releaser_text.h"

namespace {

const char* KindName(uint8_t kind) {
  return kind == kFileEntry ? "file" : kind == kDirectoryEntry ? "directory" : "other";
}

// A listing line as UTF-8, each code page 437 code as its glyph.
std::string Utf8Line(const ListingLine& line) {
  return Cp437ToUtf8(HostString(line)) + "\n";
}

// The row as the stub holds it; a name of the block's table fits its field.
FileEntry RowOf(const BlockEntry& e) {
  FileEntry row{};
  Assign(row.name, TextOf(e.name));
  row.packageOffset = e.packageOffset;
  row.size = e.size;
  row.kind = e.kind;
  row.storage = e.storage;
  return row;
}

}  // namespace

std::string JsonString(const std::string& utf8) {
  std::string out = "\"";
  for (char c : utf8) {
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

std::string ListingText(const InstallerFile& installer, bool shippedStub) {
  const BlockContents& b = installer.block;
  ListingLine line;
  std::string out;
  // value: code page 437 (ASCII for the values mksfx writes).
  auto field = [&](const char* name, const std::string& value) {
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
  field("package", std::to_string(PackageBytesInFile(installer)) + " bytes");
  field("digest", "SHA-256 " + ToHex(b.packageDigest));
  ListingTableHeading(line);
  out += "\n" + Utf8Line(line);
  for (size_t i = 0; i < b.entries.size(); ++i) {
    ListingEntryLine(line, static_cast<int32_t>(i + 1), RowOf(b.entries[i]));
    out += Utf8Line(line);
  }
  return out;
}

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
  out += "  \"package_length\": " + std::to_string(PackageBytesInFile(installer)) + ",\n";
  out += "  \"package_digest\": " + JsonString(ToHex(b.packageDigest)) + ",\n";
  out += "  \"entries\": [";
  for (size_t i = 0; i < b.entries.size(); ++i) {
    const BlockEntry& e = b.entries[i];
    out += i == 0 ? "\n" : ",\n";
    out += "    {\"number\": " + std::to_string(i + 1) +
           ", \"name\": " + JsonString(Cp437ToUtf8(e.name)) + ", \"kind\": \"" + KindName(e.kind) +
           "\", \"offset\": " + std::to_string(e.packageOffset) +
           ", \"size\": " + std::to_string(e.size);
    if (e.kind != kDirectoryEntry && IsWordEncoded(e.name))
      out += ", \"installs_as\": " + JsonString(Cp437ToUtf8(InstalledName(e.name)));
    out += "}";
  }
  out += b.entries.empty() ? "]\n}\n" : "\n  ]\n}\n";
  return out;
}
