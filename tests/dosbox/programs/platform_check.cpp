// CHECK: the DOS platform layer against the behaviour the host backends have, run on DOS
// itself. Each check writes "ok NAME" or "FAIL NAME: got ..., want ..." to CHECKS.TXT; the
// run ends with a checked open of a missing file, so its report and exit code 2 follow.
// "CHECK BREAK" instead enters SUB, notes a Ctrl-Break and ends at the next console write.
#include "platform/console.h"
#include "platform/directories.h"
#include "platform/files.h"
#include "platform/msdos/dos_program.h"
#include "platform/msdos/far_memory.h"
#include "platform/msdos/interrupts.h"
#include "platform/msdos/text_memory.h"
#include "platform/process.h"
#include "platform/vga_ports.h"
#include "tests/dosbox/programs/check_lines.h"

namespace {

// Shared by the reporting helpers below, so main opens it before the first check and closes it
// before either way the program ends.
ByteStream checks;

void Put(TextView text) {
  PutText(checks, text);
}

void EndLine() {
  WriteByte(checks, 13);
  WriteByte(checks, 10);
}

// Booleans and characters arrive here as numbers, so a failed true/false check reads "got 0, want
// 1".
void Number(const char* name, int32_t got, int32_t want) {
  Put(Lit(got == want ? "ok " : "FAIL "));
  Put(Lit(name));
  if (got != want) {
    Put(Lit(": got "));
    PutSigned(checks, got);
    Put(Lit(", want "));
    PutSigned(checks, want);
  }
  EndLine();
}

void Same(const char* name, TextView got, const char* want) {
  bool same = Equal(got, Lit(want));
  Put(Lit(same ? "ok " : "FAIL "));
  Put(Lit(name));
  if (!same) {
    Put(Lit(": got \""));
    Put(got);
    Put(Lit("\", want \""));
    Put(Lit(want));
    Put(Lit("\""));
  }
  EndLine();
}

// Find-first of a name that is not there: MS-DOS says 2, other DOSes 18 (no more files).
void Missing(const char* name, uint16_t code) {
  // Folds 2 and 18 into 2 so that either passes. Another code goes through unchanged: 0, the name
  // still found, is reported as "got 0, want 2".
  Number(name, code == 2 || code == 18 ? 2 : code, 2);
}

// The code an operation leaves with checking off.
template <typename Operation>
uint16_t Unchecked(Operation operation) {
  // With checking on, a failure would end the program. The code is taken after checking is back
  // on, so switching it must leave a pending code alone.
  SetIoChecking(false);
  operation();
  SetIoChecking(true);
  return TakeIoError();
}

// Records of one byte make count a number of bytes.
void WriteFile(const char* name, const char* bytes, uint16_t count) {
  RecordFile f;
  CreateRecordFile(f, Lit(name), 1);
  WriteRecords(f, bytes, count);
  CloseRecordFile(f);
}

void CheckRecordFiles() {
  WriteFile("FIVE.BIN", "ABCDE", 5);
  // Static keeps 4 KB off the stack. The counted read below asks for 2048 records of 2 bytes,
  // exactly this size.
  static uint8_t buffer[4096];
  RecordFile f;
  OpenRecordFile(f, Lit("FIVE.BIN"), 2);
  Number("five bytes are two records of 2", RecordCount(f), 2);
  Number("counted read of 2048 records returns 2", ReadRecordsCounted(f, buffer, 2048), 2);
  Number("then at end", AtEnd(f), true);
  // The fifth byte makes no whole record, so the read counts 2, yet it must still be stored after
  // the four counted bytes.
  Number("the partial record landed", buffer[4], 'E');
  CloseRecordFile(f);

  OpenRecordFile(f, Lit("FIVE.BIN"), 1);
  SeekRecord(f, 1);
  ReadRecords(f, buffer, 1);
  Number("seek to record 1 reads B", buffer[0], 'B');
  Number("record count of 1-byte records", RecordCount(f), 5);
  // Record 1 was read before the count, so the next byte is C only if counting puts the file
  // position back.
  ReadRecords(f, buffer, 1);
  Number("record count keeps the position", buffer[0], 'C');
  Number("not at end before the last byte", AtEnd(f), false);
  // Only D and E are left, so ten records cannot be read in full.
  Number("a short read is 100", Unchecked([&] { ReadRecords(f, buffer, 10); }), 100);
  CloseRecordFile(f);
  Number("a closed file is 103", Unchecked([&] { RecordCount(f); }), 103);
}

void CheckByteStreams() {
  ByteStream s;
  CreateByteStream(s, Lit("BYTES.BIN"));
  // The cast wraps at 256: the file holds every byte value once, then 0 to 43 again. It is also
  // longer than 255, so a one-byte count would show.
  for (unsigned i = 0; i < 300; ++i) WriteByte(s, static_cast<uint8_t>(i));
  CloseByteStream(s);
  RecordFile f;
  OpenRecordFile(f, Lit("BYTES.BIN"), 1);
  Number("a stream writes every byte", RecordCount(f), 300);
  CloseRecordFile(f);

  OpenByteStream(s, Lit("BYTES.BIN"));
  unsigned wrong = 0;
  for (unsigned i = 0; i < 300; ++i)
    if (ReadByte(s) != static_cast<uint8_t>(i)) ++wrong;
  Number("a stream reads 13, 10 and 26 as data", static_cast<int32_t>(wrong), 0);
  // Checking is on here, so reading past the end must give 26 without raising an error.
  Number("past the end reads 26", ReadByte(s), 26);
  Number("and again 26", ReadByte(s), 26);
  Number("a reading stream cannot write: 105", Unchecked([&] { WriteByte(s, 1); }), 105);
  CloseByteStream(s);
  Number("a closed stream is 103", Unchecked([&] { ReadByte(s); }), 103);
}

// Needs FIVE.BIN and BYTES.BIN from the two checks before it. BYTES.BIN must survive the refused
// rename, because CheckProcesses counts its bytes later.
void CheckNames() {
  ChangeFileName(Lit("FIVE.BIN"), Lit("SIX.BIN"));
  Number("renamed file found", FindEntry(Lit("SIX.BIN")), 0);
  Missing("old name gone", FindEntry(Lit("FIVE.BIN")));
  Number("rename onto an existing name is 5",
         Unchecked([] { ChangeFileName(Lit("SIX.BIN"), Lit("BYTES.BIN")); }), 5);
  EraseFile(Lit("SIX.BIN"));
  Missing("erased file gone", FindEntry(Lit("SIX.BIN")));
  Number("erasing a missing file is 2", Unchecked([] { EraseFile(Lit("SIX.BIN")); }), 2);
  Number("opening a missing file is 2", Unchecked([] {
           RecordFile f;
           OpenRecordFile(f, Lit("NONE.BIN"), 1);
         }),
         2);
  Number("a missing directory is 3", Unchecked([] {
           RecordFile f;
           OpenRecordFile(f, Lit("NODIR\\NONE.BIN"), 1);
         }),
         3);
}

// A loaded driver's name (EMMXXXX0, DOSBox's EMS driver) opens the driver in any directory
// and with any extension: refused as access denied, for reading and writing, and the handle
// given back, or twenty refusals would run out of handles (4).
void CheckDriverNames() {
  RecordFile f;
  uint16_t code = 0;
  // Only the last code is kept, which is enough: handles lost in earlier rounds would turn it into
  // 4.
  for (int i = 0; i < 20; ++i) code = Unchecked([&] { CreateRecordFile(f, Lit("EMMXXXX0"), 1); });
  Number("creating a driver's name is 5, twenty times", code, 5);
  // SUB exists by now, made by CheckDirectories, so a missing path (3) cannot be the reason for
  // the refusal.
  Number("opening one with an extension is 5",
         Unchecked([&] { OpenRecordFile(f, Lit("SUB\\EMMXXXX0.BIN"), 1); }), 5);
  ByteStream s;
  Number("a stream on one is 5", Unchecked([&] { CreateByteStream(s, Lit("C:\\EMMXXXX0")); }), 5);
  Number("and stays closed", s.mode == StreamMode::kClosed, true);
}

// The order matters: each path expectation depends on the directory changes before it. SUB stays
// on the disk for CheckDriverNames and for the BREAK run.
void CheckDirectories() {
  MakeDirectory(Lit("SUB"));
  Number("making an existing directory is 5", Unchecked([] { MakeDirectory(Lit("SUB")); }), 5);
  Number("a missing parent is 3", Unchecked([] { MakeDirectory(Lit("NO\\SUB")); }), 3);
  Number("find a directory", FindEntry(Lit("SUB")), 0);
  Number("find in a missing directory: 3", FindEntry(Lit("NO\\X")), 3);
  Number("a pattern that finds nothing: 18", FindEntry(Lit("*.QQQ")), 18);
  Number("a pattern that finds a file", FindEntry(Lit("*.BIN")), 0);

  // From here relative paths start at C:\SUB, which is why "games" becomes C:\SUB\GAMES and "..\X"
  // becomes C:\X.
  ChangeDirectory(Lit("SUB"));
  Same("current directory", CurrentDirectory(), "C:\\SUB");
  Same("relative path", ExpandPath(Lit("games")), "C:\\SUB\\GAMES");
  Same("empty path", ExpandPath(Lit("")), "C:\\SUB\\");
  Same("dot components", ExpandPath(Lit("c:\\a\\..\\b\\.")), "C:\\B");
  Same("never above the root", ExpandPath(Lit("C:\\..")), "C:\\");
  Same("a trailing backslash stays", ExpandPath(Lit("C:\\GAMES\\")), "C:\\GAMES\\");
  Same("parent of the current directory", ExpandPath(Lit("..\\X")), "C:\\X");
  Same("a drive alone", ExpandPath(Lit("c:")), "C:\\SUB\\");
  Same("an empty component stays", ExpandPath(Lit("C:\\A\\\\B")), "C:\\A\\\\B");
  // The components are A, an empty one and dot-dot. Dot-dot removes just the empty one, so A
  // remains.
  Same("dot-dot takes an empty component", ExpandPath(Lit("C:\\A\\\\..")), "C:\\A");
  Same("slashes are backslashes", ExpandPath(Lit("c:/x/../y")), "C:\\Y");
  ChangeDirectory(Lit(""));
  Same("empty change does nothing", CurrentDirectory(), "C:\\SUB");
  Number("a missing directory to change to is 3",
         Unchecked([] { ChangeDirectory(Lit("NOWHERE")); }), 3);
  Number("a drive that is not there is 15", Unchecked([] { ChangeDirectory(Lit("Q:")); }), 15);
  Same("the drive stays", CurrentDirectory(), "C:\\SUB");
  ChangeDirectory(Lit("C:\\"));
  Same("back at the root", CurrentDirectory(), "C:\\");
  // The current directory is the root at this point, so a drive followed by a relative name must
  // lead to C:\SUB.
  ChangeDirectory(Lit("c:sub"));
  Same("drive and relative directory", CurrentDirectory(), "C:\\SUB");
  // Returns to the root, where the later checks look for their files by bare name.
  ChangeDirectory(Lit(".."));
}

void CheckProcesses() {
  Same("own path", OwnExecutablePath(), "C:\\CHECK.EXE");
  Number("running a missing program is 2", RunProgram(Lit("C:\\NONE.EXE"), Lit("")), 2);
  Number("running the probe", RunProgram(Lit("C:\\PROBE.EXE"), Lit("")), 0);
  // The probe writes this file into its current directory, so finding it here also shows that the
  // child started in the parent's directory.
  Number("the probe ran", FindEntry(Lit("VIEWED.TXT")), 0);
  RecordFile f;
  OpenRecordFile(f, Lit("BYTES.BIN"), 1);
  Number("files still work after a child ran", RecordCount(f), 300);
  CloseRecordFile(f);
}

// Columns and rows count from 1, with two bytes to a cell: part 0 is the character, part 1 the
// attribute. Column 40 of row 12 starts at (11 * 80 + 39) * 2 = 1838.
uint8_t Cell(uint8_t column, uint8_t row, unsigned part) {
  return TextBuffer()[((row - 1) * 80 + (column - 1)) * 2 + part];
}

// The steps build on each other: each expected cell and cursor position follows from the colours
// and text written before it. Positions are packed as column * 100 + row.
void CheckConsole() {
  ConsoleStart();
  SetForeground(28);
  SetBackground(0);
  PlaceCursor(1, 1);
  WriteText('A');
  // 28 is 16 for blinking plus colour 12. Blinking is bit 7 of the attribute, hence 0x80 + 0x0C.
  Number("blinking light red on black", Cell(1, 1, 1), 0x8C);
  SetForeground(12);
  WriteText('B');
  Number("a colour below 16 clears blink", Cell(2, 1, 1), 0x0C);
  SetBackground(9);
  WriteText('C');
  // 9 loses its high bit and becomes 1, giving 0x10 + 0x0C. Otherwise that bit would land on the
  // blink bit.
  Number("background uses three bits", Cell(3, 1, 1), 0x1C);
  PlaceCursor(0, 5);
  PlaceCursor(81, 5);
  // A, B and C left the cursor at column 4 of row 1, and both placements, one column too far on
  // either side, must be ignored.
  Number("outside the screen the cursor stays", CursorColumn() * 100 + CursorRow(), 401);
  // Five backspaces from column 4: three reach column 1 and the other two must do nothing.
  WriteText(Lit("\x08\x08\x08\x08\x08"));
  Number("backspace stops at column 1", CursorColumn(), 1);
  WriteText(Lit("\xb0\xfe\x09\x07"));
  Number("176 is a glyph", Cell(1, 1, 0), 176);
  Number("254 is a glyph", Cell(2, 1, 0), 254);
  Number("9 is a glyph", Cell(3, 1, 0), 9);
  Number("7 moves nothing", CursorColumn(), 4);

  SetForeground(15);
  SetBackground(1);
  PlaceCursor(79, 25);
  WriteText(Lit("YZ"));
  // Z fills the last cell, so the screen moves up a row and Z is found in row 24. The new row
  // takes white on blue, 0x1F.
  Number("column 80 of row 25 scrolls up", Cell(80, 24, 0), 'Z');
  Number("the new row is blank in the attribute", Cell(1, 25, 1), 0x1F);
  Number("the cursor wraps to the new row", CursorColumn() * 100 + CursorRow(), 125);

  uint8_t* cells = TextBuffer();
  cells[0] = 'Q';
  cells[1] = 0x4E;
  PortIn(kInputStatusPort);
  // Reads the text memory itself rather than the buffer pointer. The character is the low byte and
  // the attribute the high one: 0x4E51.
  Number("a store through TextBuffer reaches the screen", FarWord(kTextSegment, 0),
         Word(0x4E, 'Q'));
  Number("and moves no cursor", CursorColumn() * 100 + CursorRow(), 125);

  ClearScreen();
  Number("clear: a space", Cell(40, 12, 0), ' ');
  Number("clear: in the attribute", Cell(40, 12, 1), 0x1F);
  Number("clear: cursor home", CursorColumn() * 100 + CursorRow(), 101);

  // KEYS put Right and "a" into the buffer before the run.
  Number("a key is ready", KeyReady(), true);
  // An extended key takes two reads, 0 and then its scan code; for Right that is 0x4D, or 77.
  // KeyReady must report the second half as waiting too.
  Number("an extended key reads 0", TakeKey(), 0);
  Number("its scan code is ready", KeyReady(), true);
  Number("then its scan code", TakeKey(), 77);
  Number("then the next key", TakeKey(), 'a');
  Number("nothing is left", KeyReady(), false);

  PortOut(kDacWriteIndexPort, 5);
  PortOut(kDacDataPort, 10);
  PortOut(kDacDataPort, 20);
  PortOut(kDacDataPort, 30);
  PortOut(kDacReadIndexPort, 5);
  // The DAC hands out red, green and blue in turn. Separate initialisers run left to right,
  // whereas three reads inside one sum would have no fixed order.
  uint8_t red = PortIn(kDacDataPort), green = PortIn(kDacDataPort), blue = PortIn(kDacDataPort);
  Number("the DAC reads back what was written", red * 10000 + green * 100 + blue, 102030);
  SetForeground(7);
  SetBackground(0);
  ClearScreen();
}

// A DOS that meets a device error: it raises INT 24h as DOS does (AH: fail allowed, DI: the
// error, here 2 "drive not ready"), keeps the handler's answer, and fails the call with 83.
extern "C" {
// C linkage gives the assembly a plain name to store to, and the attribute keeps the compiler from
// dropping the variable.
__attribute__((used)) uint8_t criticalErrorAnswer;
void DosWithDeviceError();
}
// Entered through INT 21h, so the caller's flags lie above the return address. The far return
// discards them, letting the carry set here reach the caller as the failure sign. INT also
// switched interrupts off, and with the saved flags gone STI has to switch them on again.
asm(".section .text.dos_with_device_error,\"ax\",@progbits\n"
    ".code16\n"
    "DosWithDeviceError:\n"
    "  pushw %di\n"
    "  movw $2, %di\n"
    "  movb $0x08, %ah\n"
    "  int $0x24\n"
    "  movb %al, %cs:criticalErrorAnswer\n"
    "  popw %di\n"
    "  movw $83, %ax\n"
    "  sti\n"
    "  stc\n"
    "  lretw $2\n"
    ".code16gcc\n"
    ".previous\n");

void CheckDeviceErrors() {
  constexpr uint16_t kDosVector = 0x21 * 4;
  uint32_t dos = FarLong(0, kDosVector);
  FarStoreLong(0, kDosVector,
               static_cast<uint32_t>(ProgramSegment()) << 16 |
                   static_cast<uint16_t>(reinterpret_cast<uintptr_t>(&DosWithDeviceError)));
  // While the vector is replaced, every DOS call fails, the writing of results included. So this
  // makes one open, and reporting waits until the real vector is back.
  uint16_t code = Unchecked([] {
    RecordFile f;
    OpenRecordFile(f, Lit("A:\\FILE.BIN"), 1);
  });
  FarStoreLong(0, kDosVector, dos);
  Number("the critical-error handler answers fail", criticalErrorAnswer, 3);
  // The expected 152 stands for the device error passed in DI, not for the 83 that the failed call
  // itself returned.
  Number("drive not ready is 152", code, 152);
}

// The word must be given in capitals, since only the typed text is raised. Leading spaces are
// skipped, and what follows the word is not looked at.
bool CommandLineIs(const char* word) {
  uint8_t length = FarByte(ProgramSegmentPrefix, 0x80);
  uint8_t at = 0;
  while (at < length && FarByte(ProgramSegmentPrefix, 0x81 + at) == ' ') ++at;
  // The length test comes first, so a tail shorter than the word is a mismatch and nothing beyond
  // it is read.
  for (uint8_t i = 0; word[i] != 0; ++i, ++at)
    if (at >= length || UpCase(FarByte(ProgramSegmentPrefix, 0x81 + at)) != word[i]) return false;
  return true;
}

}  // namespace

int main() {
  CreateByteStream(checks, Lit("CHECKS.TXT"));
  if (CommandLineIs("BREAK")) {
    ConsoleStart();
    ChangeDirectory(Lit("SUB"));  // made by the first run; DOS gets C:\ back at the end
    asm volatile("int $0x1B");    // what the BIOS does on Ctrl-Break
    // Comparing equal texts cannot fail: the line in the file shows that the program was still
    // running after the break.
    Same("a break is only noted", Lit("noted"), "noted");
    CloseByteStream(checks);
    WriteText('x');  // acts on the break: exit code 255
    // Reached only if the write did not act on the break; exit code 1 then tells that apart from
    // 255.
    EndProgram(1);
  }
  CheckRecordFiles();
  CheckByteStreams();
  CheckNames();
  CheckDirectories();
  CheckDriverNames();
  CheckProcesses();
  CheckDeviceErrors();
  CheckConsole();
  // Shows that the run got through all its checks; without it, one of them ended the program
  // early.
  Put(Lit("end"));
  EndLine();
  CloseByteStream(checks);
  RecordFile missing;
  // Checking is on, so this open does not come back.
  OpenRecordFile(missing, Lit("MISSING.BIN"), 1);
  return 0;
}
