#include "Runtime/Serialize/CacheReader.h"

#include <algorithm>
#include <string>

#include "Runtime/Serialize/CacheBase.h"
#include "Runtime/Serialize/ResourceImage.h"
#include "Runtime/Utilities/LogAssert.h"

namespace {
constexpr int kCorruptionMode = kError | kFatal | kReportBug;  // 0x8011
// The cache readers and resource images report under one source name.
constexpr const char* kCacheSource = "Runtime/Serialize/CacheWrap";
}

void CacheBlockPin::Release() {
  if (m_Cache != nullptr) m_Cache->UnlockBlock(m_Block);
  m_Cache = nullptr;
  m_Data = nullptr;
}

CacheReader::~CacheReader() { UnpinBlock(); }

void CacheReader::Init(CacheBase& cache, size_t start, size_t size, size_t alignOrigin, CacheBlockPin* held) {
  UnpinBlock();
  m_AlignOrigin = alignOrigin;
  m_Cache = &cache;
  const bool holdsCache = held != nullptr && held->m_Cache == &cache;
  m_BlockSize = holdsCache ? held->m_BlockSize : cache.GetBlockSize();
  // A reader covers data that is complete: the length stays as it is while
  // the reader is in use.
  m_StreamLength = cache.GetStreamLength();
  m_Lowest = start;
  m_Highest = start + size;
  m_OutOfBounds = false;
  m_Position = start;
  const size_t block = start / m_BlockSize;
  if (holdsCache && held->m_Block == block) {
    // The held block is complete and readable: taken over as it is.
    m_Block = static_cast<ptrdiff_t>(block);
    m_Data = held->m_Data;
    m_BlockStart = block * m_BlockSize;
    m_BlockLimit = std::min(m_BlockStart + m_BlockSize, m_Highest);
    if (m_BlockLimit < m_BlockStart) m_BlockLimit = m_BlockStart;
    m_BlockComplete = true;
    held->m_Cache = nullptr;
    held->m_Data = nullptr;
    return;
  }
  if (held != nullptr) held->Release();
  PinBlock(block);
}

void CacheReader::ReportCorruption(const char* detail) {
  const std::string message = "The file '" + m_Cache->GetStreamName() +
                              "' is corrupted! Remove it and launch korvo again!\n" + detail;
  ReportLogMessageString(message, 0, kCacheSource, __LINE__, kCorruptionMode);
  m_OutOfBounds = true;
  // No fast path succeeds once the reader is out of bounds.
  m_BlockLimit = 0;
}

bool CacheReader::CheckBounds(size_t position, uint64_t size) {
  if (m_OutOfBounds) return false;
  const uint64_t end = static_cast<uint64_t>(position) + size;
  // One report per reader, for whichever limit is crossed first.
  if (end < size || m_StreamLength < end || m_Highest < end || position < m_Lowest) {
    ReportCorruption("[Position out of bounds!]");
    return false;
  }
  return true;
}

void CacheReader::ReportNegativeCount() {
  if (!m_OutOfBounds) ReportCorruption("[Position out of bounds!]");
}

void CacheReader::UnpinBlock() {
  if (m_Block >= 0) m_Cache->UnlockBlock(static_cast<size_t>(m_Block));
  m_Block = -1;
  m_Data = nullptr;
  m_BlockStart = m_BlockLimit = 0;
  m_BlockComplete = false;
}

bool CacheReader::PinBlock(size_t block) {
  if (m_Block >= 0 && static_cast<size_t>(m_Block) == block) return true;
  UnpinBlock();
  uint8_t* begin = nullptr;
  uint8_t* end = nullptr;
  const bool readable = m_Cache->LockBlock(block, &begin, &end);
  m_Block = static_cast<ptrdiff_t>(block);
  // A block past the stream's end may come without storage; empty reads
  // still need a valid address.
  static uint8_t emptyBlock[1];
  m_Data = begin != nullptr ? begin : emptyBlock;
  if (begin == nullptr) end = nullptr;
  m_BlockComplete = readable && begin != nullptr && static_cast<size_t>(end - begin) == m_BlockSize;
  m_BlockStart = block * m_BlockSize;
  // Fast reads never pass the permitted range: the limit is clipped to it on
  // every pin, so anything beyond goes through the bounds check.
  m_BlockLimit = std::min(m_BlockStart + static_cast<size_t>(end - begin), m_Highest);
  if (m_BlockLimit < m_BlockStart) m_BlockLimit = m_BlockStart;
  if (!readable) {
    // A block that failed to read holds no data worth using.
    if (!m_OutOfBounds) ReportCorruption("[Failed to read data!]");
    return false;
  }
  if (m_OutOfBounds) m_BlockLimit = 0;
  return true;
}

