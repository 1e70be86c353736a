/*
 * Allocate bumps the cursor of the last block, padded to the requested alignment, and opens a new
 * block when padding plus size do not fit. Reset frees blocks or rewinds the first one.
 */
#include "Runtime/Utilities/BlockArena.h"

#include <algorithm>
#include <cstdint>
#include <new>

namespace {
// Blocks start at least this aligned, and at the alignment of the request
// that opens them, so a fresh block never needs a gap.
constexpr size_t kBlockAlignment = alignof(std::max_align_t);

size_t GapFor(const char* cursor, size_t alignment) {
  const uintptr_t address = reinterpret_cast<uintptr_t>(cursor);
  // Rounds the address up to a multiple of alignment: a cursor of 0x1003 with alignment 8 gives a
  // gap of 5.
  return ((address + alignment - 1) & ~static_cast<uintptr_t>(alignment - 1)) - address;
}
}  // namespace

BlockArena::BlockArena(size_t defaultBlockSize) : m_DefaultBlockSize(defaultBlockSize) {}

BlockArena::~BlockArena() { Reset(true); }

BlockArena::Block& BlockArena::AddBlock(size_t size, size_t alignment) {
  Block block;
  // A request larger than the default gets a block of exactly its own size, for example 0x30000
  // bytes against the 0x20000 frame default.
  block.size = std::max(size, m_DefaultBlockSize);
  block.alignment = std::max(alignment, kBlockAlignment);
  block.memory = static_cast<char*>(::operator new[](block.size, std::align_val_t(block.alignment)));
  block.cursor = block.memory;
  m_Blocks.push_back(block);
  return m_Blocks.back();
}

// Aligned delete must receive the same alignment as the aligned new, which is why each block
// stores it.
void BlockArena::FreeBlock(Block& block) { ::operator delete[](block.memory, std::align_val_t(block.alignment)); }

void* BlockArena::Allocate(size_t size, size_t alignment) {
  if (m_Blocks.empty()) AddBlock(size, alignment);
  Block* block = &m_Blocks.back();
  size_t gap = GapFor(block->cursor, alignment);
  const size_t left = block->size - static_cast<size_t>(block->cursor - block->memory);
  if (gap + size > left) {
    block = &AddBlock(size, alignment);
    gap = 0;
  }
  char* result = block->cursor + gap;
  block->cursor = result + size;
  return result;
}

void BlockArena::Reset(bool freeAll) {
  if (m_Blocks.empty()) return;
  std::list<Block>::iterator first = m_Blocks.begin();
  std::list<Block>::iterator from = freeAll ? first : std::next(first);
  for (std::list<Block>::iterator it = from; it != m_Blocks.end(); ++it) FreeBlock(*it);
  m_Blocks.erase(from, m_Blocks.end());
  // Only the kept first block is rewound, and it keeps whatever size it was opened with.
  if (!freeAll) first->cursor = first->memory;
}

BlockArena& GetFrameArena() {
  static BlockArena arena(kFrameArenaBlockSize);
  return arena;
}
