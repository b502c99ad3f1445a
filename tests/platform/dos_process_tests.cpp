// Running other programs: codes for what cannot run, and a real script that leaves a mark.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <string>

#include "platform/files.h"
#include "platform/io_check.h"
#include "platform/process.h"
#include "platform/testing/test_machine.h"
#include "tests/support/temp_drive.h"

namespace {

class DosProcess : public ::testing::Test {
 protected:
  void SetUp() override { TestMachineReset(); }
  TempDrive drive;
};

TEST_F(DosProcess, WhatCannotRun) {
  drive.MakeDirectory("sub");
  drive.WriteFile("plain.txt", "not a program");
  drive.WriteFile("junk.exe", "neither a script nor a binary");
  chmod(drive.HostPath("junk.exe").c_str(), 0755);
  struct Case {
    const char* path;
    uint16_t code;
  } cases[] = {
      {"C:\\MISSING.EXE", kFileNotFound}, {"C:\\NODIR\\VIEW.EXE", kPathNotFound},
      {"D:\\VIEW.EXE", kPathNotFound},    {"C:\\SUB", kAccessDenied},
      {"PLAIN.TXT", kAccessDenied},       {"JUNK.EXE", kInvalidFormat},
  };
  for (const Case& c : cases) EXPECT_EQ(RunProgram(Lit(c.path), Lit("")), c.code) << c.path;
}

TEST_F(DosProcess, UnpackedScriptRunsWithTheEnvironmentAndNoArguments) {
  drive.MakeDirectory("dest");
  // Written the way unpacking writes a viewer: a byte stream under a DOS program name.
  std::string script = "#!/bin/sh\necho \"$# $SFX_TEST_MARK\" > mark.txt\n";
  ByteStream stream{};
  CreateByteStream(stream, Lit("C:\\DEST\\TRV-INFO.EXE"));
  for (char ch : script) WriteByte(stream, static_cast<uint8_t>(ch));
  CloseByteStream(stream);

  setenv("SFX_TEST_MARK", "passed on", 1);
  EXPECT_EQ(RunProgram(Lit("C:\\DEST\\TRV-INFO.EXE"), Lit("")), kIoOk);
  unsetenv("SFX_TEST_MARK");
  // The mark is there on return: the program was waited for, in this current directory.
  EXPECT_EQ(drive.ReadFile("mark.txt"), "0 passed on\n");
}

}  // namespace
