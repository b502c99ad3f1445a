// The handle calls of INT 21h (3Ch, 3Dh, 3Eh, 3Fh, 40h, 42h, 4400h) beneath the shared file
// services. A read or write larger than one call can take is split; DOS moves at most 64 KB
// less one byte per call, and copies between files only through memory.
#include "platform/msdos/dos_call.h"
#include "platform/files.h"
#include "platform/files/backend.h"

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

enum class SeekFrom : uint8_t { kStart = 0, kCurrent = 1, kEnd = 2 };

// Function 42h: the new position, or -1 after IoFailed.
int32_t Seek(int32_t handle, SeekFrom from, int32_t offset, CallSite at) {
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

// A name that a loaded driver took (EMMXXXX0, CONFIG$, a CD-ROM's) opens that driver, in
// any directory and with any extension; the handle is a file's or it is given back unused
// and the open is refused as access denied, before a byte is read or written.
int32_t FileHandleOnly(int32_t handle, CallSite at) {
  if (handle < 0) return handle;
  constexpr uint16_t kCharacterDevice = 0x0080;  // in DX of IOCTL "get device information"
  Registers r{};
  r.ax = 0x4400;
  r.bx = static_cast<uint16_t>(handle);
  if (DosCallSucceeded(r) && (r.dx & kCharacterDevice) == 0) return handle;
  r.ax = 0x3E00;  // closed unused, failure ignored; BX still holds the handle
  DosCallSucceeded(r);
  IoFailed(kAccessDenied, at);
  return -1;
}

}  // namespace

int32_t OpenHandle(TextView name, CallSite at) {
  return FileHandleOnly(NameCallChecked(0x3D00, name, kMaxFileNameLength, at), at);
}

int32_t CreateHandle(TextView name, CallSite at) {
  return FileHandleOnly(NameCallChecked(0x3C00, name, kMaxFileNameLength, at), at);
}

int32_t ReadHandle(int32_t handle, void* buffer, uint32_t count, CallSite at) {
  return Transfer(0x3F, handle, static_cast<uint8_t*>(buffer), count, at);
}

bool WriteHandle(int32_t handle, const void* buffer, uint32_t count, CallSite at) {
  int32_t n = Transfer(0x40, handle, static_cast<uint8_t*>(const_cast<void*>(buffer)), count, at);
  if (n < 0) return false;
  if (static_cast<uint32_t>(n) == count) return true;
  IoFailed(kShortWrite, at);
  return false;
}

// DOS has no copy between handles: a read and a write per scratch-full.
int32_t CopyHandleBytes(int32_t from, int32_t to, uint32_t count, uint8_t* scratch,
                        uint16_t scratchSize, CallSite at) {
  uint32_t done = 0;
  while (done < count) {
    uint32_t piece = count - done < scratchSize ? count - done : scratchSize;
    int32_t got = ReadHandle(from, scratch, piece, at);
    if (got < 0 || !WriteHandle(to, scratch, static_cast<uint32_t>(got), at)) return -1;
    done += static_cast<uint32_t>(got);
    if (static_cast<uint32_t>(got) < piece) break;
  }
  return static_cast<int32_t>(done);
}

bool SeekHandle(int32_t handle, int32_t position, CallSite at) {
  return Seek(handle, SeekFrom::kStart, position, at) >= 0;
}

// DOS tells the size only as the position at the end, so the position is found first and
// put back after.
int32_t HandleSize(int32_t handle, int32_t& position, CallSite at) {
  position = Seek(handle, SeekFrom::kCurrent, 0, at);
  if (position < 0) return -1;
  int32_t size = Seek(handle, SeekFrom::kEnd, 0, at);
  if (size < 0 || Seek(handle, SeekFrom::kStart, position, at) < 0) return -1;
  return size;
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
