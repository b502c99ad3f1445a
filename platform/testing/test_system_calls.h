// The test backend's system calls beneath the DOS services: they fail on request, where a
// real file system cannot show a fault (an I/O error, for instance), and tell the writes that
// reached a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class HostCall : uint8_t { kOpen, kRead, kWrite, kClose, kMakeDirectory, kCount };

// The next `times` calls of that kind fail with `error` in errno (a close still releases
// its handle). A copy between files reads and writes, so a fault set for reads or writes
// fires there too.
void InjectHostFault(HostCall call, int error, uint32_t times = 1);
void ClearHostFaults();

// From now on, the size of every write that reaches this existing host file, by whatever
// name or handle (the file, not the name, is followed); an empty path stops. Each call
// starts a new record.
void TestRecordWritesTo(const std::string& hostPath);
std::vector<size_t> TestRecordedWrites();
