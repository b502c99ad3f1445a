// A fresh test machine and drive with I/O checking off, so that a test reads each failing
// operation's code with TakeIoError instead of ending.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/files.h"
#include "platform/io_check.h"
#include "platform/testing/test_machine.h"
#include "tests/support/temp_drive.h"

class UncheckedDosTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestMachineReset();
    SetIoChecking(false);
  }
  void TearDown() override { SetIoChecking(true); }
  TempDrive drive;
};

// A whole file read through the DOS services, or "(not opened)".
inline std::string ReadThroughDos(const char* name) {
  RecordFile file{-1, 1};
  OpenRecordFile(file, Lit(name), 1);
  if (file.handle < 0) return "(not opened)";
  std::string bytes(static_cast<size_t>(RecordCount(file)), '\0');
  ReadRecords(file, bytes.data(), static_cast<uint16_t>(bytes.size()));
  CloseRecordFile(file);
  return bytes;
}

// A file created (or emptied) and written through the DOS services.
inline void CreateThroughDos(const char* name, const std::string& bytes) {
  RecordFile file;
  CreateRecordFile(file, Lit(name), 1);
  WriteRecords(file, bytes.data(), static_cast<uint16_t>(bytes.size()));
  CloseRecordFile(file);
}
