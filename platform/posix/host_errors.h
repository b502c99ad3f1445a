// How host errors (errno values) become the DOS codes the operations report.
#pragma once

#include <cstdint>

// What the failing call was doing: some host errors mean different things to DOS.
enum class HostAction : uint8_t {
  kFile,       // open, create, erase or rename a file: a missing name is 2 (3 without parent)
  kDirectory,  // make or change a directory: a missing name is 3
  kRead,
  kWrite,  // a full disk is a short write (101)
};

// parentFound: every directory above the name exists (tells 2 from 3 for a missing file).
uint16_t DosCodeForHostError(int error, HostAction action, bool parentFound = true);
