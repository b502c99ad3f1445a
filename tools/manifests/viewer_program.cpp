// The viewer's name and first bytes against what the target's program start accepts: the
// DOS platform's own name rule, and on the host the creation mode and the kernel's formats.
#include "tools/manifests/viewer_program.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "platform/charset/host_text.h"
#include "platform/posix/creation_mode.h"
#include "platform/process.h"
#include "tools/common/input_file.h"

namespace {

// Decides whether a viewer could be started once installed, and words each refusal so that it
// begins with the viewer's name. CheckViewerFile opens the source, reads up to four leading bytes
// and hands them on with the file's size; CheckViewerProgram judges by these and the name. DOS and
// host stubs take separate paths, and the first rule broken is the one reported.
constexpr char kHostRule[] =
    "a host installer's viewer must be a program of this machine: an ELF executable, or a "
    "script starting with #!";

bool Starts(std::span<const uint8_t> bytes, std::string_view with) {
  return bytes.size() >= with.size() && std::equal(with.begin(), with.end(), bytes.begin());
}

}  // namespace

Status CheckViewerProgram(StubKind kind, const std::string& name, uint64_t size,
                          std::span<const uint8_t> first) {
  if (size == 0) return Fail(name + " is an empty file, no program");
  const bool mz = Starts(first, "MZ") || Starts(first, "ZM");
  if (kind == StubKind::kDos) {
    if (!IsDosProgramName(TextOf(name)))
      return Fail(name +
                  " cannot be started by a DOS installer: it starts only .EXE and .COM "
                  "programs (a .BAT file needs the command interpreter, which it does not run)");
    // A .COM file has no required signature, so only the other accepted names must show MZ. The
    // length test keeps size() - 4 from wrapping round.
    const bool com = name.size() >= 4 && name.compare(name.size() - 4, 4, ".COM") == 0;
    if (!com && !mz) return Fail(name + " is no DOS program: an .EXE file starts with \"MZ\"");
    return Ok();
  }
  if (mz) return Fail(name + " is an MS-DOS program; " + kHostRule);
  // The literal is split because E is a hex digit and would be read as part of the \x7F escape.
  if (!Starts(first,
              "\x7F"
              "ELF") &&
      !Starts(first, "#!"))
    return Fail(name + " is no program of this machine; " + kHostRule);
  if ((CreationMode(name) & 0100) == 0)
    return Fail(name +
                " would be installed without the permission to run: the host installer makes "
                "only .EXE, .COM and .BAT files executable");
  return Ok();
}

Status CheckViewerFile(StubKind kind, const std::string& name,
                       const std::filesystem::path& source) {
  std::array<uint8_t, 4> first{};
  auto file = OpenInputFile(source.string(), InputRules().Accepting(EmptyFile::kAccepted));
  if (!file.ok()) return Fail(name + ": " + file.error());
  ssize_t got;
  // A signal can interrupt the read before any byte arrives, hence the retry. A file shorter than
  // four bytes gives a smaller got, and only that many bytes are passed on.
  do got = ::pread(file.value().Descriptor(), first.data(), first.size(), 0);
  while (got < 0 && errno == EINTR);
  if (got < 0) return Fail(name + ": cannot read " + source.string() + ": " + std::strerror(errno));
  return CheckViewerProgram(kind, name, file.value().Size(),
                            std::span<const uint8_t>(first.data(), static_cast<size_t>(got)));
}
