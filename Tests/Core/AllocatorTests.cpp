/*
 * Checks the runtime allocators through the addresses and counts they produce. It covers
 * BlockArena's bump allocation, block growth, alignment gaps and resets, and the shared frame
 * arena. It covers TemporaryAllocator serving max-aligned memory from an arena. It covers
 * MemoryPool's block rounding, free-list order, bubble growth and its report on oversize requests.
 * It covers LabelAllocator passing refused requests to the default allocator. MemoryPoolTest swaps
 * the console sink in SetUp and restores the previous sink in TearDown, so reports land in
 * gReports only during those tests. SmallOnlyAllocator tracks the pointers it hands out, so
 * freeing one it never gave fails the test.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Utilities/BlockArena.h"
#include "Runtime/Utilities/KorvoDefaultAllocator.h"
#include "Runtime/Utilities/LabelAllocator.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/MemoryPool.h"
#include "Runtime/Utilities/TemporaryAllocator.h"

namespace {

// Turns a pointer into an integer so alignment can be tested with % and distances compared.
uintptr_t Address(const void* p) { return reinterpret_cast<uintptr_t>(p); }

// A request larger than the default block size gets a block of exactly that size, so a following
// request cannot share it.
TEST(BlockArena, LargeRequestGetsABlockOfExactlyItsSize) {
  BlockArena arena(kFrameArenaBlockSize);
  // The request is 100 bytes past the default block size, yet it still takes a single block.
  char* big = static_cast<char*>(arena.Allocate(kFrameArenaBlockSize + 100, 4));
  EXPECT_EQ(arena.GetBlockCount(), 1u);
  big[kFrameArenaBlockSize + 99] = 1;  // the whole request is usable
  // Nothing is left in that block: even one byte starts another.
  arena.Allocate(1, 1);
  // The 1-byte request finds no room left and opens a second block.
  EXPECT_EQ(arena.GetBlockCount(), 2u);
}

// Trace for a 256-byte block: a takes offsets 0..9 and b takes 10..15. c asks for 8-byte
// alignment, and offset 16 already is aligned, so no gap is inserted.
TEST(BlockArena, SmallRequestsBumpThroughOneBlock) {
  BlockArena arena(256);
  char* a = static_cast<char*>(arena.Allocate(10, 1));
  char* b = static_cast<char*>(arena.Allocate(6, 1));
  char* c = static_cast<char*>(arena.Allocate(8, 8));
  EXPECT_EQ(b, a + 10);
  EXPECT_EQ(c, a + 16);
  EXPECT_EQ(arena.GetBlockCount(), 1u);
}

// Each case makes two requests with the same alignment in a fresh 64-byte arena. A padding gap
// that would push the second request past the block end makes the arena open a new block instead.
TEST(BlockArena, AlignmentGapThatDoesNotFitStartsAnAlignedBlock) {
  struct Case {
    size_t first, size, alignment;
    size_t blocks;      // expected block count afterwards
    ptrdiff_t offset;   // offset of the second result from the first, when in the same block
  };
  // Traces: 57 plus a gap of 3 gives 60, and 60+4 ends exactly at 64. 61 plus a gap of 3 gives 64,
  // and 64+4 overflows. 61+2 would fit, but 64+2 does not. With 64-byte alignment after 1 byte,
  // the next aligned offset is 64, the end of the block.
  const Case cases[] = {
      {57, 4, 4, 1, 60},  // gap 3 + 4 fills the block exactly
      {61, 4, 4, 2, 0},   // gap 3 + 4 overflows: new block, no gap
      {61, 2, 4, 2, 0},   // would fit without the gap, not with it
      {60, 4, 4, 1, 60},  // no gap needed
      {1, 32, 64, 2, 0},  // alignment beyond the block's start alignment
  };
  for (const Case& c : cases) {
    BlockArena arena(64);
    // The opening request's alignment fixes the first block's start, so the gaps are known.
    char* first = static_cast<char*>(arena.Allocate(c.first, c.alignment));
    char* second = static_cast<char*>(arena.Allocate(c.size, c.alignment));
    EXPECT_EQ(arena.GetBlockCount(), c.blocks) << c.first << "/" << c.size;
    // Whichever block it lands in, the second result honours the requested alignment.
    EXPECT_EQ(Address(second) % c.alignment, 0u);
    // Offsets are compared only inside one block, since separate blocks have no fixed address
    // relation.
    if (c.blocks == 1) {
      EXPECT_EQ(second - first, c.offset);
    }
    // A fresh block starts aligned for any fundamental type.
    EXPECT_EQ(Address(first) % alignof(std::max_align_t), 0u);
  }
}

// Reset(false) keeps only the first block and rewinds it, so the next allocation reuses the first
// address. Reset(true) releases every block. Allocating afterwards starts from a new block.
TEST(BlockArena, ResetKeepsAndRewindsTheFirstBlockOrFreesAll) {
  BlockArena arena(64);
  void* first = arena.Allocate(40, 4);
  arena.Allocate(40, 4);
  // Trace for 64-byte blocks: 40 fits the first block. The next 40 cannot fit in the 24 bytes
  // left, so it opens a second block. 200 exceeds the block size and gets a third.
  arena.Allocate(200, 4);
  EXPECT_EQ(arena.GetBlockCount(), 3u);
  arena.Reset(false);
  EXPECT_EQ(arena.GetBlockCount(), 1u);
  EXPECT_EQ(arena.Allocate(8, 4), first);
  arena.Reset(true);
  EXPECT_EQ(arena.GetBlockCount(), 0u);
  arena.Allocate(8, 4);
  EXPECT_EQ(arena.GetBlockCount(), 1u);
  arena.Reset(true);
  arena.Reset(true);  // empty: nothing to do
  EXPECT_EQ(arena.GetBlockCount(), 0u);
}

// GetFrameArena returns one shared instance with 0x20000-byte blocks. Resetting around the check
// keeps earlier tests' allocations from moving p and leaves the shared arena rewound for later
// tests.
TEST(FrameArena, IsOneArenaOf128KBBlocks) {
  BlockArena& arena = GetFrameArena();
  EXPECT_EQ(&arena, &GetFrameArena());
  EXPECT_EQ(arena.GetDefaultBlockSize(), 0x20000u);
  arena.Reset(false);
  void* p = arena.Allocate(16, 4);
  arena.Reset(false);
  EXPECT_EQ(arena.Allocate(16, 4), p);
  arena.Reset(false);
}

// Allocate takes only a size and rounds each result to alignof(std::max_align_t). Three bytes
// still occupy a full alignment step, so b lands exactly one step after a.
TEST(TemporaryAllocator, ServesAlignedMemoryFromTheArena) {
  BlockArena arena(1024);
  TemporaryAllocator allocator(arena);
  char* a = static_cast<char*>(allocator.Allocate(3));
  char* b = static_cast<char*>(allocator.Allocate(sizeof(long double)));
  EXPECT_EQ(Address(a) % alignof(std::max_align_t), 0u);
  EXPECT_EQ(Address(b) % alignof(std::max_align_t), 0u);
  EXPECT_EQ(b - a, static_cast<ptrdiff_t>(alignof(std::max_align_t)));
  // Deallocate leaves the arena untouched, so the next request continues after b instead of
  // reusing a.
  allocator.Deallocate(a);  // the memory stays with the arena
  // The expected address assumes a long double fits within one alignment step.
  EXPECT_EQ(allocator.Allocate(1), b + alignof(std::max_align_t));
  // Even a 1 MiB request is not refused; the arena grows instead.
  EXPECT_FALSE(allocator.RefusesAllocation(1 << 20, nullptr));
  EXPECT_TRUE(allocator.Owns(a, 3));
  // Every request so far fits in the single 1024-byte block.
  EXPECT_EQ(arena.GetBlockCount(), 1u);
}

// Collects every text the console sink receives while a MemoryPoolTest runs.
std::string gReports;
void CaptureReports(const char* text) { gReports += text; }

class MemoryPoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gReports.clear();
    // Keeps the previous sink so TearDown can put it back.
    m_Previous = SetConsoleSink(&CaptureReports);
  }
  void TearDown() override { SetConsoleSink(m_Previous); }

 private:
  ConsoleSink m_Previous = nullptr;
};

// The block size is rounded up to a multiple of sizeof(void*), with one pointer as the minimum.
// With 8-byte pointers, 20 becomes 24, 28 becomes 32, and 56 stays 56.
TEST_F(MemoryPoolTest, BlocksArePointerSizedAndPointerAligned) {
  const struct {
    size_t requested, expected;
  } cases[] = {{2, sizeof(void*)}, {sizeof(void*), sizeof(void*)}, {20, 24}, {28, 32}, {56, 56}};
  for (const auto& c : cases) {
    MemoryPool pool(false, "test", c.requested, 0x1000);
    EXPECT_EQ(pool.GetBlockSize(), c.expected) << c.requested;
    // Blocks per bubble is the bubble size divided by the block size, rounding down. For example,
    // 0x1000/24 gives 170.
    EXPECT_EQ(pool.GetBlocksPerBubble(), 0x1000 / c.expected);
    // Construction already allocates the first bubble, before any Allocate call.
    EXPECT_EQ(pool.GetBubbleCount(), 1u);
    void* block = pool.Allocate();
    EXPECT_EQ(Address(block) % alignof(void*), 0u);
  }
}

// Uses 16-byte blocks, four per bubble. Untouched blocks are handed out in rising address order.
// Freed blocks are reused last-in first-out, so freeing a then b returns b, then a, then the
// untouched block at a+32.
TEST_F(MemoryPoolTest, HandsOutInAddressOrderAndReusesLastFreedFirst) {
  MemoryPool pool(true, "test", 16, 16 * 4);
  char* a = static_cast<char*>(pool.Allocate());
  char* b = static_cast<char*>(pool.Allocate());
  EXPECT_EQ(b, a + 16);
  pool.Deallocate(a);
  pool.Deallocate(b);
  pool.Deallocate(nullptr);  // ignored
  EXPECT_EQ(pool.Allocate(), b);
  EXPECT_EQ(pool.Allocate(), a);
  EXPECT_EQ(pool.Allocate(), a + 32);
}

// With 3 blocks per bubble, 7 distinct blocks need three bubbles. DeallocateAll releases them all,
// and the next Allocate creates one bubble again.
TEST_F(MemoryPoolTest, GrowsByBubblesWhenExhausted) {
  MemoryPool pool(false, "test", 8, 8 * 3);
  std::set<void*> blocks;
  for (int i = 0; i < 7; ++i) blocks.insert(pool.Allocate());
  EXPECT_EQ(blocks.size(), 7u);
  EXPECT_EQ(pool.GetBubbleCount(), 3u);
  pool.DeallocateAll();
  EXPECT_EQ(pool.GetBubbleCount(), 0u);
  EXPECT_NE(pool.Allocate(), nullptr);
  EXPECT_EQ(pool.GetBubbleCount(), 1u);
  EXPECT_EQ(gReports, "");
}

// Allocate with a size succeeds up to the 24-byte block size and returns null above it, printing a
// report.
TEST_F(MemoryPoolTest, RefusesRequestsLargerThanABlock) {
  MemoryPool pool(false, "test", 24, 0x400);
  EXPECT_NE(pool.Allocate(24), nullptr);
  EXPECT_EQ(pool.Allocate(25), nullptr);
  // Only the start of the report is compared, up to the line label; the number after it is not
  // checked.
  const char* expected = "requested larger amount than block size!\n \n(Filename: Runtime/Utilities/MemoryPool Line: ";
  EXPECT_EQ(gReports.rfind(expected, 0), 0u) << gReports;
}

// Refuses requests above a limit and remembers what it handed out.
class SmallOnlyAllocator : public BaseAllocator {
 public:
  // Forwards to the default allocator and records the pointer so Owns and Deallocate can check it.
  void* Allocate(size_t size) override {
    void* p = GetDefaultAllocator().Allocate(size);
    m_Owned.insert(p);
    return p;
  }
  void Deallocate(void* p) override {
    // Erasing exactly one entry proves the pointer came from this allocator and was not freed
    // twice.
    EXPECT_EQ(m_Owned.erase(p), 1u) << "freed memory it does not own";
    GetDefaultAllocator().Deallocate(p);
  }
  // Anything above 64 bytes is refused, which makes LabelAllocator fall back to the default
  // allocator.
  bool RefusesAllocation(size_t size, const void*) const override { return size > 64; }
  // The const_cast is needed only because the set is keyed by non-const pointers.
  bool Owns(const void* p, size_t) const override { return m_Owned.count(const_cast<void*>(p)) != 0; }
  size_t OwnedCount() const { return m_Owned.size(); }

 private:
  std::set<void*> m_Owned;
};

// reserve(4) fits under the 64-byte limit, so small serves it. Growing to 100 ints exceeds the
// limit, so the buffer comes from the default allocator and the flag is set. The old block, which
// small owns, is returned to small.
TEST(LabelAllocator, RefusedRequestsGoToTheDefaultAllocatorAndBackThere) {
  SmallOnlyAllocator small;
  {
    std::vector<int, LabelAllocator<int>> values{LabelAllocator<int>(&small)};
    values.reserve(4);
    EXPECT_EQ(small.OwnedCount(), 1u);
    EXPECT_FALSE(values.get_allocator().HasUsedDefaultAllocator());
    for (int i = 0; i < 100; ++i) values.push_back(i);  // outgrows the small allocator
    EXPECT_TRUE(values.get_allocator().HasUsedDefaultAllocator());
    EXPECT_EQ(small.OwnedCount(), 0u) << "the small block went back to its owner";
    EXPECT_EQ(values.get_allocator().GetAllocator(), &small);
    EXPECT_EQ(values[99], 99);
  }
  // Destroying the vector must not route the default-allocator buffer through small, whose
  // Deallocate would fail the EXPECT.
  EXPECT_EQ(small.OwnedCount(), 0u);
}

// A LabelAllocator made without an allocator points at the process default allocator, which
// refuses nothing, not even 1 GiB.
TEST(LabelAllocator, DefaultsToTheProcessAllocator) {
  std::vector<int, LabelAllocator<int>> values(10, 3);
  EXPECT_EQ(values.get_allocator().GetAllocator(), &GetDefaultAllocator());
  EXPECT_FALSE(values.get_allocator().HasUsedDefaultAllocator());
  KorvoDefaultAllocator& heap = GetDefaultAllocator();
  EXPECT_FALSE(heap.RefusesAllocation(1 << 30, nullptr));
  EXPECT_EQ(heap.GetAllocatedMemorySize(), 0u);
}

}  // namespace
