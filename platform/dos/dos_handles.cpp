// The handle calls of INT 21h (3Ch, 3Dh, 3Eh, 3Fh, 40h, 42h). A read or write larger than
// one call can take is split; DOS moves at most 64 KB less one byte per call.
#include "platform/dos/dos_handles.h"

#include "platform/dos/dos_call.h"
#include "platform/files.h"

namespace {

constexpr uint32_t kLargestTransfer = 0xFE00;

// One read (3Fh) or write (40h) of up to kLargestTransfer bytes: the bytes moved or -1.
int32_t Transfer(uint8_t function, int32_t handle, uint8_t* buffer, uint32_t count, CallSite at) {
  uint32_t done = 0;
  while (done < count) {
    uint32_t piece = count - done < kLargestTransfer ? count - done : kLargestTransfer;
    Registers r{};
    r.ax = Word(function, 0);
    r.bx = static_cast<uint16_t>(handle);
    r.cx = static_cast<uint16_t>(piece);
    r.dx = Near(buffer + done);
    if (!DosCallSucceeded(r)) {
      IoFailed(r.ax, at);
      return -1;
    }
    done += r.ax;
    if (r.ax < piece) break;  // end of file, or a full disk
  }
  return static_cast<int32_t>(done);
}

}  // namespace

int32_t OpenHandle(TextView name, CallSite at) {
  return NameCallChecked(0x3D00, name, kMaxFileNameLength, at);
}

int32_t CreateHandle(TextView name, CallSite at) {
  return NameCallChecked(0x3C00, name, kMaxFileNameLength, at);
}

int32_t ReadHandle(int32_t handle, void* buffer, uint32_t count, CallSite at) {
  return Transfer(0x3F, handle, static_cast<uint8_t*>(buffer), count, at);
}

int32_t WriteHandle(int32_t handle, const void* buffer, uint32_t count, CallSite at) {
  return Transfer(0x40, handle, static_cast<uint8_t*>(const_cast<void*>(buffer)), count, at);
}

int32_t SeekHandle(int32_t handle, SeekFrom from, int32_t offset, CallSite at) {
  Registers r{};
  r.ax = Word(0x42, static_cast<uint8_t>(from));
  r.bx = static_cast<uint16_t>(handle);
  r.cx = static_cast<uint16_t>(static_cast<uint32_t>(offset) >> 16);
  r.dx = static_cast<uint16_t>(offset);
  if (!DosCallSucceeded(r)) {
    IoFailed(r.ax, at);
    return -1;
  }
  return static_cast<int32_t>(static_cast<uint32_t>(r.dx) << 16 | r.ax);
}

bool CloseHandle(int32_t handle, CallSite at) {
  Registers r{};
  r.ax = 0x3E00;
  r.bx = static_cast<uint16_t>(handle);
  if (!DosCallSucceeded(r)) {
    IoFailed(r.ax, at);
    return false;
  }
  return true;
}

void ReleaseHandle(int32_t handle) {
  Registers r{};
  r.ax = 0x3E00;
  r.bx = static_cast<uint16_t>(handle);
  DosCallSucceeded(r);
}
