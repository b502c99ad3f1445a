// A stack of a fixed size to run a function on, with an inaccessible guard page just below
// it: a function that needs more faults at once instead of overwriting other memory.
#pragma once

#include <cstddef>
#include <cstdint>

enum class StackSharing {
  kPrivate,
  kShared,  // the same pages in forked children: the parent can see how deep a child went
};

class GuardedStack {
 public:
  // bytes is rounded up to whole pages. The stack is painted so that BytesUsed can tell how
  // deep it was written.
  explicit GuardedStack(size_t bytes, StackSharing sharing = StackSharing::kPrivate);
  ~GuardedStack();
  GuardedStack(const GuardedStack&) = delete;
  GuardedStack& operator=(const GuardedStack&) = delete;

  bool Ok() const { return mapping_ != nullptr; }
  size_t Size() const { return size_; }
  uintptr_t Bottom() const { return reinterpret_cast<uintptr_t>(bottom_); }
  uintptr_t Top() const { return Bottom() + size_; }

  // Runs fn on this stack; returns when fn returns.
  void Run(void (*fn)());

  // Bytes from the top down to the deepest byte written since the stack was painted.
  size_t BytesUsed() const;

 private:
  uint8_t* mapping_ = nullptr;  // the guard page, then the stack
  uint8_t* bottom_ = nullptr;
  size_t size_ = 0;
  size_t mappingSize_ = 0;
};
