#pragma once
// MemoryStream: the engine's byte stream for the physics kit's cooking.
// Writing appends (growing by 4096 bytes for small writes, by twice the
// write for large ones); reading has its own position and stops at the
// bytes written: a read past them copies nothing and answers false, so a
// short or empty stream never reads as data.
#include <cstdint>
#include <vector>

#include "Platform/PhysicsKit/PhysicsKit.h"

class MemoryStream : public physkit::Stream {
 public:
  // Reads the given bytes (not owned) as if written; without data, an empty
  // stream of the given capacity.
  MemoryStream(const uint8_t* data, uint32_t size);
  explicit MemoryStream(uint32_t capacity = 0);
  ~MemoryStream() override;
  MemoryStream(const MemoryStream&) = delete;
  MemoryStream& operator=(const MemoryStream&) = delete;

  bool ReadBuffer(void* destination, uint32_t size) override;
  void StoreBuffer(const void* source, uint32_t size) override;

  uint8_t ReadByte();
  uint16_t ReadWord();
  uint32_t ReadDword();
  float ReadFloat();
  double ReadDouble();
  void StoreByte(uint8_t value) { StoreBuffer(&value, 1); }
  void StoreWord(uint16_t value) { StoreBuffer(&value, 2); }
  void StoreDword(uint32_t value) { StoreBuffer(&value, 4); }
  void StoreFloat(float value) { StoreBuffer(&value, 4); }
  void StoreDouble(double value) { StoreBuffer(&value, 8); }

  uint32_t GetCapacity() const { return m_Capacity; }
  uint32_t GetWritten() const { return m_WritePosition; }
  uint32_t GetReadPosition() const { return m_ReadPosition; }
  // Whether the last read came up short.
  bool HadShortRead() const { return m_ShortRead; }

 private:
  bool m_OwnsBuffer;
  uint32_t m_ReadPosition = 0;
  uint32_t m_WritePosition = 0;
  uint32_t m_Capacity = 0;
  uint8_t* m_Buffer = nullptr;
  bool m_ShortRead = false;
};
