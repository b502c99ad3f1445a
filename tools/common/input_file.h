// Paths the user names, looked at before anything is read or written, so that a folder, a
// device, a missing or unreadable file gets a message instead of a failed read. An input is
// opened once, without waiting on a pipe, checked on its descriptor and read through it.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "tools/common/result.h"

enum class EmptyFile { kRefused, kAccepted };

struct InputRules {
  EmptyFile empty = EmptyFile::kRefused;
  // More bytes than this are refused before a byte is read.
  uint64_t largest = std::numeric_limits<uint64_t>::max();
  std::string kind = "an input file";  // for that message: "a manifest has at most ..."
  // Set: path lies beneath it and is opened one component at a time below it without
  // following a link, so a file or folder swapped for a link is refused.
  std::filesystem::path linkFree;

  InputRules& Accepting(EmptyFile e) {
    empty = e;
    return *this;
  }
  InputRules& AtMost(uint64_t bytes, std::string what) {
    largest = bytes;
    kind = std::move(what);
    return *this;
  }
  InputRules& Beneath(std::filesystem::path folder) {
    linkFree = std::move(folder);
    return *this;
  }
};

// A regular file held open for reading.
class InputFile {
 public:
  InputFile(int fd, uint64_t size) : fd_(fd), size_(size) {}
  InputFile(InputFile&& other) noexcept : fd_(other.fd_), size_(other.size_) { other.fd_ = -1; }
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  InputFile& operator=(InputFile&&) = delete;
  ~InputFile();

  int Descriptor() const { return fd_; }
  uint64_t Size() const { return size_; }  // as it was when opened
  // The descriptor, now the caller's to close.
  int Release();

 private:
  int fd_;
  uint64_t size_;
};

// The file at path opened without blocking (a pipe or a device that appears under the name
// is refused, never waited on) and checked as a regular file on the open descriptor;
// otherwise a message that starts with the path and says why.
Result<InputFile> OpenInputFile(const std::string& path, const InputRules& rules = {});

// The whole of an open file (path names it in messages): as many bytes as it had when opened.
Result<std::vector<uint8_t>> ReadOpenedFile(const InputFile& file, const std::string& path);
// The whole file, read through one descriptor and refused when larger than rules.largest.
Result<std::vector<uint8_t>> ReadInputFile(const std::string& path, const InputRules& rules = {});

// Ok when path is a regular file this process can open for reading (and, unless accepted,
// holds at least one byte); otherwise a message that starts with the path and says why.
Status CheckInputFile(const std::string& path, EmptyFile empty = EmptyFile::kRefused);

// An output named "-" is the standard output; an input so named (the manifest), the input.
constexpr char kStandardOutputName[] = "-";
constexpr char kStandardInputName[] = "-";

// Ok when the standard output may take an output's bytes: it is no terminal.
Status CheckStandardOutput(const std::string& what);

// Ok when a file can be written at path: it is no folder and its folder exists. what names
// the option for the message ("-o"); a folder given instead gets example, a file name of the
// output's kind, as the name to write in it.
Status CheckOutputFile(const std::string& path, const std::string& what,
                       const std::string& example = "INSTALL");
