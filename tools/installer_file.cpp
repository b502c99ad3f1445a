// Reading an installer file and the sums its table implies.
#include "tools/installer_file.h"

Result<InstallerFile> ReadInstallerFile(const std::string& path) {
  auto bytes = ReadWholeFile(path);
  if (!bytes.ok()) return bytes.failure();
  auto place = FindInstallerBlock(bytes.value());
  if (!place.ok()) return Fail(path + " " + place.error());
  InstallerFile installer{path, std::move(bytes).value(), place.value(), {}};
  installer.block = ReadBlock(installer.bytes, installer.place);
  return installer;
}

size_t PackageBytesInFile(const InstallerFile& installer) {
  // Compared as signed 64-bit numbers, so a negative stub size, or one past the end of the file,
  // gives 0 instead of a huge unsigned difference.
  const long long stub = installer.block.stubImageSize;
  const long long size = static_cast<long long>(installer.bytes.size());
  return stub >= 0 && stub < size ? static_cast<size_t>(size - stub) : 0;
}

long long BytesTheTableNeeds(const BlockContents& block) {
  long long total = 0;
  // Directories and negative sizes add nothing, so the sum never goes down.
  for (const BlockEntry& e : block.entries)
    if (e.kind != kDirectoryEntry) total += e.size > 0 ? e.size : 0;
  return total;
}

bool IsWordEncoded(const std::string& name) {
  return !name.empty() && name.back() == '_';
}

std::string InstalledName(const std::string& name) {
  // The last character is replaced, so the length stays the same: README.DO_ becomes README.DOC.
  if (IsWordEncoded(name)) return name.substr(0, name.size() - 1) + "C";
  return name;
}
