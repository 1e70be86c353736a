#pragma once
// The read cursor of the binary reader: streams one object's bytes out of a
// CacheBase, pinning one block at a time, and keeps every read inside the
// permitted range [lowest, highest). A read that would leave the range (or
// the stream, or hit a block that could not be read) reports the file as
// corrupted once; it and every later read through this reader yield zero
// bytes and the position stops moving.
#include <cstddef>
#include <cstdint>
#include <cstring>

class CacheBase;
class ResourceImage;

// A block that one reader left pinned for the next reader of the same
// cache. The objects of a file lie one after another, most of them in the
// block of the one before, so handing the pin on spares locking and
// unlocking that block for every object. Only complete blocks of readable
// data are held (their bytes cannot change while pinned). The holder
// releases the block before the cache goes away.
class CacheBlockPin {
 public:
  CacheBlockPin() = default;
  ~CacheBlockPin() { Release(); }
  CacheBlockPin(const CacheBlockPin&) = delete;
  CacheBlockPin& operator=(const CacheBlockPin&) = delete;

  // Unlocks the held block, if any.
  void Release();
  bool IsHeld() const { return m_Cache != nullptr; }

 private:
  friend class CacheReader;
  CacheBase* m_Cache = nullptr;  // null when nothing is held
  size_t m_Block = 0;
  size_t m_BlockSize = 0;
  uint8_t* m_Data = nullptr;
};

class CacheReader {
 public:
  CacheReader() = default;
  ~CacheReader();
  CacheReader(const CacheReader&) = delete;
  CacheReader& operator=(const CacheReader&) = delete;

  // Covers [start, start + size) of the cache, pins the block of start and
  // places the cursor at start. The cache is not owned. alignOrigin is where
  // the serialized file begins in the cache: its writer padded relative to
  // the file's own start, which a file embedded in a container (a download's
  // decompressed data) need not place at a multiple of 4.
  // With held given, a block held there is taken over when it is the one of
  // start, and released otherwise.
  void Init(CacheBase& cache, size_t start, size_t size, size_t alignOrigin = 0, CacheBlockPin* held = nullptr);

  void Read(void* destination, size_t size) {
    if (m_BlockLimit >= m_Position && m_BlockLimit - m_Position >= size) {
      std::memcpy(destination, m_Data + (m_Position - m_BlockStart), size);
      m_Position += size;
      return;
    }
    ReadLarge(destination, size);
  }
  // The address of the next size bytes when they lie in the pinned block
  // (the cursor then moves past them); null otherwise, the cursor unmoved.
  // Lets a reader copy a run of bytes once instead of through a buffer.
  const uint8_t* ReadInPlace(size_t size) {
    if (m_BlockLimit >= m_Position && m_BlockLimit - m_Position >= size) {
      const uint8_t* bytes = m_Data + (m_Position - m_BlockStart);
      m_Position += size;
      return bytes;
    }
    return nullptr;
  }
  template <class T>
  void ReadValue(T& value) {
    Read(&value, sizeof(T));
  }
  void Skip(size_t size);
  void SetPosition(size_t position);
  size_t GetPosition() const { return m_Position; }
  // Moves to the next multiple of 4 counted from the alignment origin.
  void Align() {
    if (!m_OutOfBounds) m_Position += (4 - (m_Position - m_AlignOrigin) % 4) % 4;
  }
  // Checks the position, releases the pinned block and answers the final
  // position. The reader must be initialised again before further use.
  // With keep given and empty, a complete readable block stays pinned in it
  // for the next reader instead of being released.
  size_t End(CacheBlockPin* keep = nullptr);

  // True when size more bytes lie inside the permitted range at the cursor.
  // Otherwise reports the corruption (once) and answers false; callers use it
  // before allocating from a count read out of the data.
  bool CheckReadable(uint64_t size) {
    // Within the pinned block's readable part, which never passes the
    // permitted range or the stream, and is empty once out of bounds.
    if (m_BlockLimit >= m_Position && m_BlockLimit - m_Position >= size) return true;
    return CheckBounds(m_Position, size);
  }
  // A count read from the data is negative: reports the corruption (once).
  void ReportNegativeCount();
  // The address of [offset, offset + size) inside the image, which must lie
  // wholly inside it; null (and a report) otherwise or without an image.
  const void* GetResourceImageData(const ResourceImage* image, int64_t offset, int64_t size);

  bool IsOutOfBounds() const { return m_OutOfBounds; }
  CacheBase* GetCache() const { return m_Cache; }
  size_t GetLowestPosition() const { return m_Lowest; }
  size_t GetHighestPosition() const { return m_Highest; }

 private:
  void ReadLarge(void* destination, size_t size);
  // Reads size bytes from the current position, re-pinning at most once.
  void ReadSlow(void* destination, size_t size);
  bool CheckBounds(size_t position, uint64_t size);
  // Pins block; false (after the corruption report) when it cannot be read.
  bool PinBlock(size_t block);
  void UnpinBlock();
  void ReportCorruption(const char* detail);

  size_t m_Position = 0;    // absolute cursor
  uint8_t* m_Data = nullptr;  // bytes of the pinned block
  size_t m_BlockStart = 0;  // absolute position of m_Data[0]
  size_t m_BlockLimit = 0;  // absolute end of the readable part of the block
  CacheBase* m_Cache = nullptr;
  ptrdiff_t m_Block = -1;   // pinned block, -1 when none
  size_t m_BlockSize = 0;
  size_t m_Lowest = 0;
  size_t m_Highest = 0;     // exclusive
  size_t m_AlignOrigin = 0;
  size_t m_StreamLength = 0;  // the cache's length when the reader was initialised
  bool m_BlockComplete = false;  // the pinned block is readable and of the full block size
  bool m_OutOfBounds = false;
};
