// The scratch files to erase when a run fails, kept as full DOS paths taken when they are
// claimed, since the current directory may have moved by the time the run fails.
#include "platform/directories.h"
#include "platform/msdos/dos_call.h"
#include "platform/files.h"
#include "platform/files/backend.h"
#include "platform/text.h"

namespace {

constexpr uint8_t kSlots = 2;
Text paths[kSlots];
bool claimed[kSlots];

// The handles DOS gives a program beyond the five standard ones.
constexpr uint16_t kFirstFileHandle = 5;
constexpr uint16_t kHandleTableSize = 20;

}  // namespace

void ClaimScratchFile(TextView name) {
  const Text path = ExpandPath(name);
  for (uint8_t i = 0; i < kSlots; ++i)
    if (claimed[i] && Equal(paths[i], path)) return;
  for (uint8_t i = 0; i < kSlots; ++i) {
    if (claimed[i]) continue;
    paths[i] = path;
    claimed[i] = true;
    return;
  }
}

void ReleaseScratchFile(TextView name) {
  const Text path = ExpandPath(name);
  for (uint8_t i = 0; i < kSlots; ++i)
    if (claimed[i] && Equal(paths[i], path)) claimed[i] = false;
}

void EraseScratchFiles() {
  bool any = false;
  for (uint8_t i = 0; i < kSlots; ++i) any = any || claimed[i];
  if (!any) return;
  // DOS must not erase a file that is still open: closing it later would write its
  // directory entry back over the erased one. The program is ending, so every file goes.
  for (uint16_t handle = kFirstFileHandle; handle < kHandleTableSize; ++handle) {
    Registers r{};
    r.ax = 0x3E00;
    r.bx = handle;
    DosCallSucceeded(r);  // a handle not open is no error here
  }
  for (uint8_t i = 0; i < kSlots; ++i) {
    if (!claimed[i]) continue;
    claimed[i] = false;
    Registers r{};
    NameCall(0x4100, 0, paths[i], kMaxDirectoryNameLength, r);
  }
}
