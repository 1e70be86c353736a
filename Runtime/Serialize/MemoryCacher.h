#pragma once
// A cache over a byte vector owned by the caller, in 256-byte blocks. Used to
// write an object into a vector and to read it back (WriteObjectToVector,
// ReadObjectFromVector). Writing grows the vector; FinishWriting cuts it to
// the written length.
#include <vector>

#include "Runtime/Serialize/CacheBase.h"

class MemoryCacher : public CacheBase {
 public:
  static constexpr size_t kBlockSize = 256;

  // The vector is not owned and must outlive the cache; length is the
  // readable length (the vector's size when reading it).
  MemoryCacher(std::vector<uint8_t>& data, size_t length) : m_Data(data), m_Length(length) {}

  bool LockBlock(size_t block, uint8_t** begin, uint8_t** end) override;
  void LockBlockForWrite(size_t block, uint8_t** begin, uint8_t** end) override;
  void UnlockBlock(size_t block) override;
  bool FinishWriting(size_t totalLength) override;
  size_t GetStreamLength() const override { return m_Length; }
  bool ReadDirect(void* destination, size_t position, size_t size) override;
  size_t GetBlockSize() const override { return kBlockSize; }
  std::string GetStreamName() const override { return "MemoryStream"; }

  int GetLockCount() const { return m_LockCount; }

 private:
  std::vector<uint8_t>& m_Data;
  size_t m_Length;
  int m_LockCount = 0;
};
