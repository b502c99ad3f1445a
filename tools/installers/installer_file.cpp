// Reading an installer's stub image and the sums its table implies.
#include "tools/installers/installer_file.h"

#include "platform/charset/host_text.h"
#include "release/release_block.h"
#include "tools/installers/shipped_stubs.h"

Result<InstallerFile> ReadInstaller(const ByteSource& file, const std::string& name) {
  auto stub = ReadStubExtent(file);
  // The stub's errors are worded to follow the installer's name. A failed read further down is
  // passed on as it is.
  if (!stub.ok()) return Fail(name + " " + stub.error());
  InstallerFile installer;
  installer.path = name;
  installer.fileBytes = file.Size();
  installer.stub = stub.value();
  // The extent has to be known first: it sets how many bytes are read, and the block is then
  // looked for in those bytes alone.
  installer.stubImage.resize(static_cast<size_t>(stub.value().imageBytes));
  if (auto read = file.ReadAt(0, installer.stubImage); !read.ok()) return read.failure();
  auto place = LocateStubBlock(installer.stubImage, installer.stub);
  if (!place.ok()) return Fail(name + " " + place.error());
  installer.place = place.value();
  installer.block = ReadBlock(installer.stubImage, installer.place);
  return installer;
}

Result<InstallerFile> ReadInstallerFile(const std::string& path) {
  auto file = OpenFileSource(path);
  if (!file.ok()) return file.failure();
  // The source opened here goes out of scope on return; a command that still needs the package
  // opens the file itself and calls the overload below.
  return ReadInstallerFile(*file.value());
}

Result<InstallerFile> ReadInstallerFile(const FileSource& file) {
  auto installer = ReadInstaller(file, file.Path());
  if (!installer.ok()) return installer;
  // This check is made only for files the user names; ReadInstaller and ReadInstallerBytes leave
  // it out.
  if (auto place = CheckKnownBlockPlace(installer.value()); !place.ok()) return place.failure();
  return installer;
}

Result<InstallerFile> ReadInstallerBytes(std::span<const uint8_t> bytes, const std::string& name) {
  return ReadInstaller(MemorySource(bytes), name);
}

uint64_t PackageBytesInFile(const InstallerFile& installer) {
  // The subtraction is unsigned, so it relies on a stub image no longer than the file. A bare stub
  // gives 0.
  return installer.fileBytes - installer.stub.imageBytes;
}
