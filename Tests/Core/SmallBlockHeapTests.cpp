#include "Runtime/Utilities/SmallBlockHeap.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Utilities/KorvoDefaultAllocator.h"

namespace {

uintptr_t Address(const void* p) { return reinterpret_cast<uintptr_t>(p); }

#if defined(__SANITIZE_THREAD__)
constexpr bool kThreadSanitized = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr bool kThreadSanitized = true;
#else
constexpr bool kThreadSanitized = false;
#endif
#else
constexpr bool kThreadSanitized = false;
#endif

TEST(SmallBlockHeap, BlocksAreRoundedAlignedAndWholeUsable) {
  struct Case {
    size_t request, block;
  };
  const Case cases[] = {{0, 16}, {1, 16}, {16, 16}, {17, 32}, {136, 144}, {511, 512}, {512, 512}};
  std::vector<void*> blocks;
  for (const Case& c : cases) {
    void* block = SmallBlockHeap::Allocate(c.request);
    ASSERT_NE(block, nullptr) << c.request;
    EXPECT_TRUE(SmallBlockHeap::Owns(block)) << c.request;
    EXPECT_EQ(Address(block) % SmallBlockHeap::kBlockAlignment, 0u) << c.request;
    EXPECT_EQ(SmallBlockHeap::GetBlockSize(block), c.block) << c.request;
    std::memset(block, 0xA5, c.block);
    blocks.push_back(block);
  }
  // Each block is its own: the fills above did not overlap.
  for (size_t i = 0; i < blocks.size(); ++i)
    EXPECT_EQ(static_cast<unsigned char*>(blocks[i])[cases[i].block - 1], 0xA5);
  EXPECT_EQ(std::set<void*>(blocks.begin(), blocks.end()).size(), blocks.size());
  for (void* block : blocks) SmallBlockHeap::Deallocate(block);
  EXPECT_EQ(SmallBlockHeap::Allocate(SmallBlockHeap::kLargestBlock + 1), nullptr);
}

TEST(SmallBlockHeap, OwnsOnlyItsOwnBlocks) {
  void* heapMemory = std::calloc(1, 64);
  int onStack = 0;
  EXPECT_FALSE(SmallBlockHeap::Owns(heapMemory));
  EXPECT_FALSE(SmallBlockHeap::Owns(&onStack));
  EXPECT_FALSE(SmallBlockHeap::Owns(nullptr));
  std::free(heapMemory);
}

TEST(SmallBlockHeap, TheLastBlockFreedIsTheNextOfItsSize) {
  void* a = SmallBlockHeap::Allocate(200);
  void* b = SmallBlockHeap::Allocate(200);
  SmallBlockHeap::Deallocate(a);
  SmallBlockHeap::Deallocate(b);
  EXPECT_EQ(SmallBlockHeap::Allocate(193), b);
  EXPECT_EQ(SmallBlockHeap::Allocate(208), a);
  SmallBlockHeap::Deallocate(a);
  SmallBlockHeap::Deallocate(b);
}

TEST(SmallBlockHeap, AnEndedThreadsBlocksServeOtherThreads) {
  // A size no other code of this test uses: the blocks the first thread
  // leaves behind are the only free ones of it.
  constexpr size_t kSize = 488;
  std::set<void*> left;
  std::thread first([&] {
    std::vector<void*> blocks;
    for (int i = 0; i < 10; ++i) blocks.push_back(SmallBlockHeap::Allocate(kSize));
    for (void* block : blocks) SmallBlockHeap::Deallocate(block);
    left.insert(blocks.begin(), blocks.end());
  });
  first.join();
  void* reused = nullptr;
  std::thread second([&] { reused = SmallBlockHeap::Allocate(kSize); });
  second.join();
  EXPECT_EQ(left.count(reused), 1u);
  SmallBlockHeap::Deallocate(reused);
}

TEST(SmallBlockHeap, ThreadsFreeingEachOthersBlocksNeverShareALiveBlock) {
  // Each thread fills its blocks with its own byte and checks them, then
  // frees half itself and leaves half on a common pile for whichever thread
  // comes next to free; a block handed out twice would show another byte.
  constexpr int kThreads = 4;
  constexpr int kRounds = 200;
  constexpr int kBlocks = 150;  // over two batches, so lists are handed back
  std::mutex pileMutex;
  std::vector<void*> pile;
  std::atomic<int> corrupt{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      const unsigned char mark = static_cast<unsigned char>(t + 1);
      std::vector<void*> mine(kBlocks);
      std::vector<void*> others;
      for (int round = 0; round < kRounds; ++round) {
        for (int i = 0; i < kBlocks; ++i) {
          const size_t size = 16 + size_t(i % 4) * 16;
          mine[i] = SmallBlockHeap::Allocate(size);
          std::memset(mine[i], mark, size);
        }
        for (int i = 0; i < kBlocks; ++i) {
          const unsigned char* bytes = static_cast<const unsigned char*>(mine[i]);
          for (size_t b = 0; b < 16 + size_t(i % 4) * 16; ++b)
            if (bytes[b] != mark) ++corrupt;
        }
        for (int i = kBlocks / 2; i < kBlocks; ++i) SmallBlockHeap::Deallocate(mine[i]);
        {
          std::lock_guard<std::mutex> lock(pileMutex);
          others.swap(pile);
          pile.assign(mine.begin(), mine.begin() + kBlocks / 2);
        }
        for (void* block : others) SmallBlockHeap::Deallocate(block);
        others.clear();
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (void* block : pile) SmallBlockHeap::Deallocate(block);
  EXPECT_EQ(corrupt.load(), 0);
}

TEST(SmallBlockHeap, DefaultAllocatorAndOperatorNewTakeSmallBlocksFromIt) {
  // Builds checked by an address sanitizer keep the C heap throughout.
  KorvoDefaultAllocator& allocator = GetDefaultAllocator();
  void* object = allocator.Allocate(136);
  void* large = allocator.Allocate(4096);
  EXPECT_EQ(SmallBlockHeap::Owns(object), SmallBlockHeap::kInUse);
  EXPECT_FALSE(SmallBlockHeap::Owns(large));
  allocator.Deallocate(object);
  allocator.Deallocate(large);

  // A thread sanitizer's runtime is linked ahead of the engine's libraries,
  // so its operator new is the one taken.
  std::string text(100, 'x');
  EXPECT_EQ(SmallBlockHeap::Owns(text.data()), SmallBlockHeap::kInUse && !kThreadSanitized);
  std::vector<char> bytes(4096);
  EXPECT_FALSE(SmallBlockHeap::Owns(bytes.data()));
}

}  // namespace
