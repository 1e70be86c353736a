#include "Runtime/Utilities/SmallBlockHeap.h"

#include <pthread.h>
#include <sys/mman.h>

#include <atomic>
#include <cstdint>

namespace {

constexpr size_t kClassCount = SmallBlockHeap::kLargestBlock / SmallBlockHeap::kBlockAlignment;
constexpr int kSpanShift = 16;
constexpr uintptr_t kSpanBytes = uintptr_t(1) << kSpanShift;
using SmallBlockHeap::kHugePageBytes;
// Address space, not memory: more small blocks than the machine can hold.
// Halved until the system grants it (a strict overcommit policy counts
// reservations too); below the smallest size the heap stays unused.
constexpr uintptr_t kLargestReservation = uintptr_t(16) << 30;
constexpr uintptr_t kSmallestReservation = uintptr_t(256) << 20;
// Blocks a thread hands back to, or fetches from, the shared lists at once.
constexpr uint32_t kBatchBlocks = 64;

struct FreeBlock {
  FreeBlock* next;
  // In the first block of a batch on the shared lists: the next batch. In a
  // block on a thread's list: the block two places on when this one was
  // freed, fetched ahead when this one is handed out. Lists are cut and
  // joined since, so it is a hint only: it is fetched, never followed.
  FreeBlock* nextBatch;
};
static_assert(sizeof(FreeBlock) <= SmallBlockHeap::kBlockAlignment, "a free block holds two links");

// The lists of one block size that all threads share.
struct SharedClass {
  pthread_mutex_t mutex;
  FreeBlock* batches;  // chains of kBatchBlocks blocks
  FreeBlock* loose;    // single blocks
};

// Plain zero-initialised data: usable before any constructor has run and
// never destroyed, since static destructors still free memory.
struct Heap {
  std::atomic<uintptr_t> begin;
  std::atomic<uintptr_t> size;  // 0 until the range is reserved
  std::atomic<uintptr_t> nextSpan;
  uint8_t* spanClass;           // per span: its class + 1, 0 while unused
  SharedClass classes[kClassCount];
};
Heap gHeap;
pthread_once_t gHeapOnce = PTHREAD_ONCE_INIT;
pthread_once_t gKeyOnce = PTHREAD_ONCE_INIT;
pthread_key_t gThreadEndKey;

enum ThreadState : uint8_t { kThreadNew = 0, kThreadRegistered, kThreadEnded };

// Trivial, so that the compiler reaches it without a per-access guard.
struct ThreadCache {
  FreeBlock* lists[kClassCount];
  uint32_t counts[kClassCount];
  // The fresh part of the thread's current span of each class.
  uintptr_t bump[kClassCount];
  uintptr_t bumpEnd[kClassCount];
  ThreadState state;
};
thread_local ThreadCache tCache;

inline size_t ClassOfSize(size_t size) { return size == 0 ? 0 : (size - 1) / SmallBlockHeap::kBlockAlignment; }
inline uintptr_t BlockBytes(size_t cls) { return (cls + 1) * SmallBlockHeap::kBlockAlignment; }
inline size_t ClassOfBlock(const void* block) {
  const uintptr_t offset = reinterpret_cast<uintptr_t>(block) - gHeap.begin.load(std::memory_order_relaxed);
  return gHeap.spanClass[offset >> kSpanShift] - 1u;
}

void LockAll() {
  for (SharedClass& shared : gHeap.classes) pthread_mutex_lock(&shared.mutex);
}
void UnlockAll() {
  for (SharedClass& shared : gHeap.classes) pthread_mutex_unlock(&shared.mutex);
}

void ReserveRange() {
  for (uintptr_t bytes = kLargestReservation; bytes >= kSmallestReservation; bytes /= 2) {
    void* mapped = mmap(nullptr, bytes + kHugePageBytes, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (mapped == MAP_FAILED) continue;
    // Huge pages need 2 MB aligned ranges.
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(mapped) + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
#ifdef MADV_HUGEPAGE
    // Advice only: with small pages the heap works the same.
    madvise(reinterpret_cast<void*>(begin), bytes, MADV_HUGEPAGE);
#endif
    for (SharedClass& shared : gHeap.classes) pthread_mutex_init(&shared.mutex, nullptr);
    // A child forked while another thread holds a list's lock would find it
    // held forever.
    pthread_atfork(LockAll, UnlockAll, UnlockAll);
    // The span table takes the range's first spans.
    const uintptr_t tableBytes = bytes >> kSpanShift;
    gHeap.spanClass = reinterpret_cast<uint8_t*>(begin);
    gHeap.nextSpan.store(begin + ((tableBytes + kSpanBytes - 1) & ~(kSpanBytes - 1)), std::memory_order_relaxed);
    gHeap.begin.store(begin, std::memory_order_relaxed);
    gHeap.size.store(bytes, std::memory_order_release);
    return;
  }
}

void EndThread(void* cacheAddress);

void CreateThreadEndKey() { pthread_key_create(&gThreadEndKey, EndThread); }

// Makes the thread hand its blocks back when it ends; false without a heap.
bool RegisterThread(ThreadCache& cache) {
  pthread_once(&gHeapOnce, ReserveRange);
  if (gHeap.size.load(std::memory_order_acquire) == 0) return false;
  pthread_once(&gKeyOnce, CreateThreadEndKey);
  pthread_setspecific(gThreadEndKey, &cache);
  cache.state = kThreadRegistered;
  return true;
}

void PushLoose(SharedClass& shared, FreeBlock* block) {
  block->next = shared.loose;
  shared.loose = block;
}

// A thread that has ended still frees (the destructors of other
// thread-specific values run after ours); its blocks go straight to the
// shared lists. It allocates from the C heap instead.
void DeallocateShared(size_t cls, void* block) {
  SharedClass& shared = gHeap.classes[cls];
  pthread_mutex_lock(&shared.mutex);
  PushLoose(shared, static_cast<FreeBlock*>(block));
  pthread_mutex_unlock(&shared.mutex);
}

void EndThread(void* cacheAddress) {
  ThreadCache& cache = *static_cast<ThreadCache*>(cacheAddress);
  for (size_t cls = 0; cls < kClassCount; ++cls) {
    SharedClass& shared = gHeap.classes[cls];
    pthread_mutex_lock(&shared.mutex);
    // The untouched rest of the span would be lost with the thread; it goes
    // below the blocks in use lately, which are more likely still cached.
    for (uintptr_t fresh = cache.bump[cls]; cache.bumpEnd[cls] - fresh >= BlockBytes(cls); fresh += BlockBytes(cls))
      PushLoose(shared, reinterpret_cast<FreeBlock*>(fresh));
    while (FreeBlock* block = cache.lists[cls]) {
      cache.lists[cls] = block->next;
      PushLoose(shared, block);
    }
    pthread_mutex_unlock(&shared.mutex);
    cache.counts[cls] = 0;
    cache.bump[cls] = cache.bumpEnd[cls] = 0;
  }
  cache.state = kThreadEnded;
}

// The thread's list and bump range of cls are empty.
void* Refill(ThreadCache& cache, size_t cls) {
  if (cache.state == kThreadEnded) return nullptr;
  if (cache.state == kThreadNew && !RegisterThread(cache)) return nullptr;
  SharedClass& shared = gHeap.classes[cls];
  pthread_mutex_lock(&shared.mutex);
  FreeBlock* taken = shared.batches;
  uint32_t count = kBatchBlocks;
  if (taken != nullptr) {
    shared.batches = taken->nextBatch;
  } else if (shared.loose != nullptr) {
    taken = shared.loose;
    FreeBlock* last = taken;
    for (count = 1; count < kBatchBlocks && last->next != nullptr; ++count) last = last->next;
    shared.loose = last->next;
    last->next = nullptr;
  }
  pthread_mutex_unlock(&shared.mutex);
  if (taken != nullptr) {
    cache.lists[cls] = taken->next;
    cache.counts[cls] = count - 1;
    return taken;
  }
  // A fresh span; the range keeps its last spans when it is used up.
  const uintptr_t span = gHeap.nextSpan.fetch_add(kSpanBytes, std::memory_order_relaxed);
  const uintptr_t begin = gHeap.begin.load(std::memory_order_relaxed);
  if (span - begin + kSpanBytes > gHeap.size.load(std::memory_order_relaxed)) return nullptr;
  // Written before any block of the span is handed out; whoever frees one
  // got it through some hand-over that orders this write first.
  gHeap.spanClass[(span - begin) >> kSpanShift] = static_cast<uint8_t>(cls + 1);
  const uintptr_t blockBytes = BlockBytes(cls);
  cache.bump[cls] = span + blockBytes;
  cache.bumpEnd[cls] = span + (kSpanBytes / blockBytes) * blockBytes;
  return reinterpret_cast<void*>(span);
}

// The thread has 2 * kBatchBlocks free blocks of cls: the newest batch of
// them goes to the shared lists.
void HandBack(ThreadCache& cache, size_t cls) {
  FreeBlock* batch = cache.lists[cls];
  FreeBlock* last = batch;
  for (uint32_t i = 1; i < kBatchBlocks; ++i) last = last->next;
  cache.lists[cls] = last->next;
  last->next = nullptr;
  cache.counts[cls] -= kBatchBlocks;
  SharedClass& shared = gHeap.classes[cls];
  pthread_mutex_lock(&shared.mutex);
  batch->nextBatch = shared.batches;
  shared.batches = batch;
  pthread_mutex_unlock(&shared.mutex);
}

}  // namespace

namespace SmallBlockHeap {

void* Allocate(size_t size) {
  if (size > kLargestBlock) return nullptr;
  const size_t cls = ClassOfSize(size);
  ThreadCache& cache = tCache;
  if (FreeBlock* block = cache.lists[cls]) {
    FreeBlock* const next = block->next;
    cache.lists[cls] = next;
    --cache.counts[cls];
    // Freed blocks come back scattered: the next one of the class is fetched
    // now, for writing, so that neither the pop that reads its link nor the
    // caller that fills it waits for memory; and the one after it, so that
    // its fetch has two allocations' time. A prefetch of null or of a block
    // handed out meanwhile is harmless.
    __builtin_prefetch(block->nextBatch, 1, 3);
    __builtin_prefetch(next, 1, 3);
    return block;
  }
  const uintptr_t fresh = cache.bump[cls];
  if (cache.bumpEnd[cls] - fresh >= BlockBytes(cls)) {
    cache.bump[cls] = fresh + BlockBytes(cls);
    return reinterpret_cast<void*>(fresh);
  }
  return Refill(cache, cls);
}

void Deallocate(void* block) {
  const size_t cls = ClassOfBlock(block);
  ThreadCache& cache = tCache;
  if (cache.state != kThreadRegistered) {
    if (cache.state == kThreadEnded || !RegisterThread(cache)) {
      DeallocateShared(cls, block);
      return;
    }
  }
  FreeBlock* freed = static_cast<FreeBlock*>(block);
  FreeBlock* const head = cache.lists[cls];
  freed->next = head;
  // The head was freed or fetched just before: its link is at hand.
  freed->nextBatch = head ? head->next : nullptr;
  cache.lists[cls] = freed;
  if (++cache.counts[cls] >= 2 * kBatchBlocks) HandBack(cache, cls);
}

bool Owns(const void* p) {
  // The size first: once it is set, so is the beginning.
  const uintptr_t size = gHeap.size.load(std::memory_order_acquire);
  return reinterpret_cast<uintptr_t>(p) - gHeap.begin.load(std::memory_order_relaxed) < size;
}

size_t GetBlockSize(const void* block) { return BlockBytes(ClassOfBlock(block)); }

}  // namespace SmallBlockHeap
