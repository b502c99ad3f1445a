// The replaced allocation functions, forwarding to glibc's own (__libc_malloc and friends),
// and the watched library's address ranges found through dl_iterate_phdr.
#include "tests/installer/footprint/heap_counter.h"

#include <link.h>
#include <sys/mman.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <new>

extern "C" {
// glibc offers its allocator under these second names as well, so the replacements below can reach
// it without calling themselves.
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* block);
}

namespace {

constexpr int kMaxRanges = 8;

// Only the first `ranges` entries of begin and end are valid, and each end is exclusive. The
// counters are atomic because parent and child may add to the same page at once.
struct Watch {
  int ranges;
  uintptr_t begin[kMaxRanges];
  uintptr_t end[kMaxRanges];
  std::atomic<uint64_t> fromWatched;
  std::atomic<uint64_t> all;
};

// Mapped, not allocated, and shared, so that a forked child's counts reach the parent.
Watch* TheWatch() {
  // The page is mapped on the first call, by mmap and not malloc, so Note may get here from inside
  // an allocation. Map it before forking, as WatchLibrary does: a page first mapped in a child is
  // invisible to the parent. A failed mapping is not tried again.
  static Watch* watch = [] {
    void* page =
        mmap(nullptr, sizeof(Watch), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    return page == MAP_FAILED ? nullptr : new (page) Watch{};
  }();
  return watch;
}

// Not shared: a process counts only once it has said so.
bool countingHere = false;

void Note(const void* caller) {
  // Tested first, so a process that does not count never touches the page. A fork copies the
  // flag's present value into the child.
  if (!countingHere) return;
  Watch* watch = TheWatch();
  if (watch == nullptr) return;
  watch->all.fetch_add(1, std::memory_order_relaxed);
  const uintptr_t at = reinterpret_cast<uintptr_t>(caller);
  for (int i = 0; i < watch->ranges; ++i) {
    // For a range from 0x1000 to 0x3000, a return address of 0x1000 counts and 0x3000 does not.
    // Leaving at the first hit counts a call once even if ranges overlap.
    if (at >= watch->begin[i] && at < watch->end[i]) {
      watch->fromWatched.fetch_add(1, std::memory_order_relaxed);
      return;
    }
  }
}

struct Search {
  const char* suffix;
  Watch* watch;
  bool found;
};

// Called by dl_iterate_phdr for each loaded object: 0 asks for the next one, 1 ends the walk, so
// the first matching path wins. The length test must come before the subtraction, or a short name
// would be read from before its start.
int NoteLibrary(dl_phdr_info* info, size_t, void* data) {
  auto* search = static_cast<Search*>(data);
  const size_t nameLength = std::strlen(info->dlpi_name);
  const size_t suffixLength = std::strlen(search->suffix);
  if (nameLength < suffixLength ||
      std::strcmp(info->dlpi_name + nameLength - suffixLength, search->suffix) != 0)
    return 0;
  Watch* watch = search->watch;
  watch->ranges = 0;
  for (int i = 0; i < info->dlpi_phnum && watch->ranges < kMaxRanges; ++i) {
    const ElfW(Phdr)& segment = info->dlpi_phdr[i];
    // Only PT_LOAD headers describe mapped memory. Segments past the eighth are not watched.
    if (segment.p_type != PT_LOAD) continue;
    // p_vaddr is relative to the load address: loaded at 0x700000, a segment with p_vaddr 0x1000
    // and p_memsz 0x2000 gives 0x701000 up to 0x703000.
    watch->begin[watch->ranges] = info->dlpi_addr + segment.p_vaddr;
    watch->end[watch->ranges] = info->dlpi_addr + segment.p_vaddr + segment.p_memsz;
    ++watch->ranges;
  }
  search->found = watch->ranges > 0;
  return 1;
}

void* AlignedOrNull(size_t alignment, size_t size) {
  // A request for zero bytes becomes one, because operator new must not return null on success and
  // its callers here take null as failure.
  return __libc_memalign(alignment, size == 0 ? 1 : size);
}

}  // namespace

bool WatchLibrary(const char* nameSuffix) {
  Watch* watch = TheWatch();
  if (watch == nullptr) return false;
  Search search{nameSuffix, watch, false};
  dl_iterate_phdr(NoteLibrary, &search);
  // Reset after the search, so allocations counted before or during it do not show.
  ResetAllocationCounts();
  return search.found;
}

void CountAllocationsInThisProcess(bool on) {
  countingHere = on;
}

AllocationCounts CountedAllocations() {
  Watch* watch = TheWatch();
  if (watch == nullptr) return {0, 0};
  return {watch->fromWatched.load(), watch->all.load()};
}

void ResetAllocationCounts() {
  Watch* watch = TheWatch();
  if (watch == nullptr) return;
  watch->fromWatched = 0;
  watch->all = 0;
}

// The C allocator. free is replaced too, as glibc asks of a program that replaces malloc.
extern "C" {

void* malloc(size_t size) {
  // The address has to be taken here: inside Note it would point into this file. It names the
  // direct caller only, so a malloc made by strdup counts as the C library's.
  Note(__builtin_return_address(0));
  return __libc_malloc(size);
}

void* calloc(size_t count, size_t size) {
  Note(__builtin_return_address(0));
  return __libc_calloc(count, size);
}

void* realloc(void* block, size_t size) {
  Note(__builtin_return_address(0));
  return __libc_realloc(block, size);
}

void free(void* block) {
  // Not counted, since only requests for memory are.
  __libc_free(block);
}

void* memalign(size_t alignment, size_t size) {
  Note(__builtin_return_address(0));
  return __libc_memalign(alignment, size);
}

void* aligned_alloc(size_t alignment, size_t size) {
  Note(__builtin_return_address(0));
  return __libc_memalign(alignment, size);
}

int posix_memalign(void** result, size_t alignment, size_t size) {
  Note(__builtin_return_address(0));
  // A local holds the block so that *result stays untouched on failure; the error is returned.
  void* block = __libc_memalign(alignment, size);
  if (block == nullptr) return ENOMEM;
  *result = block;
  return 0;
}

}  // extern "C"

// Every replaceable operator new; the deletes stay glibc's free through the default ones.
void* operator new(size_t size) {
  Note(__builtin_return_address(0));
  // Goes straight to glibc, because through malloc above one new would count twice, the second
  // time with a caller in this file.
  void* block = __libc_malloc(size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

void* operator new[](size_t size) {
  // The default array form would call the plain operator new, and the return address noted would
  // then lie in the C++ library instead of the code that asked.
  Note(__builtin_return_address(0));
  void* block = __libc_malloc(size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

void* operator new(size_t size, const std::nothrow_t&) noexcept {
  Note(__builtin_return_address(0));
  return __libc_malloc(size == 0 ? 1 : size);
}

void* operator new[](size_t size, const std::nothrow_t&) noexcept {
  Note(__builtin_return_address(0));
  return __libc_malloc(size == 0 ? 1 : size);
}

void* operator new(size_t size, std::align_val_t alignment) {
  Note(__builtin_return_address(0));
  // glibc's free accepts blocks from memalign too, so the aligned forms need no delete of their
  // own.
  void* block = AlignedOrNull(static_cast<size_t>(alignment), size);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

void* operator new[](size_t size, std::align_val_t alignment) {
  Note(__builtin_return_address(0));
  void* block = AlignedOrNull(static_cast<size_t>(alignment), size);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  Note(__builtin_return_address(0));
  return AlignedOrNull(static_cast<size_t>(alignment), size);
}

void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  Note(__builtin_return_address(0));
  return AlignedOrNull(static_cast<size_t>(alignment), size);
}
