/*
 * Owns a word array sized by WordsFor, and every path that changes the bit count leaves the bits
 * above it in the last word at 0.
 */
#include "Runtime/Utilities/BitArray.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {
// Rounds up: 33 bits need 2 words, 0 bits need none.
size_t WordsFor(size_t bits) { return (bits + 31) / 32; }
}  // namespace

BitArray::~BitArray() { delete[] m_Words; }

BitArray::BitArray(const BitArray& other) : m_BitCount(other.m_BitCount), m_WordCount(other.m_WordCount) {
  if (m_WordCount != 0) {
    m_Words = new uint32_t[m_WordCount];
    std::memcpy(m_Words, other.m_Words, m_WordCount * sizeof(uint32_t));
  }
}

BitArray& BitArray::operator=(const BitArray& other) {
  if (this != &other) {
    // Copying first leaves this object unchanged if allocation throws.
    BitArray copy(other);
    *this = std::move(copy);
  }
  return *this;
}

BitArray::BitArray(BitArray&& other) noexcept
    : m_Words(other.m_Words), m_BitCount(other.m_BitCount), m_WordCount(other.m_WordCount) {
  other.m_Words = nullptr;
  other.m_BitCount = 0;
  other.m_WordCount = 0;
}

BitArray& BitArray::operator=(BitArray&& other) noexcept {
  if (this != &other) {
    delete[] m_Words;
    m_Words = other.m_Words;
    m_BitCount = other.m_BitCount;
    m_WordCount = other.m_WordCount;
    other.m_Words = nullptr;
    other.m_BitCount = 0;
    other.m_WordCount = 0;
  }
  return *this;
}

void BitArray::Init(size_t count) {
  delete[] m_Words;
  m_Words = nullptr;
  m_BitCount = count;
  m_WordCount = WordsFor(count);
  if (m_WordCount != 0) m_Words = new uint32_t[m_WordCount]();
}

void BitArray::Resize(size_t count, bool value) {
  if (count == m_BitCount) return;
  if (count == 0) {
    delete[] m_Words;
    m_Words = nullptr;
    m_BitCount = 0;
    m_WordCount = 0;
    return;
  }
  const size_t newWordCount = WordsFor(count);
  uint32_t* words = new uint32_t[newWordCount];
  // Shrinking copies only the words still needed, and ClearUnusedBits then zeroes old bits above
  // the new count. Growing 10 bits to 40 with value true fills word 1 with ones and sets bits 10
  // to 31 of word 0; the final mask keeps bits 0 to 7 of word 1, since 40 & 31 is 8.
  if (count < m_BitCount) {
    std::memcpy(words, m_Words, newWordCount * sizeof(uint32_t));
  } else {
    if (m_WordCount != 0) std::memcpy(words, m_Words, m_WordCount * sizeof(uint32_t));
    std::fill(words + m_WordCount, words + newWordCount, value ? 0xFFFFFFFFu : 0u);
    // The tail of the old last word was kept clear; it now belongs to the array.
    for (size_t i = m_BitCount; i < m_WordCount * 32; ++i) {
      if (value)
        words[i >> 5] |= 1u << (i & 31);
      else
        words[i >> 5] &= ~(1u << (i & 31));
    }
  }
  delete[] m_Words;
  m_Words = words;
  m_BitCount = count;
  m_WordCount = newWordCount;
  ClearUnusedBits();
}

void BitArray::ClearUnusedBits() {
  const size_t used = m_BitCount & 31;
  // A count that is a multiple of 32 fills the last word, and skipping it avoids the mask (1u <<
  // 0) - 1, which would clear the whole word.
  if (m_WordCount != 0 && used != 0) m_Words[m_WordCount - 1] &= (1u << used) - 1u;
}
