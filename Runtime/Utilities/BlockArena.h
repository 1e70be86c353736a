#pragma once
// Bump allocation from a list of large blocks, freed only as a whole by
// Reset. Only the last block is allocated from; the rest of an earlier block
// is lost until the next reset. Not thread-safe: one thread at a time.
#include <cstddef>
#include <list>

class BlockArena {
 public:
  explicit BlockArena(size_t defaultBlockSize);
  ~BlockArena();
  BlockArena(const BlockArena&) = delete;
  BlockArena& operator=(const BlockArena&) = delete;

  // size bytes aligned to alignment (a power of two), valid until the next Reset.
  void* Allocate(size_t size, size_t alignment);
  // freeAll: free every block. Otherwise keep the first block and rewind it.
  void Reset(bool freeAll);

  size_t GetBlockCount() const { return m_Blocks.size(); }
  size_t GetDefaultBlockSize() const { return m_DefaultBlockSize; }

 private:
  struct Block {
    char* memory;
    char* cursor;
    size_t size;
    size_t alignment;  // of memory
  };
  Block& AddBlock(size_t size, size_t alignment);
  static void FreeBlock(Block& block);

  std::list<Block> m_Blocks;
  const size_t m_DefaultBlockSize;
};

// Block size of the frame arena.
constexpr size_t kFrameArenaBlockSize = 0x20000;

// Per-frame scratch memory; the player loop resets it (keeping the first
// block) once per frame, so nothing taken from it may outlive the frame.
BlockArena& GetFrameArena();
