/*
 * Appends bytes to a writable cache through one pinned block: Write copies inside it, and a write
 * reaching the block's end goes in pieces of at most one block, each finishing the current block
 * and pinning the block of the new position. CompleteWriting drops the pin before fixing the
 * length.
 */
#include "Runtime/Serialize/CacheWriter.h"

#include <algorithm>

#include "Runtime/Serialize/CacheBase.h"

CacheWriter::~CacheWriter() {
  // Drops a pin left when CompleteWriting was not called; that call sets m_Block to -1, so no
  // block is unlocked twice.
  if (m_Block >= 0) m_Cache->UnlockBlock(static_cast<size_t>(m_Block));
}

void CacheWriter::Init(CacheBase& cache) {
  if (m_Block >= 0) m_Cache->UnlockBlock(static_cast<size_t>(m_Block));
  m_Block = -1;
  m_Cache = &cache;
  m_Position = 0;
  PinBlock(0);
}

void CacheWriter::PinBlock(size_t block) {
  if (m_Block >= 0) m_Cache->UnlockBlock(static_cast<size_t>(m_Block));
  uint8_t* begin = nullptr;
  uint8_t* end = nullptr;
  m_Cache->LockBlockForWrite(block, &begin, &end);
  m_Block = static_cast<ptrdiff_t>(block);
  m_Data = begin;
  m_BlockStart = block * m_Cache->GetBlockSize();
  m_BlockEnd = m_BlockStart + static_cast<size_t>(end - begin);
}

void CacheWriter::WriteSlow(const uint8_t* source, size_t size) {
  const size_t position = m_Position;
  const size_t fits = m_BlockEnd > position ? std::min(size, m_BlockEnd - position) : 0;
  if (fits > 0) std::memcpy(m_Data + (position - m_BlockStart), source, fits);
  const size_t target = position + size;
  // Example with 256-byte blocks: position 250 and size 10 copy 6 bytes here, then pin block 1 at
  // 256 and put the other 4 bytes at its start.
  PinBlock(target / m_Cache->GetBlockSize());
  m_Position = target;
  // A cache that cannot be written gives blocks without storage; its
  // FinishWriting then fails, which the caller reports.
  const size_t rest = size - fits;
  if (rest > 0 && m_Data != nullptr) std::memcpy(m_Data, source + fits, rest);
}

void CacheWriter::WritePieces(const void* source, size_t size) {
  const uint8_t* in = static_cast<const uint8_t*>(source);
  const size_t blockSize = m_Cache->GetBlockSize();
  while (size > 0) {
    const size_t piece = std::min(size, blockSize);
    WriteSlow(in, piece);
    in += piece;
    size -= piece;
  }
}

void CacheWriter::Align() {
  static const uint8_t kZeros[4] = {0, 0, 0, 0};
  // Example: 10 bytes past the block start gives 2, so 2 zero bytes are written.
  const size_t misalignment = (m_Position - m_BlockStart) & 3;
  if (misalignment != 0) Write(kZeros, 4 - misalignment);
}

bool CacheWriter::CompleteWriting() {
  if (m_Block >= 0) m_Cache->UnlockBlock(static_cast<size_t>(m_Block));
  m_Block = -1;
  return m_Cache->FinishWriting(m_Position);
}
