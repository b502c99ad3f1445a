// A test release built with the real mksfx in a fresh folder of its own: the source files,
// the manifest, the installer, a start folder to run it from, and a viewer that leaves a mark.
#pragma once

#include <string>
#include <vector>

// One file as the release installs it.
struct InstalledFile {
  std::string path;   // below the destination, host separators, e.g. "DATA/BYTES.BIN"
  std::string bytes;  // what the file must hold
};

class TestRelease {
 public:
  // Builds in /tmp/sfxe2e-<pid>-<n>, a short name without upper-case letters, so that the
  // installer's upper-cased destination still names it and the typed path fits the field.
  TestRelease();
  ~TestRelease();  // removes the folder
  TestRelease(const TestRelease&) = delete;
  TestRelease& operator=(const TestRelease&) = delete;

  // Empty when the release was built, else what went wrong.
  const std::string& BuildError() const { return buildError_; }

  const std::string& Root() const { return root_; }
  std::string HostPath(const std::string& relative) const { return root_ + "/" + relative; }
  std::string Installer() const { return HostPath("INSTALL"); }
  // The directory current when the installer starts: TEMPINST.TRV lives here.
  std::string StartDirectory() const { return HostPath("start"); }
  std::string TempPackage() const { return StartDirectory() + "/TEMPINST.TRV"; }
  // The file the viewer writes into its current directory, and what it writes.
  std::string ViewerMark() const { return StartDirectory() + "/VIEWED.MRK"; }
  static std::string ExpectedViewerMark() { return "viewer ran with 0 arguments\n"; }
  static constexpr const char* kViewer = "VIEW.EXE";

  // The DOS path of a folder below Root(), in lower case as a user might type it
  // ("c:\tmp\sfxe2e-12-1\dest").
  std::string TypedPath(const std::string& relative) const;

  // Every file of the release as installed, table order; the release's display lines.
  const std::vector<InstalledFile>& Files() const { return files_; }
  static std::vector<std::string> DisplayLines();

 private:
  void Build();

  std::string root_;
  std::string buildError_;
  std::vector<InstalledFile> files_;
};

// The file's bytes; false when it cannot be read.
bool ReadHostFile(const std::string& path, std::string& bytes);
