#pragma once
// A growable array of bits stored in 32-bit words. Bit i lives in word i / 32
// at position i % 32 (bit 0 least significant). The bits of the last word at
// or above the bit count are always 0.
#include <cstddef>
#include <cstdint>

class BitArray;

// Assignable reference to one bit of a BitArray.
class BitReference {
 public:
  BitReference(BitArray& array, size_t index) : m_Array(array), m_Index(index) {}
  void Assign(bool value);
  BitReference& operator=(bool value) {
    Assign(value);
    return *this;
  }
  operator bool() const;

 private:
  BitArray& m_Array;
  size_t m_Index;
};

class BitArray {
 public:
  BitArray() = default;
  explicit BitArray(size_t count) { Init(count); }
  ~BitArray();
  BitArray(const BitArray& other);
  BitArray& operator=(const BitArray& other);
  BitArray(BitArray&& other) noexcept;
  BitArray& operator=(BitArray&& other) noexcept;

  // Sets the bit count and clears every bit; 0 allocates nothing.
  void Init(size_t count);
  // Changes the bit count, keeping the common bits; added bits take value.
  void Resize(size_t count, bool value = false);

  void Set(size_t i) { m_Words[i >> 5] |= 1u << (i & 31); }
  void Reset(size_t i) { m_Words[i >> 5] &= ~(1u << (i & 31)); }
  void Set(size_t i, bool value) {
    if (value)
      Set(i);
    else
      Reset(i);
  }
  bool Test(size_t i) const { return (m_Words[i >> 5] >> (i & 31)) & 1u; }
  bool operator[](size_t i) const { return Test(i); }
  BitReference operator[](size_t i) { return BitReference(*this, i); }

  size_t size() const { return m_BitCount; }
  size_t GetWordCount() const { return m_WordCount; }
  const uint32_t* GetWords() const { return m_Words; }

 private:
  void ClearUnusedBits();

  uint32_t* m_Words = nullptr;  // owned; null when empty
  size_t m_BitCount = 0;
  size_t m_WordCount = 0;
};

inline void BitReference::Assign(bool value) { m_Array.Set(m_Index, value); }
inline BitReference::operator bool() const { return static_cast<const BitArray&>(m_Array).Test(m_Index); }
