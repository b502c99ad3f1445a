// A release built by the real mksfx, then separated and unpacked by the engine on a
// temporary drive, compared file by file with its sources.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "package/separation.h"
#include "package/unpack.h"
#include "platform/testing/test_machine.h"
#include "platform/virtual/virtual_backend.h"
#include "release/release_block.h"
#include "tests/support/temp_drive.h"

#if defined(MKSFX_PATH) && defined(SFX_STUB_PATH)

namespace {

// ReadBuiltBlock fills it in the test's own process before RunInChild, because the child's
// CheckIndex and Unpack read the table from here.
ReleaseBlock builtBlock;  // read back from the built installer; too big for the stack

// The step 7 shares no factor with 256, so each run of 256 bytes holds every value once: 0, 7, 14
// and so on, with index 37 giving 259 & 0xFF = 3.
std::string EveryByteValue(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7) & 0xFF);
  return s;
}

// The stub's block as the builder patched it into the installer file.
bool ReadBuiltBlock(const std::string& installer) {
  // The length is passed explicitly, so a zero byte in the signature would not end the search text
  // early.
  const std::string signature(reinterpret_cast<const char*>(kReleaseBlockSignature),
                              sizeof kReleaseBlockSignature);
  size_t at = installer.find(signature);
  // The npos test must come first: subtracting npos would wrap around. The second test keeps the
  // copy below inside the file's bytes.
  if (at == std::string::npos || installer.size() - at < sizeof builtBlock) return false;
  std::memcpy(&builtBlock, installer.data() + at, sizeof builtBlock);
  // The copied bytes mean something only if the stub was built with the same block layout and
  // table size as this test.
  return builtBlock.layout == kReleaseBlockLayout && builtBlock.tableCapacity == kTableCapacity;
}

const char kManifest[] = R"(releaser = "TESTER"
date = "11-10-97"
time = "00:58"
viewer = "\\README.TXT"

[[entry]]
name = "README.TXT"
source = "files/readme.txt"

[[entry]]
name = "EMPTY.TXT"
source = "files/empty.txt"

[[entry]]
name = "SUB"
kind = "directory"

[[entry]]
name = "DATA.BI_"
source = "files/data.bic"

[[entry]]
name = "NOTES.TXT"
source = "files/notes.txt"

[[entry]]
name = "TWO"
kind = "directory"

[[entry]]
name = "LAST.BIN"
source = "files/last.bin"
)";

TEST(UnpackBuiltReleaseTest, InstallsEveryFileAsItWasPacked) {
  TestMachineReset();
  TempDrive drive;
  drive.MakeDirectory("SRC/files");
  drive.MakeDirectory("DEST");
  drive.WriteFile("SRC/release.toml", kManifest);
  const std::string readme = "read me first\r\n";
  const std::string data = EveryByteValue(5000);  // 10000 encoded bytes: three decoder blocks
  const std::string notes(300, 'n');
  const std::string last = EveryByteValue(4099);
  drive.WriteFile("SRC/files/readme.txt", readme);
  drive.WriteFile("SRC/files/empty.txt", "");
  drive.WriteFile("SRC/files/data.bic", data);
  drive.WriteFile("SRC/files/notes.txt", notes);
  drive.WriteFile("SRC/files/last.bin", last);

  // Single quotes let the shell take paths with spaces whole, so no path here may contain a single
  // quote.
  const std::string command =
      std::string("'") + MKSFX_PATH + "' build '" + drive.HostPath("SRC/release.toml") + "' -o '" +
      drive.HostPath("INSTALL.EXE") + "' --stub '" + SFX_STUB_PATH + "' --accept-any-viewer";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  ASSERT_TRUE(ReadBuiltBlock(drive.ReadFile("INSTALL.EXE")));
  VirtualSetOwnExecutablePath("C:\\INSTALL.EXE");

  ChildResult result = RunInChild([] {
    // The argument is evaluated first, so SeparatePackage has written TEMPINST.TRV and returned
    // its CRC before CheckIndex measures that file.
    CheckIndex(builtBlock, SeparatePackage(builtBlock.stubImageSize));
    NullUnpackObserver observer;
    Unpack(builtBlock, Lit("C:\\DEST"), observer);
  });
  // An empty package also ends with exit code 0, in CheckIndex, so only the comparisons below show
  // that files were installed.
  ASSERT_EQ(result.exitCode, 0) << result.standardOutput;

  EXPECT_EQ(drive.ReadFile("DEST/README.TXT"), readme);
  EXPECT_EQ(drive.ReadFile("DEST/EMPTY.TXT"), "");
  EXPECT_EQ(drive.ReadFile("DEST/SUB/DATA.BIC"), data);
  EXPECT_FALSE(drive.Exists("DEST/SUB/DATA.BI_"));
  EXPECT_EQ(drive.ReadFile("DEST/SUB/NOTES.TXT"), notes);
  EXPECT_EQ(drive.ReadFile("DEST/TWO/LAST.BIN"), last);
  EXPECT_FALSE(drive.Exists("TEMPINST.TRV"));
}

}  // namespace

#else

// The same test name is kept, so a build without the tools reports a skip instead of silently
// lacking the test.
TEST(UnpackBuiltReleaseTest, InstallsEveryFileAsItWasPacked) {
  GTEST_SKIP() << "mksfx or the stub is not part of this build";
}

#endif
