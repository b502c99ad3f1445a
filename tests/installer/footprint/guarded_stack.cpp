// The guarded stack: mmap for the pages, mprotect for the guard, makecontext and swapcontext
// to run on it.
#include "tests/installer/footprint/guarded_stack.h"

#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <cstring>

namespace {

// Painted over the whole usable stack, so that BytesUsed can tell bytes never written from the
// rest.
constexpr uint8_t kPaint = 0xA5;

// One pair for the process: a Run started inside another would overwrite the context the outer one
// returns to.
ucontext_t callerContext;
ucontext_t stackContext;

size_t PageSize() {
  return static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

}  // namespace

GuardedStack::GuardedStack(size_t bytes, StackSharing sharing) {
  const size_t page = PageSize();
  // Whole pages, as mprotect guards by the page: with 4096-byte pages, 8192 stays 8192 and 8193
  // becomes 12288.
  size_ = (bytes + page - 1) / page * page;
  mappingSize_ = size_ + page;
  const int sharingFlag = sharing == StackSharing::kShared ? MAP_SHARED : MAP_PRIVATE;
  void* mapping =
      mmap(nullptr, mappingSize_, PROT_READ | PROT_WRITE, sharingFlag | MAP_ANONYMOUS, -1, 0);
  if (mapping == MAP_FAILED) return;
  mapping_ = static_cast<uint8_t*>(mapping);
  // Stacks grow down: the guard is the lowest page.
  if (mprotect(mapping_, page, PROT_NONE) != 0) {
    munmap(mapping_, mappingSize_);
    // Null keeps the destructor from unmapping the pages a second time.
    mapping_ = nullptr;
    return;
  }
  bottom_ = mapping_ + page;
  std::memset(bottom_, kPaint, size_);
}

GuardedStack::~GuardedStack() {
  if (mapping_ != nullptr) munmap(mapping_, mappingSize_);
}

void GuardedStack::Run(void (*fn)()) {
  getcontext(&stackContext);
  stackContext.uc_stack.ss_sp = bottom_;
  stackContext.uc_stack.ss_size = size_;
  // When fn returns, control resumes where swapcontext saved the caller, so Run returns normally.
  stackContext.uc_link = &callerContext;
  makecontext(&stackContext, fn, 0);
  swapcontext(&callerContext, &stackContext);
}

size_t GuardedStack::BytesUsed() const {
  // Scans up from the deepest end to the first changed byte. The paint is not renewed between
  // runs, so this is the deepest write of them all.
  size_t untouched = 0;
  while (untouched < size_ && bottom_[untouched] == kPaint) ++untouched;
  return size_ - untouched;
}
