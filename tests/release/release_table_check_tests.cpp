// The table check: which names pass as plain DOS names, and which tables the stub refuses
// to unpack, each with the entry at fault.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "release/release_table_check.h"
#include "tests/support/release_fixture.h"

namespace {

// The view borrows the string's bytes, so the string must outlive it. Taking the length from the
// string lets names with a zero byte through whole; it is narrowed to eight bits.
TextView View(const std::string& text) {
  return TextView{reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint8_t>(text.size())};
}

// Besides full-length bases and extensions, the list holds near misses of device names: COM0, LPT
// without a digit, CONSOLE, AUXX, and CLOCK without its dollar sign.
TEST(EntryNameCheckTest, PlainNamesPass) {
  for (const char* name :
       {"A", "FILE_ID.DIZ", "-TORVEN-.---", "12345678.123", "DATA.BI_", "{~}!.@#$", "COM", "COM0",
        "LPT", "CONSOLE", "NULL.TXT", "AUXX", "CLOCK", "SUB"})
    EXPECT_EQ(CheckEntryName(Lit(name)).fault, NameFault::kNone) << name;
}

TEST(EntryNameCheckTest, NamesThatLeaveTheDirectoryOrReachADeviceAreRefused) {
  struct Case {
    std::string name;
    NameFault fault;
  };
  // Where a name has several faults, the expected one fixes the order of the checks. "..\\..\\X"
  // starts with a dot and so has no base. "\\DEV\\NULL" has nine characters and no dot, so its
  // length is reported before its backslashes, while the six of "\\TMP\\X" fit and the backslash
  // is reported. A device name is refused with an extension as well.
  const Case cases[] = {
      {"", NameFault::kNoBase},
      {".", NameFault::kNoBase},
      {"..", NameFault::kNoBase},
      {".TXT", NameFault::kNoBase},
      {"..\\..\\X", NameFault::kNoBase},
      {"\\TMP\\X", NameFault::kBadCharacter},
      {"C:\\TMP\\X", NameFault::kBadCharacter},
      {"C:X", NameFault::kBadCharacter},
      {"/TMP/X", NameFault::kBadCharacter},
      {"\\DEV\\NULL", NameFault::kLongBase},
      {"SUB\\A.TXT", NameFault::kBadCharacter},
      {"SUB/A", NameFault::kBadCharacter},
      {std::string("A\0B", 3), NameFault::kBadCharacter},
      {"A\x1B[2J", NameFault::kBadCharacter},
      {"A\x7F", NameFault::kBadCharacter},
      {"A\xE9.TXT", NameFault::kBadCharacter},
      {"a.txt", NameFault::kBadCharacter},
      {"A B", NameFault::kBadCharacter},
      {"STAR*.TXT", NameFault::kBadCharacter},
      {"A.B.C", NameFault::kBadCharacter},
      {"NINECHARS", NameFault::kLongBase},
      {"A.TEXT", NameFault::kLongExtension},
      {"FILE.", NameFault::kNoExtension},
      {"CON", NameFault::kDeviceName},
      {"NUL", NameFault::kDeviceName},
      {"PRN", NameFault::kDeviceName},
      {"AUX.DAT", NameFault::kDeviceName},
      {"COM1", NameFault::kDeviceName},
      {"COM9.TXT", NameFault::kDeviceName},
      {"LPT1", NameFault::kDeviceName},
      {"LPT3.X", NameFault::kDeviceName},
      {"CLOCK$", NameFault::kDeviceName},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CheckEntryName(View(c.name)).fault, c.fault) << "\"" << c.name << "\"";
}

TEST(EntryNameCheckTest, ABadCharacterIsNamedByItsPosition) {
  // Positions count from 1 over the whole name, dot included: in "AB.C*" the star is the fifth
  // character.
  EXPECT_EQ(CheckEntryName(Lit("AB\\C")).position, 3);
  EXPECT_EQ(CheckEntryName(Lit("AB.C*")).position, 5);
}

// The index counts from 1, as the entry numbers in the check's results do. The name's length is
// not tested against the row's capacity, so callers must pass names that fit, and characters
// behind a shorter name keep their old values.
void Rename(ReleaseBlock& block, int32_t i, const std::string& name) {
  FileEntry& row = block.table[i - 1];
  row.name.length = static_cast<uint8_t>(name.size());
  for (size_t k = 0; k < name.size(); ++k) row.name.chars[k] = static_cast<uint8_t>(name[k]);
}

// A block of a small table, which the tests then damage one field at a time.
class ReleaseTableCheckTest : public ::testing::Test {
 protected:
  ReleaseTableCheckTest() : block_(MakeTestRelease(100, Table())) {}

