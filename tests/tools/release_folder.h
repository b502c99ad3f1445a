// A small release written to disk for the builder's commands: source files, a manifest
// naming them, and the installer that the real mksfx builds from it.
#pragma once

#include <string>
#include <vector>

#include "tests/tools/tool_runner.h"

struct ReleaseItem {
  std::string name;     // the entry's name in the manifest
  std::string content;  // a file's bytes (unused for a directory)
  bool directory = false;
};

inline ReleaseItem FileItem(const std::string& name, const std::string& content) {
  return ReleaseItem{name, content, false};
}
inline ReleaseItem DirectoryItem(const std::string& name) {
  return ReleaseItem{name, "", true};
}

// Bytes of a source, different for every position and seed.
inline std::string SampleBytes(size_t bytes, unsigned seed) {
  std::string text(bytes, '\0');
  uint32_t state = seed * 2246822519u + 1;
  for (char& c : text) {
    state = state * 1103515245u + 12345u;
    c = static_cast<char>(state >> 23);
  }
  return text;
}

// Bytes of a viewer a host installer can start: a script's #! line, then sample bytes.
inline std::string HostProgramBytes(size_t bytes, unsigned seed) {
  std::string text = "#!/bin/sh\n" + SampleBytes(bytes, seed);
  return text.substr(0, bytes);
}

// A release with a file in the destination, a word-encoded one, the viewer, a directory
// entry and a file in it.
inline std::vector<ReleaseItem> MixedRelease() {
  return {FileItem("FILE_ID.DIZ", "An installer for tests.\r\n"),
          FileItem("DATA.BI_", SampleBytes(3000, 1)),
          FileItem("VIEW.EXE", HostProgramBytes(700, 2)), DirectoryItem("DOCS"),
          FileItem("NOTES.TXT", SampleBytes(400, 3))};
}

// Writes the sources under folder/files and folder/release.toml with the header lines
// (releaser, date, time, viewer, ...) before the entries.
inline void WriteRelease(const TempFolder& folder, const std::vector<ReleaseItem>& items,
                         const std::string& header =
                             "releaser = \"TESTER\"\ndate = \"11-10-97\"\n"
                             "time = \"00:58\"\nviewer = '\\VIEW.EXE'\n") {
  std::string manifest = header;
  for (size_t i = 0; i < items.size(); ++i) {
    const ReleaseItem& item = items[i];
    manifest += "\n[[entry]]\nname = \"" + item.name + "\"\n";
    if (item.directory) {
      manifest += "kind = \"directory\"\n";
    } else {
      std::string source = "files/" + std::to_string(i + 1) + ".bin";
      folder.Write(source, item.content);
      manifest += "source = \"" + source + "\"\n";
    }
  }
  folder.Write("release.toml", manifest);
}

// mksfx build of folder/release.toml into folder/<output>, stored unless compression says
// "lzma": the readers' tests look at the stored bytes.
inline ToolRun BuildRelease(const TempFolder& folder, const std::string& output = "INSTALL.EXE",
                            const std::string& compression = "none") {
  return RunTool({MKSFX, "build", folder.Path("release.toml").string(), "-o",
                  folder.Path(output).string(), "--compression", compression});
}

// Tests on the mixed release, written and built into release_ for each test.
class MixedReleaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteRelease(release_, MixedRelease());
    ToolRun build = BuildRelease(release_);
    ASSERT_EQ(build.exitCode, 0) << build.standardError;
  }
  std::string Installer() const { return release_.Path("INSTALL.EXE").string(); }

  TempFolder release_;
};