void CacheReader::SetPosition(size_t position) {
  if (!CheckBounds(position, 0)) return;
  if (!PinBlock(position / m_BlockSize)) return;
  m_Position = position;
}

void CacheReader::Skip(size_t size) {
  if (!m_OutOfBounds && m_BlockLimit >= m_Position && m_BlockLimit - m_Position >= size) {
    m_Position += size;
    return;
  }
  SetPosition(m_Position + size);
}

void CacheReader::ReadSlow(void* destination, size_t size) {
  uint8_t* out = static_cast<uint8_t*>(destination);
  const size_t position = m_Position;
  if (!CheckBounds(position, size)) {
    std::memset(out, 0, size);
    return;
  }
  SetPosition(position);
  if (m_OutOfBounds) {
    std::memset(out, 0, size);
    return;
  }
  const size_t inBlock = std::min(size, m_BlockLimit - position);
  std::memcpy(out, m_Data + (position - m_BlockStart), inBlock);
  if (inBlock < size) {
    // The value straddles two blocks.
    SetPosition(position + inBlock);
    const size_t rest = size - inBlock;
    if (m_OutOfBounds || m_BlockLimit - m_Position < rest) {
      if (!m_OutOfBounds) ReportCorruption("[Failed to read data!]");
      std::memset(out + inBlock, 0, rest);
      return;
    }
    std::memcpy(out + inBlock, m_Data + (m_Position - m_BlockStart), rest);
    m_Position = position + size;
    return;
  }
  m_Position = position + size;
}

void CacheReader::ReadLarge(void* destination, size_t size) {
  uint8_t* out = static_cast<uint8_t*>(destination);
  if (!CheckBounds(m_Position, size)) {
    std::memset(out, 0, size);
    return;
  }
  size_t remaining = size;
  const size_t offsetInBlock = m_Position % m_BlockSize;
  if (offsetInBlock != 0) {
    const size_t piece = std::min(remaining, m_BlockSize - offsetInBlock);
    ReadSlow(out, piece);
    out += piece;
    remaining -= piece;
  }
  // Whole blocks go straight from the cache's source into the destination.
  const size_t limit = std::min(m_Position + remaining, m_StreamLength);
  const size_t wholeBlocks = limit > m_Position ? (limit - m_Position) / m_BlockSize : 0;
  if (wholeBlocks > 0 && !m_OutOfBounds) {
    const size_t bytes = wholeBlocks * m_BlockSize;
    if (!m_Cache->ReadDirect(out, m_Position, bytes)) {
      ReportCorruption("[Failed to read data!]");
      std::memset(out, 0, remaining);
      return;
    }
    m_Position += bytes;
    out += bytes;
    remaining -= bytes;
  }
  while (remaining > 0) {
    const size_t piece = std::min(remaining, m_BlockSize);
    ReadSlow(out, piece);
    out += piece;
    remaining -= piece;
  }
}

size_t CacheReader::End(CacheBlockPin* keep) {
  const size_t position = m_Position;
  CheckBounds(position, 0);
  if (keep != nullptr && !keep->IsHeld() && m_Block >= 0 && m_BlockComplete) {
    keep->m_Cache = m_Cache;
    keep->m_Block = static_cast<size_t>(m_Block);
    keep->m_BlockSize = m_BlockSize;
    keep->m_Data = m_Data;
    m_Block = -1;
  }
  UnpinBlock();
  return position;
}

const void* CacheReader::GetResourceImageData(const ResourceImage* image, int64_t offset, int64_t size) {
  if (image == nullptr) {
    const std::string message = "Resource image for '" + m_Cache->GetStreamName() + "' couldn't be loaded!";
    ReportLogMessageString(message, 0, kCacheSource, __LINE__, kError);
    return nullptr;
  }
  // The offset and size come from the data: the range must lie inside the image.
  if (offset < 0 || size < 0 || static_cast<uint64_t>(offset) + static_cast<uint64_t>(size) > image->GetSize() ||
      (size > 0 && image->GetData() == nullptr)) {
    if (!m_OutOfBounds) ReportCorruption("[Resource image range out of bounds!]");
    return nullptr;
  }
  return image->GetData() + offset;
}
