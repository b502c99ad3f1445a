// The listing reads every value from the installer's own block, the releaser decoded the
// way the stub decodes it, so it shows what any compatible stub will show.
#include "tools/installers/release_listing.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/charset/host_text.h"
#include "release/bar_step.h"
#include "release/release_block.h"
#include "tools/common/cp437.h"
#include "tools/common/shortest_decimal.h"
#include "tools/installers/installer_build.h"
#include "tools/installers/sha256.h"
#include "tools/manifests/releaser_text.h"

namespace {

const char* KindName(uint8_t kind) {
  return kind == kFileEntry ? "file" : kind == kDirectoryEntry ? "directory" : "other";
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
  char line[256];
  std::string out;
  auto field = [&](const char* name, const std::string& value) {
    out +=
        std::string("  ") + name + std::string(12 - std::string(name).size(), ' ') + value + "\n";
  };
  out += installer.path + "\n";
  field("releaser", Cp437ToUtf8(ReleaserOf(b)));
  field("date", Cp437ToUtf8(b.dateText));
  field("time", Cp437ToUtf8(b.timeText));
  field("viewer", Cp437ToUtf8(b.viewerName));
  field("bar step", ShortestDecimal(b.barStep) + " (" + std::to_string(BarStepCells(b.barStep)) +
                        " cells per entry)");
  field("stub", std::to_string(b.stubImageSize) + " bytes, " +
                    (shippedStub ? std::string("the ") + StubKindName(installer.stub.kind) +
                                       " stub this mksfx ships"
                                 : std::string("NOT a stub this mksfx ships: as code that runs, "
                                               "it can do anything")));
  field("package", std::to_string(PackageBytesInFile(installer)) + " bytes");
  field("digest", "SHA-256 " + ToHex(b.packageDigest));
  out += "\n     #  kind            offset        size  name\n";
  for (size_t i = 0; i < b.entries.size(); ++i) {
    const BlockEntry& e = b.entries[i];
    std::string name = Cp437ToUtf8(e.name);
    if (e.kind == kDirectoryEntry)
      name += "\\";
    else if (IsWordEncoded(e.name))
      name += " (word-encoded; installs as " + Cp437ToUtf8(InstalledName(e.name)) + ")";
    std::snprintf(line, sizeof line, "  %4zu  %-9s  %11d  %10d  ", i + 1, KindName(e.kind),
                  e.packageOffset, e.size);
    out += line + name + "\n";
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
