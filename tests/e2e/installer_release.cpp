// The test release: sources written by the test, a manifest naming them, and the installer
// built from both by the real mksfx over the real stub.
#include "tests/e2e/installer_release.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

std::atomic<int> releasesMade{0};

// The viewer: a script that the installer starts by its .EXE name. Its mark says that it
// ran, where (its current directory) and with how many arguments.
constexpr char kViewerScript[] =
    "#!/bin/sh\n"
    "echo \"viewer ran with $# arguments\" > VIEWED.MRK\n";

std::string AllByteValues() {
  std::string bytes;
  for (int round = 0; round < 3; ++round)
    for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
  return bytes;
}

bool WriteHostFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  return static_cast<bool>(out);
}

// Runs the command line through the shell; its output joins the error on failure.
bool RunCommand(const std::string& command, std::string& error) {
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) {
    error = "cannot run " + command;
    return false;
  }
  std::string output;
  char buffer[512];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  const int status = pclose(pipe);
  if (status == 0) return true;
  error = command + " failed:\n" + output;
  return false;
}

}  // namespace

bool ReadHostFile(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

TestRelease::TestRelease() {
  root_ = "/tmp/sfxe2e-" + std::to_string(getpid()) + "-" + std::to_string(++releasesMade);
  std::error_code ignored;
  fs::remove_all(root_, ignored);
  Build();
}

TestRelease::~TestRelease() {
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

std::string TestRelease::TypedPath(const std::string& relative) const {
  std::string path = "c:" + root_ + "/" + relative;
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

std::vector<std::string> TestRelease::DisplayLines() {
  return {"FILE_ID.DIZ", "README.TXT",      "MANUAL.DO_",     "VIEW.EXE",
          "DATA\\",      "DATA\\BYTES.BIN", "DATA\\EMPTY.DAT"};
}

void TestRelease::Build() {
  std::error_code error;
  fs::create_directories(HostPath("src"), error);
  fs::create_directories(StartDirectory(), error);
  if (error) {
    buildError_ = "cannot make " + root_ + ": " + error.message();
    return;
  }
  struct Source {
    const char* manifestName;
    const char* installedPath;  // empty: a directory entry
    const char* sourceName;
    std::string bytes;
  };
  const Source sources[] = {
      {"FILE_ID.DIZ", "FILE_ID.DIZ", "file_id.diz", "An end-to-end test release.\r\n"},
      {"README.TXT", "README.TXT", "readme.txt", "Read me.\r\nSecond line.\r\n\x1a"},
      // Stored word-encoded; installs as MANUAL.DOC.
      {"MANUAL.DO_", "MANUAL.DOC", "manual.doc", "Manual text\r\n\x1a\x00\xff tail"s},
      {kViewer, kViewer, "view.sh", kViewerScript},
      {"DATA", "", "", ""},
      {"BYTES.BIN", "DATA/BYTES.BIN", "bytes.bin", AllByteValues()},
      {"EMPTY.DAT", "DATA/EMPTY.DAT", "empty.dat", ""},
  };
  std::string manifest =
      "releaser = \"E2E-TEST\"\n"
      "date = \"01-02-03\"\n"
      "time = \"04:05\"\n"
      "viewer = '\\" +
      std::string(kViewer) + "'\n";
  for (const Source& s : sources) {
    manifest += "\n[[entry]]\nname = \"" + std::string(s.manifestName) + "\"\n";
    if (*s.installedPath == 0) {
      manifest += "kind = \"directory\"\n";
      continue;
    }
    const std::string source = HostPath(std::string("src/") + s.sourceName);
    if (!WriteHostFile(source, s.bytes)) {
      buildError_ = "cannot write " + source;
      return;
    }
    manifest += "source = '" + source + "'\n";
    files_.push_back(InstalledFile{s.installedPath, s.bytes});
  }
  if (!WriteHostFile(HostPath("release.toml"), manifest)) {
    buildError_ = "cannot write the manifest";
    return;
  }
  // Stored: the scenarios find the files' bytes in the scratch package and measure it.
  RunCommand(std::string(MKSFX) + " build " + HostPath("release.toml") + " -o " + Installer() +
                 " --stub " + SFX_STUB + " --compression none",
             buildError_);
}
