#include "platform/core/BlockPool.h"

#include <array>
#include <utility>

namespace platform::core {

namespace {

constexpr std::size_t kGrain = 16;
constexpr std::size_t kLargestKept = 4096;
constexpr std::size_t kClassCount = kLargestKept / kGrain + 1;

std::size_t ClassOf(std::size_t size) { return (size + kGrain - 1) / kGrain; }

// A small block is taken from the heap at its class's full size even when the pool is gone, so
// it may join its class on whichever thread frees it.
std::size_t HeapSize(std::size_t size) {
  return kBlocksKept && size <= kLargestKept ? ClassOf(size) * kGrain : size;
}

// A kept block holds the link to the next one of its class.
struct FreeBlock {
  FreeBlock* next;
};

// Set once the thread's pool is gone: blocks freed later (a static scene torn down after the
// thread's own objects) go straight back to the heap.
constinit thread_local bool t_pool_gone = false;

class Pool {
 public:
  Pool() = default;
  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;
  ~Pool() {
    for (FreeBlock* head : heads_) {
      while (head) ::operator delete(std::exchange(head, head->next));
    }
    t_pool_gone = true;
  }

  void* Take(std::size_t size) {
    FreeBlock*& head = heads_[ClassOf(size)];
    if (!head) return ::operator new(HeapSize(size));
    return std::exchange(head, head->next);
  }
  void Give(void* block, std::size_t size) {
    FreeBlock*& head = heads_[ClassOf(size)];
    head = ::new (block) FreeBlock{head};
  }

 private:
  std::array<FreeBlock*, kClassCount> heads_{};
};

Pool& ThreadPool() {
  thread_local Pool pool;
  return pool;
}

bool Kept(std::size_t size) { return kBlocksKept && size <= kLargestKept && !t_pool_gone; }

}  // namespace

void* TakeBlock(std::size_t size) {
  if (size == 0) size = 1;
  return Kept(size) ? ThreadPool().Take(size) : ::operator new(HeapSize(size));
}

void GiveBlock(void* block, std::size_t size) noexcept {
  if (!block) return;
  if (size == 0) size = 1;
  if (Kept(size)) {
    ThreadPool().Give(block, size);
  } else {
    ::operator delete(block);
  }
}

}  // namespace platform::core
