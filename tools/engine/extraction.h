// `mksfx extract`: installing without the screen. The installer's own index check and
// unpacking engine run in a child process over the builder's backend, with drive C: rooted
// at the target folder, so nothing lands outside it; they read the package where it lies in
// the installer, so nothing is copied twice.
#pragma once

#include <cstdint>
#include <string>

#include "tools/common/result.h"
#include "tools/installers/installer_file.h"

// What the engine reports while it works, passed on in the parent process.
struct ExtractionReport {
  virtual void EntryStarting(int32_t i, const std::string& displayLine) = 0;
  virtual void EntryDone(int32_t i) = 0;

 protected:
  ~ExtractionReport() = default;
};

struct ExtractionResult {
  bool packageEmpty;  // the installer would end before its prompt: nothing installed
};

// Installs into directory (made when missing) exactly what running the installer with it as
// the destination installs; the package is read from file, the installer as it was opened
// (and checked). A run-time error of the engine becomes an error naming its code.
Result<ExtractionResult> ExtractInstaller(const InstallerFile& installer, const FileSource& file,
                                          const std::string& directory, ExtractionReport& report);
