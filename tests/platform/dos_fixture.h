// A fresh test machine and drive with I/O checking off, so that a test reads each failing
// operation's code with TakeIoError instead of ending.
#pragma once

#include <gtest/gtest.h>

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