  // The sizes put the entries at offsets 0, 10, 10 and 18: a directory takes no room, so DATA.BI_
  // begins where SUB does. DATA.BI_ is the word-encoded entry, whose size must be even.
  static std::vector<TestEntry> Table() {
    return {{"README.TXT", 10}, {"SUB", 0, kDirectoryEntry}, {"DATA.BI_", 8}, {"EMPTY", 0}};
  }
  // The sum of the sizes in Table: 10 + 0 + 8 + 0.
  static constexpr int32_t kPackageBytes = 18;

  TableCheck Check(int32_t packageBytes = kPackageBytes) const {
    return CheckReleaseTable(block_.table, block_.entryCount, kTableCapacity, packageBytes);
  }

  ReleaseBlock block_;
};

TEST_F(ReleaseTableCheckTest, AConsistentTablePasses) {
  EXPECT_EQ(Check().fault, TableFault::kNone);
  // An empty table is consistent too, provided the package is empty with it.
  block_.entryCount = 0;
  EXPECT_EQ(Check(0).fault, TableFault::kNone);
}

TEST_F(ReleaseTableCheckTest, EachDamageIsFoundAtItsEntry) {
  struct Case {
    const char* what;
    void (*damage)(ReleaseBlock&);
    TableFault fault;
    // The number of the entry at fault, counted from 1; 0 when the fault belongs to the table as a
    // whole, as with a bad count.
    int32_t entry;
  };
  const Case cases[] = {
      {"a count above the stub's capacity",
       [](ReleaseBlock& b) { b.entryCount = kTableCapacity + 1; }, TableFault::kEntryCount, 0},
      {"the largest count", [](ReleaseBlock& b) { b.entryCount = 0x7FFFFFFF; },
       TableFault::kEntryCount, 0},
      {"a negative count", [](ReleaseBlock& b) { b.entryCount = -1; }, TableFault::kEntryCount, 0},
      {"a kind of 2", [](ReleaseBlock& b) { b.table[1].kind = 2; }, TableFault::kKind, 2},
      {"a name leaving the destination", [](ReleaseBlock& b) { Rename(b, 1, "..\\X"); },
       TableFault::kName, 1},
      {"a directory named ..", [](ReleaseBlock& b) { Rename(b, 2, ".."); }, TableFault::kName, 2},
      {"a file named as the scratch package", [](ReleaseBlock& b) { Rename(b, 1, "TEMPINST.TRV"); },
       TableFault::kScratchName, 1},
      {"a file named as the decoder's scratch file",
       [](ReleaseBlock& b) { Rename(b, 4, "TEMPUNP.TMP"); }, TableFault::kScratchName, 4},
      {"a negative size, the total kept",
       [](ReleaseBlock& b) {
         // The sum is still -2 + 0 + 20 + 0 = 18, so comparing the total with the package length
         // would not find this.
         b.table[0].size = -2;
         b.table[2].size = 20;
         b.table[2].packageOffset = -2;
       },
       TableFault::kNegativeSize, 1},
      {"sizes shifted, the total kept",
       [](ReleaseBlock& b) {
         // 4 + 14 is still 18, but SUB keeps offset 10 where the sizes before it now add up to 4.
         // The fault therefore shows at entry 2, not at the entry whose size changed.
         b.table[0].size = 4;
         b.table[2].size = 14;
       },
       TableFault::kPackageOffset, 2},
      {"sizes and offsets shifted, a word-encoded size made odd",
       [](ReleaseBlock& b) {
         // Everything else is kept consistent, 11 + 7 = 18 with each offset moved to match, so the
         // odd size of DATA.BI_ is the one fault left. README.TXT has an odd size too and passes,
         // since it is not word-encoded.
         b.table[0].size = 11;
         b.table[1].packageOffset = 11;
         b.table[2].packageOffset = 11;
         b.table[2].size = 7;
         b.table[3].packageOffset = 18;
       },
       TableFault::kOddWordSize, 3},
      {"a directory with a size", [](ReleaseBlock& b) { b.table[1].size = 1; },
       TableFault::kDirectorySize, 2},
      {"a size passing 2 GB",
       [](ReleaseBlock& b) {
         // 10 + 0x7FFFFFF4 = 0x7FFFFFFE still fits in 31 bits, and the offset of entry 4 agrees
         // with it. Its two bytes bring the sum to 0x80000000, one past the largest int32_t, so
         // entry 4 is blamed and not the huge one before it.
         b.table[2].size = 0x7FFFFFF4;
         b.table[3].packageOffset = 0x7FFFFFFE;
         b.table[3].size = 2;
       },
       TableFault::kPackageTooLarge, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh block for each case, since the damages would otherwise add up and an earlier one
    // would be reported.
    block_ = MakeTestRelease(100, Table());
    c.damage(block_);
    TableCheck check = Check();
    EXPECT_EQ(check.fault, c.fault);
    EXPECT_EQ(check.entry, c.entry);
  }
}

TEST_F(ReleaseTableCheckTest, ThePackageMustHoldExactlyWhatTheTableSays) {
  // A package too long is refused just as one too short. No single row is to blame, so the entry
  // is 0.
  EXPECT_EQ(Check(kPackageBytes - 1).fault, TableFault::kPackageLength);
  EXPECT_EQ(Check(kPackageBytes + 1).fault, TableFault::kPackageLength);
  EXPECT_EQ(Check(kPackageBytes + 1).entry, 0);
}

// The capacity is the caller's (the stub passes its own), never a field of the block.
TEST_F(ReleaseTableCheckTest, TheCountIsMeasuredAgainstTheCapacityGiven) {
  // The four entries pass although the block's own field says 1, and fail below against a given
  // capacity of 3.
  block_.tableCapacity = 1;
  EXPECT_EQ(Check().fault, TableFault::kNone);
  EXPECT_EQ(CheckReleaseTable(block_.table, block_.entryCount, 3, kPackageBytes).fault,
            TableFault::kEntryCount);
}

// A package with a stream: the stored entries first, their offsets summed among themselves,
// then the stream, whose entries' offsets are summed in what it decodes to.
class StreamTableCheckTest : public ::testing::Test {
 protected:
  StreamTableCheckTest() { Reset(); }
  // Rebuilds both the block and the shape, so the loop over damages can start each case from a
  // sound package.
  void Reset() {
    block_ = MakeTestRelease(100, {{"README.TXT", 10},
                                   {"SUB", 0, kDirectoryEntry},
                                   {"DATA.BI_", 8},
                                   {"EMPTY", 0},
                                   {"LAST.TXT", 6}});
    // README.TXT and LAST.TXT in the stream (offsets 0 and 10), SUB, DATA.BI_ and EMPTY
    // stored (offsets 0, 0 and 8).
    block_.table[0].storage = kStreamEntry;
    block_.table[4].storage = kStreamEntry;
    // An offset counts only the entries of its own part: DATA.BI_ starts the stored bytes at 0
    // although README.TXT comes before it in the table.
    block_.table[1].packageOffset = 0;
    block_.table[2].packageOffset = 0;
    block_.table[3].packageOffset = 8;
    block_.table[4].packageOffset = 10;
    // The stream takes 5 bytes in the package and decodes to 16, the 10 of README.TXT plus the 6
    // of LAST.TXT.
    shape_ = {kLzmaPackage, 5, 16};
  }
  // The package holds the 8 stored bytes of DATA.BI_ and the 5 packed bytes of the stream; the
  // decoded 16 do not count here.
  TableCheck Check(int32_t packageBytes = 8 + 5) const {
    return CheckReleaseTable(block_.table, block_.entryCount, kTableCapacity, packageBytes, shape_);
  }

  ReleaseBlock block_;
  PackageShape shape_;
};

TEST_F(StreamTableCheckTest, EachPartIsMeasuredOnItsOwn) {
  EXPECT_EQ(Check().fault, TableFault::kNone);
  EXPECT_EQ(Check(12).fault, TableFault::kPackageLength);
  // On a wrong length bytesBefore reports what the table calls for, 8 + 5 = 13, not the 12 that
  // were given.
  EXPECT_EQ(Check(12).bytesBefore, 13);
  EXPECT_EQ(Check(14).fault, TableFault::kPackageLength);
  // The same table read as stored is refused: its entries claim a stream.
  EXPECT_EQ(CheckReleaseTable(block_.table, block_.entryCount, kTableCapacity, 13).fault,
            TableFault::kStorage);
}

TEST_F(StreamTableCheckTest, EachDamageIsFoundAtItsEntry) {
  struct Case {
    const char* what;
    void (*damage)(ReleaseBlock&, PackageShape&);
    TableFault fault;
    int32_t entry;
  };
  // Two cases give an entry the offset of the wrong sum: LAST.TXT gets the stored sum 8 instead of
  // the stream's 10, and EMPTY gets 10 + 8 = 18 instead of 8. In the last case the stored sizes
  // alone stay below the limit; adding the 5 packed bytes makes 0x80000000, so the stream's packed
  // length counts towards it.
  const Case cases[] = {
      {"a form of 2", [](ReleaseBlock&, PackageShape& s) { s.form = 2; }, TableFault::kPackageForm,
       0},
      {"a stream of no bytes", [](ReleaseBlock&, PackageShape& s) { s.packedBytes = 0; },
       TableFault::kPackageForm, 0},
      {"a negative stream", [](ReleaseBlock&, PackageShape& s) { s.packedBytes = -5; },
       TableFault::kPackageForm, 0},
      {"a stream decoding to less than nothing",
       [](ReleaseBlock&, PackageShape& s) { s.streamBytes = -1; }, TableFault::kPackageForm, 0},
      {"a stored form with a stream's length",
       [](ReleaseBlock& b, PackageShape& s) {
         // The entries are made stored as well, so that none of them contradicts the form. What
         // remains wrong is the shape, which still gives the stream's lengths.
         s.form = kStoredPackage;
         b.table[0].storage = b.table[4].storage = kStoredEntry;
       },
       TableFault::kPackageForm, 0},
      {"a storage of 3", [](ReleaseBlock& b, PackageShape&) { b.table[2].storage = 3; },
       TableFault::kStorage, 3},
      {"a filtered directory",
       [](ReleaseBlock& b, PackageShape&) { b.table[1].storage = kFilteredStreamEntry; },
       TableFault::kStorage, 2},
      {"a directory in the stream",
       [](ReleaseBlock& b, PackageShape&) { b.table[1].storage = kStreamEntry; },
       TableFault::kStorage, 2},
      {"a stream entry's offset counted among the stored",
       [](ReleaseBlock& b, PackageShape&) { b.table[4].packageOffset = 8; },
       TableFault::kPackageOffset, 5},
      {"a stored entry's offset counted across the stream",
       [](ReleaseBlock& b, PackageShape&) { b.table[3].packageOffset = 18; },
       TableFault::kPackageOffset, 4},
      {"the stream decoding to more than its entries",
       [](ReleaseBlock&, PackageShape& s) { s.streamBytes = 17; }, TableFault::kStreamLength, 0},
      {"the stream decoding to less than its entries",
       [](ReleaseBlock&, PackageShape& s) { s.streamBytes = 15; }, TableFault::kStreamLength, 0},
      {"a stream entry passing 2 GB",
       [](ReleaseBlock& b, PackageShape& s) {
         // 10 + 0x7FFFFFF6 = 0x80000000, one past the limit. The stream length of 0 is wrong as
         // well, but the entry must be reported first, because the sizes are summed before the
         // total is compared.
         b.table[4].size = 0x7FFFFFF6;
         s.streamBytes = 0;
       },
       TableFault::kPackageTooLarge, 5},
      {"a stored entry passing 2 GB beside the stream",
       [](ReleaseBlock& b, PackageShape&) { b.table[3].size = 0x7FFFFFFF - 5 - 8 + 1; },
       TableFault::kPackageTooLarge, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    c.damage(block_, shape_);
    TableCheck check = Check();
    EXPECT_EQ(check.fault, c.fault);
    EXPECT_EQ(check.entry, c.entry);
  }
}

}  // namespace
