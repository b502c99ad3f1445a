// Host code beside the stub's logic, written straight to the standard output with the C
// library the host stub links anyway; the release's texts turned from code page 437 into
// UTF-8 glyph by glyph, as mksfx shows them.
#include "stub/host_arguments.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "package/package_check.h"
#include "platform/charset/cp437.h"
#include "platform/io_check.h"
#include "release/release_listing.h"

namespace {

void Put(const char* text) {
  std::fputs(text, stdout);
}

// One code point as UTF-8.
void PutGlyph(char32_t cp) {
  char bytes[5] = {};
  if (cp < 0x80) {
    bytes[0] = static_cast<char>(cp);
  } else if (cp < 0x800) {
    bytes[0] = static_cast<char>(0xC0 | (cp >> 6));
    bytes[1] = static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    bytes[0] = static_cast<char>(0xE0 | (cp >> 12));
    bytes[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    bytes[2] = static_cast<char>(0x80 | (cp & 0x3F));
  }
  Put(bytes);
}

void PutText(TextView cp437) {
  for (uint8_t i = 0; i < cp437.length; ++i) PutGlyph(Cp437Glyph(cp437.chars[i]));
}

void PutLine(const ListingLine& line) {
  PutText(line);
  Put("\n");
}

void PutEntryCount(int32_t count) {
  std::printf("%d %s", static_cast<int>(count), count == 1 ? "entry" : "entries");
}

void PutArguments() {
  Put("Each of these is answered on the standard output, without taking the screen:\n"
      "  --help     this text\n"
      "  --version  the installer's version\n"
      "  --list     the release's values and table, as mksfx list shows them\n"
      "  --check    checks the table and the package, writing nothing: exit code 0, or\n"
      "             the run-time error's (100: the installer is damaged or cut short)\n"
      "Any other argument is ignored, and the installer runs.\n");
}

// A stub with nothing appended has only its built-in table, whose files it does not hold:
// its answers say what --check says, not what that table would install.
void PutNothingAppended(const char* program) {
  Put(program);
  Put(": nothing is appended; it installs nothing.\n");
}

void Help(const char* program, const ReleaseBlock& release) {
  if (OwnPackageLength(release) == 0) {
    PutNothingAppended(program);
    Put("Run, it shows its first line and ends. mksfx build makes an installer of a\n"
        "copy of it, with a release behind.\n\n");
    PutArguments();
    return;
  }
  const FixedText<kReleaserFieldLength> releaser = ReleaserName(release.releaserField);
  Put(program);
  Put(": the installer of ");
  if (releaser.length > 0) {
    PutText(releaser);
    Put("'s release, ");
  } else {
    Put("a release, ");
  }
  PutEntryCount(release.entryCount);
  Put(", dated ");
  PutText(HeldText(release.dateText));
  Put(" ");
  PutText(HeldText(release.timeText));
  Put(".\n");
  Put("Run without one of the arguments below, it takes the terminal over full-screen\n"
      "(80x25 characters): it asks for a destination, unpacks the release there and\n"
      "starts its viewer, ");
  PutText(HeldText(release.viewerName));
  Put(".\n\n");
  PutArguments();
}

void List(const char* program, const ReleaseBlock& release) {
  if (OwnPackageLength(release) == 0) {
    PutNothingAppended(program);
    return;
  }
  ListingLine line;
  Put(program);
  Put("\n");
  ListingValueLine(line, Lit("releaser"), ReleaserName(release.releaserField));
  PutLine(line);
  ListingValueLine(line, Lit("date"), HeldText(release.dateText));
  PutLine(line);
  ListingValueLine(line, Lit("time"), HeldText(release.timeText));
  PutLine(line);
  ListingValueLine(line, Lit("viewer"), HeldText(release.viewerName));
  PutLine(line);
  Put("\n");
  ListingTableHeading(line);
  PutLine(line);
  // A table that claims more rows than it has lists the rows it has; --check refuses it.
  const int32_t rows = release.entryCount < kTableCapacity ? release.entryCount : kTableCapacity;
  for (int32_t i = 1; i <= rows; ++i) {
    ListingEntryLine(line, i, EntryOf(release, i));
    PutLine(line);
  }
}

// Ends the program through the run-time error report when the check fails.
void Check(const char* program, const ReleaseBlock& release) {
  const int32_t length = CheckOwnPackage(release);
  if (length == 0) {
    PutNothingAppended(program);
    return;
  }
  Put(program);
  Put(": the table and the package check out (");
  PutEntryCount(release.entryCount);
  std::printf(", %d bytes, CRC-32 %08X).\n", static_cast<int>(length),
              static_cast<unsigned>(release.packageCrc));
}

}  // namespace

int AnswerHostArguments(int argc, char** argv, const ReleaseBlock& release) {
  if (argc < 2) return -1;
  const char* program = argv[0] != nullptr ? argv[0] : "installer";
  const char* argument = argv[1];
  if (std::strcmp(argument, "--help") == 0)
    Help(program, release);
  else if (std::strcmp(argument, "--version") == 0)
    Put("sfx installer " SFX_VERSION "\n");
  else if (std::strcmp(argument, "--list") == 0)
    List(program, release);
  else if (std::strcmp(argument, "--check") == 0)
    Check(program, release);
  else
    return -1;
  // An answer cut short by a full disk behind a redirection must not pass for a whole one:
  // it ends as a failed write does, with the disk-full code.
  errno = 0;
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    const int error = errno;
    std::fprintf(stderr, "%s: cannot write the standard output%s%s\n", program,
                 error != 0 ? ": " : "", error != 0 ? std::strerror(error) : "");
    return kShortWrite;
  }
  return 0;
}
