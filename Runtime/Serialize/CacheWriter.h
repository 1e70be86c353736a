#pragma once
// The write cursor of the binary writer: appends bytes to a writable
// CacheBase, one pinned block at a time.
#include <cstddef>
#include <cstdint>
#include <cstring>

class CacheBase;

class CacheWriter {
 public:
  CacheWriter() = default;
  ~CacheWriter();
  CacheWriter(const CacheWriter&) = delete;
  CacheWriter& operator=(const CacheWriter&) = delete;

  // Starts writing at position 0 of the cache (not owned).
  void Init(CacheBase& cache);

  void Write(const void* source, size_t size) {
    if (m_Position + size < m_BlockEnd) {
      std::memcpy(m_Data + (m_Position - m_BlockStart), source, size);
      m_Position += size;
      return;
    }
    WritePieces(source, size);
  }
  template <class T>
  void WriteValue(const T& value) {
    Write(&value, sizeof(T));
  }
  // Appends zero bytes up to the next multiple of 4.
  void Align();
  size_t GetPosition() const { return m_Position; }
  // Releases the pinned block and fixes the written length in the cache;
  // answers the cache's success.
  bool CompleteWriting();

 private:
  void WritePieces(const void* source, size_t size);
  // Writes a piece of at most one block, moving to the next block.
  void WriteSlow(const uint8_t* source, size_t size);
  void PinBlock(size_t block);

  size_t m_Position = 0;
  uint8_t* m_Data = nullptr;
  size_t m_BlockStart = 0;
  size_t m_BlockEnd = 0;
  ptrdiff_t m_Block = -1;
  CacheBase* m_Cache = nullptr;
};
