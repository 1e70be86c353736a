/*
 * Reads copy out from the read position up to the bytes written; writes append after them, moving
 * everything into a larger owned buffer when the write would reach the capacity. The typed readers
 * go through ReadBuffer.
 */
#include "Runtime/Filters/Mesh/MemoryStream.h"

#include <cstring>

MemoryStream::MemoryStream(const uint8_t* data, uint32_t size)
    : m_OwnsBuffer(false), m_WritePosition(size), m_Capacity(size), m_Buffer(const_cast<uint8_t*>(data)) {}

MemoryStream::MemoryStream(uint32_t capacity)
    : m_OwnsBuffer(true), m_Capacity(capacity), m_Buffer(capacity ? new uint8_t[capacity] : nullptr) {}

MemoryStream::~MemoryStream() {
  if (m_OwnsBuffer) delete[] m_Buffer;
}

// Reads stop at the bytes written, not at the capacity: the tail of the
// buffer was never written.
bool MemoryStream::ReadBuffer(void* destination, uint32_t size) {
  // The read position only advances by sizes that fit, so it never passes the write position and
  // this difference cannot wrap. A short read moves nothing.
  if (size > m_WritePosition - m_ReadPosition) {
    m_ShortRead = true;
    return false;
  }
  if (size) std::memcpy(destination, m_Buffer + m_ReadPosition, size);
  m_ReadPosition += size;
  return true;
}

void MemoryStream::StoreBuffer(const void* source, uint32_t size) {
  if (size == 0) return;
  if (static_cast<uint64_t>(m_WritePosition) + size >= m_Capacity) {
    // For example, 4000 bytes written of 4096 plus a 200-byte write gives 8192; a 10000-byte write
    // adds 20000.
    const uint64_t growth = size <= 4096 ? 4096 : 2ull * size;
    const uint64_t capacity = m_Capacity + growth;
    // A capacity past 32 bits leaves the stream as it was and drops the write.
    if (capacity > 0xFFFFFFFFull) return;
    uint8_t* buffer = new uint8_t[capacity];
    if (m_WritePosition) std::memcpy(buffer, m_Buffer, m_WritePosition);
    // Borrowed bytes are copied, not freed, and the stream owns its buffer from here on.
    if (m_OwnsBuffer) delete[] m_Buffer;
    m_Buffer = buffer;
    m_Capacity = static_cast<uint32_t>(capacity);
    m_OwnsBuffer = true;
  }
  std::memcpy(m_Buffer + m_WritePosition, source, size);
  m_WritePosition += size;
}

namespace {
template <class T>
T Read(MemoryStream& stream) {
  // Zero-initialised, so a short read answers 0; only HadShortRead tells it apart from a stored
  // zero.
  T value{};
  stream.ReadBuffer(&value, sizeof(T));
  return value;
}
}  // namespace

uint8_t MemoryStream::ReadByte() { return Read<uint8_t>(*this); }
uint16_t MemoryStream::ReadWord() { return Read<uint16_t>(*this); }
uint32_t MemoryStream::ReadDword() { return Read<uint32_t>(*this); }
float MemoryStream::ReadFloat() { return Read<float>(*this); }
double MemoryStream::ReadDouble() { return Read<double>(*this); }
