#include "core/script/script_stack.h"

#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <new>

#include "core/script/interpreter.h"

// AddressSanitizer must be told when the stack changes under it, or it takes
// the script stack for a wild buffer.
#if defined(__SANITIZE_ADDRESS__)
#define QUORVEX_STACK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUORVEX_STACK_ASAN 1
#endif
#endif
#ifdef QUORVEX_STACK_ASAN
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#endif

namespace quorvex::script {
namespace {

// Below the stack, a region that is never readable or writable: running off
// the end is a crash at once, never a write into other memory.
constexpr size_t GuardSize = size_t{1} << 16;

void StartSwitch(void** fakeStack, const void* bottom, size_t size) {
#ifdef QUORVEX_STACK_ASAN
  __sanitizer_start_switch_fiber(fakeStack, bottom, size);
#else
  (void)fakeStack, (void)bottom, (void)size;
#endif
}

void FinishSwitch(void* fakeStack, const void** bottomOld, size_t* sizeOld) {
#ifdef QUORVEX_STACK_ASAN
  __sanitizer_finish_switch_fiber(fakeStack, bottomOld, sizeOld);
#else
  (void)fakeStack, (void)bottomOld, (void)sizeOld;
#endif
}

// AddressSanitizer marks the edges of every frame as forbidden while the
// frame lives; frames that an exception skips past (a script error thrown
// thousands of levels deep) keep those marks, and it does not clear them for
// a stack as large as this one. Left alone they would be taken for overflows
// by a later run on the same stack, or on a new one mapped at the same
// address. So the stack is cleared of them whenever no run is on it.
//
// Frames, and so their marks, lie only on pages that a run has touched, and a
// run touches the stack from its top down, frame after frame: clearing from
// the lowest page in memory up to the top clears them all. The pages are
// looked at from the top down, and a stretch of GapPages pages that nothing
// touched ends the search, since no frame leaves that much of itself
// untouched. That makes a few pages for most runs, where clearing all of the
// stack wrote megabytes of the sanitizer's records a run. A deep run leaves
// megabytes of the stack in memory, which every later run would clear again:
// once cleared they are handed back, all but the top KeptPages.
void ForgetFrames(char* bottom, size_t size) {
#ifdef QUORVEX_STACK_ASAN
  constexpr size_t GapPages = 64;
  constexpr size_t KeptPages = 16;
  const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  char* const top = bottom + size;
  char* lowest = top;
  size_t gap = 0;
  unsigned char resident[512];  // the kernel sets bit 0 for a page in memory
  for (char* at = top; at > bottom && gap < GapPages;) {
    const size_t length = std::min(static_cast<size_t>(at - bottom), sizeof resident * page);
    char* const from = at - length;
    if (mincore(from, length, resident) != 0) {
      lowest = bottom;  // the kernel cannot tell: all of it
      break;
    }
    for (size_t i = length / page; i-- > 0 && gap < GapPages;) {
      if ((resident[i] & 1) != 0) {
        lowest = from + i * page;
        gap = 0;
      } else {
        ++gap;
      }
    }
    at = from;
  }
  __asan_unpoison_memory_region(lowest, static_cast<size_t>(top - lowest));
  if (static_cast<size_t>(top - lowest) > KeptPages * page) {
    madvise(lowest, static_cast<size_t>(top - KeptPages * page - lowest), MADV_DONTNEED);
  }
#else
  (void)bottom, (void)size;
#endif
}

}  // namespace

struct ScriptStack::Context {
  char* mapping = nullptr;  // guard, then the stack; reserved, touched as used
  size_t mappingSize = 0;
  bool active = false;      // a run is on the stack
  ucontext_t caller{};
  ucontext_t callee{};
  void (*call)(void*) = nullptr;
  void* body = nullptr;
  std::exception_ptr error;
  // The caller's stack as the sanitizer knows it, to switch back to.
  const void* callerBottom = nullptr;
  size_t callerSize = 0;

  char* Bottom() const { return mapping + GuardSize; }
};

size_t ScriptStack::Size() { return static_cast<size_t>(MaxDepth) * StackPerLevel + StackReserve; }

ScriptStack::ScriptStack() : context_(std::make_unique<Context>()) {}

ScriptStack::~ScriptStack() {
  if (context_->mapping == nullptr) return;
  ForgetFrames(context_->Bottom(), Size());
  munmap(context_->mapping, context_->mappingSize);
}

void ScriptStack::Entry(unsigned int high, unsigned int low) {
  auto* c = reinterpret_cast<Context*>((static_cast<uintptr_t>(high) << 32) | low);
  FinishSwitch(nullptr, &c->callerBottom, &c->callerSize);
  try {
    c->call(c->body);
  } catch (...) {
    c->error = std::current_exception();
  }
  // This run's frames are done with; the next run starts the stack afresh.
  StartSwitch(nullptr, c->callerBottom, c->callerSize);
  swapcontext(&c->callee, &c->caller);
}

void ScriptStack::RunErased(void (*call)(void*), void* body) {
  Context& c = *context_;
  if (c.active) {
    call(body);
    return;
  }
  if (c.mapping == nullptr) {
    const size_t size = GuardSize + Size();
    void* m = mmap(nullptr, size, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
    if (m == MAP_FAILED) throw std::bad_alloc();
    c.mapping = static_cast<char*>(m);
    c.mappingSize = size;
    mprotect(c.mapping, GuardSize, PROT_NONE);
  }
  if (getcontext(&c.callee) != 0) throw std::bad_alloc();
  c.callee.uc_stack.ss_sp = c.Bottom();
  c.callee.uc_stack.ss_size = Size();
  c.callee.uc_link = nullptr;
  const auto self = reinterpret_cast<uintptr_t>(&c);
  makecontext(&c.callee, reinterpret_cast<void (*)()>(&ScriptStack::Entry), 2,
              static_cast<unsigned int>(self >> 32), static_cast<unsigned int>(self));
  c.call = call;
  c.body = body;
  c.error = nullptr;
  c.active = true;
  void* fakeStack = nullptr;
  StartSwitch(&fakeStack, c.Bottom(), Size());
  swapcontext(&c.caller, &c.callee);
  FinishSwitch(fakeStack, nullptr, nullptr);
  ForgetFrames(c.Bottom(), Size());
  c.active = false;
  if (c.error) std::rethrow_exception(std::exchange(c.error, nullptr));
}

}  // namespace quorvex::script
