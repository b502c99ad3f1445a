// TempDrive: a fresh temporary host directory that stands for drive C: while it lives.
//
//   TempDrive drive;                      // C:\ is a new empty directory, and current
//   drive.WriteFile("GAME.DAT", "bytes"); // host files below it, by host-relative name
//   OpenRecordFile(file, Lit("C:\\GAME.DAT"), 1);
//
// The constructor creates the directory, makes it drive C: (VirtualSetDriveRoot) and changes
// into it; the destructor changes back to the previous working directory, restores the
// previous drive root and removes the whole tree (symbolic links are removed, not followed).
// One TempDrive at a time.
#pragma once

#include <string>

class TempDrive {
 public:
  TempDrive();
  ~TempDrive();
  TempDrive(const TempDrive&) = delete;
  TempDrive& operator=(const TempDrive&) = delete;

  // The host directory that is C:\ (canonical, no trailing "/").
  const std::string& Root() const { return root_; }
  // Root() + "/" + relative ("/" separators, host names).
  std::string HostPath(const std::string& relative) const;

  // Small host-side helpers for arranging and checking files; a failure fails the test.
  // WriteFile makes missing parent directories and replaces an existing file.
  void WriteFile(const std::string& relative, const std::string& bytes) const;
  std::string ReadFile(const std::string& relative) const;
  void MakeDirectory(const std::string& relative) const;
  bool Exists(const std::string& relative) const;

 private:
  std::string root_;
  std::string previousRoot_;
  std::string previousDirectory_;
};
