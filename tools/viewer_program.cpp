// The viewer's name and first bytes against what the target's program start accepts: the
// DOS platform's own name rule, and on the host the creation mode and the kernel's formats.
#include "tools/viewer_program.h"

#include <array>
#include <fstream>

#include "platform/charset/host_text.h"
#include "platform/posix/creation_mode.h"
#include "platform/process.h"

namespace {

constexpr char kHostRule[] =
    "a host installer's viewer must be a program of this machine: an ELF executable, or a "
    "script starting with #!";

// Bytes that cannot be read stay zero, so a missing or short file matches none of the signatures
// tested below.
std::array<uint8_t, 4> FirstBytes(const std::filesystem::path& file) {
  std::array<uint8_t, 4> bytes{};
  std::ifstream in(file, std::ios::binary);
  in.read(reinterpret_cast<char*>(bytes.data()), bytes.size());
  return bytes;
}

// Both byte orders of the signature count; the size test comes first so that a shorter span is
// never indexed.
bool IsMz(std::span<const uint8_t> b) {
  return b.size() >= 2 && ((b[0] == 'M' && b[1] == 'Z') || (b[0] == 'Z' && b[1] == 'M'));
}

}  // namespace

// Whatever lacks the signature counts as a host stub, even a span of fewer than two bytes.
Target TargetOfStub(std::span<const uint8_t> firstBytes) {
  return IsMz(firstBytes) ? Target::kDos : Target::kHost;
}

Target TargetOfStubFile(const std::filesystem::path& stub) {
  return TargetOfStub(FirstBytes(stub));
}

Status CheckViewerProgram(Target target, const std::string& name,
                          const std::filesystem::path& source) {
  const std::array<uint8_t, 4> b = FirstBytes(source);
  std::error_code error;
  // On failure file_size returns the largest value, not 0, so an unreadable source is not reported
  // as empty.
  if (std::filesystem::file_size(source, error) == 0 && !error)
    return Fail(name + " is an empty file, no program");
  // Without the length test, size() - 4 would wrap for a name like "A.C" and compare would throw.
  const bool isCom = name.size() >= 4 && name.compare(name.size() - 4, 4, ".COM") == 0;
  if (target == Target::kDos) {
    if (!IsDosProgramName(TextOf(name)))
      return Fail(name +
                  " cannot be started by a DOS installer: it starts only .EXE and .COM "
                  "programs (a .BAT file needs the command interpreter, which it does not run)");
    // A .COM file is a bare memory image without a header, so only its name can identify it.
    if (!isCom && !IsMz(b))
      return Fail(name + " is no DOS program: an .EXE file starts with \"MZ\"");
    return Ok();
  }
  // Tested ahead of the general refusal below, which would also catch it but with a vaguer
  // message.
  if (IsMz(b)) return Fail(name + " is an MS-DOS program; " + kHostRule);
  const bool elf = b[0] == 0x7F && b[1] == 'E' && b[2] == 'L' && b[3] == 'F';
  const bool script = b[0] == '#' && b[1] == '!';
  if (!elf && !script) return Fail(name + " is no program of this machine; " + kHostRule);
  // 0100 is the owner's execute bit. The mode follows from the installed name, not from the
  // permissions of source.
  if ((CreationMode(name) & 0100) == 0)
    return Fail(name +
                " would be installed without the permission to run: the host "
                "installer makes only .EXE, .COM and .BAT files executable");
  return Ok();
}
