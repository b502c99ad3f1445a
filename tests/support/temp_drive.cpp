// TempDrive: a temporary host directory as drive C:, undone on destruction.
#include "tests/support/temp_drive.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/pc/machine.h"
#include "platform/testing/test_machine.h"
#include "platform/virtual/virtual_backend.h"

namespace fs = std::filesystem;

// Swaps two pieces of process-wide state, the working directory and the backend's drive root, for
// a new host directory, and puts both back on destruction. The old values are saved before
// anything changes, and root_ stays empty when the directory could not be made, which tells the
// destructor there is nothing to delete. The helpers reach the host's files through HostPath; the
// failures they report are non-fatal, so the test goes on after one.
TempDrive::TempDrive() {
  std::error_code error;
  previousDirectory_ = fs::current_path(error).string();
  previousRoot_ = BackendDriveRoot();
  std::string pattern = (fs::temp_directory_path(error) / "drive-c-XXXXXX").string();
  // mkdtemp replaces the X's inside pattern itself, so afterwards pattern names the new directory.
  if (mkdtemp(pattern.data()) == nullptr) {
    ADD_FAILURE() << "cannot make a temporary drive from " << pattern;
    return;
  }
  // Resolves symbolic links in the temporary path, so root_ agrees with what the system reports as
  // the current directory after chdir.
  root_ = fs::canonical(pattern, error).string();
  VirtualSetDriveRoot(root_);
  if (chdir(root_.c_str()) != 0) ADD_FAILURE() << "cannot enter " << root_;
}

TempDrive::~TempDrive() {
  // Leaves the tree before it is removed, so that the process does not stand in a deleted
  // directory.
  if (chdir(previousDirectory_.c_str()) != 0)
    ADD_FAILURE() << "cannot return to " << previousDirectory_;
  VirtualSetDriveRoot(previousRoot_);
  if (root_.empty()) return;
  std::error_code error;
  fs::remove_all(root_, error);
  if (error) ADD_FAILURE() << "cannot remove " << root_ << ": " << error.message();
}

std::string TempDrive::HostPath(const std::string& relative) const {
  return root_ + "/" + relative;
}

void TempDrive::WriteFile(const std::string& relative, const std::string& bytes) const {
  std::error_code error;
  fs::create_directories(fs::path(HostPath(relative)).parent_path(), error);
  std::ofstream out(HostPath(relative), std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out) ADD_FAILURE() << "cannot write " << HostPath(relative);
}

std::string TempDrive::ReadFile(const std::string& relative) const {
  std::ifstream in(HostPath(relative), std::ios::binary);
  if (!in) {
    ADD_FAILURE() << "cannot read " << HostPath(relative);
    return {};
  }
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void TempDrive::MakeDirectory(const std::string& relative) const {
  std::error_code error;
  fs::create_directories(HostPath(relative), error);
  // A directory that already exists sets no error, so repeated calls pass.
  if (error) ADD_FAILURE() << "cannot make " << HostPath(relative) << ": " << error.message();
}

bool TempDrive::Exists(const std::string& relative) const {
  std::error_code error;
  // Looks at the link itself, so a symbolic link whose target is gone still counts as existing. A
  // missing path gives false without failing the test.
  return fs::exists(fs::symlink_status(HostPath(relative), error));
}
