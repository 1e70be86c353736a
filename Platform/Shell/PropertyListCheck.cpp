#include "Platform/Shell/PropertyListCheck.h"

#include <cstdint>
#include <cstring>

namespace shell {

namespace {

constexpr size_t kHeaderSize = 8;   // "bplist00"
constexpr size_t kTrailerSize = 32;

// Object markers: the high nibble is the kind, the low one its size or count
// (0xF: a count follows as an integer object).
enum : unsigned {
  kKindSimple = 0x0,  // null, false, true, fill
  kKindInteger = 0x1,
  kKindReal = 0x2,
  kKindDate = 0x3,
  kKindData = 0x4,
  kKindAscii = 0x5,
  kKindUtf16 = 0x6,
  kKindDictionary = 0xD,
};

class Reader {
 public:
  Reader(const unsigned char* bytes, size_t size) : m_Bytes(bytes), m_Size(size) {}

  bool Check(std::string& problem) {
    if (m_Size < kHeaderSize + kTrailerSize || std::memcmp(m_Bytes, "bplist00", kHeaderSize) != 0)
      return Fail(problem, "not a binary property list");
    const unsigned char* trailer = m_Bytes + m_Size - kTrailerSize;
    m_OffsetSize = trailer[6];
    m_RefSize = trailer[7];
    const uint64_t objectCount = BigEndian(trailer + 8, 8);
    const uint64_t top = BigEndian(trailer + 16, 8);
    const uint64_t tableOffset = BigEndian(trailer + 24, 8);
    if (m_OffsetSize < 1 || m_OffsetSize > 8 || m_RefSize < 1 || m_RefSize > 8)
      return Fail(problem, "its offset or reference size is not 1 to 8 bytes");
    m_TableEnd = m_Size - kTrailerSize;
    // Objects lie between the header and the offset table, which ends where
    // the trailer starts; counts are checked in division so nothing wraps.
    if (tableOffset < kHeaderSize || tableOffset > m_TableEnd || objectCount == 0 ||
        objectCount > (m_TableEnd - tableOffset) / m_OffsetSize)
      return Fail(problem, "its offset table lies outside the file");
    if (top >= objectCount) return Fail(problem, "its top object is not in the offset table");
    m_Table = m_Bytes + tableOffset;
    m_ObjectCount = objectCount;
    m_ObjectsEnd = static_cast<size_t>(tableOffset);

    size_t at = 0;
    if (!ObjectAt(top, at)) return Fail(problem, "an object offset lies outside the file");
    if (m_Bytes[at] >> 4 != kKindDictionary) return Fail(problem, "its top object is not a dictionary");
    uint64_t count = 0;
    size_t refs = 0;
    if (!Count(at, count, refs)) return Fail(problem, "the dictionary's size lies outside the file");
    if (count > (m_ObjectsEnd - refs) / 2 / m_RefSize) return Fail(problem, "the dictionary's entries lie outside the file");
    for (uint64_t i = 0; i < 2 * count; ++i) {
      const uint64_t ref = BigEndian(m_Bytes + refs + i * m_RefSize, m_RefSize);
      size_t object = 0;
      if (ref >= m_ObjectCount || !ObjectAt(ref, object)) return Fail(problem, "an entry lies outside the file");
      const unsigned kind = m_Bytes[object] >> 4;
      if (i < count && kind != kKindAscii && kind != kKindUtf16) return Fail(problem, "a key is not a string");
      if (!Scalar(object)) return Fail(problem, "a value is a container or reaches outside the file");
    }
    return true;
  }

 private:
  static bool Fail(std::string& problem, const char* why) {
    problem = why;
    return false;
  }

  static uint64_t BigEndian(const unsigned char* p, size_t n) {
    uint64_t value = 0;
    for (size_t i = 0; i < n; ++i) value = value << 8 | p[i];
    return value;
  }

  // The offset of object index; false when it is outside the objects.
  bool ObjectAt(uint64_t index, size_t& at) const {
    const uint64_t offset = BigEndian(m_Table + index * m_OffsetSize, m_OffsetSize);
    if (offset < kHeaderSize || offset >= m_ObjectsEnd) return false;
    at = static_cast<size_t>(offset);
    return true;
  }

  // Whether length bytes from start lie inside the objects.
  bool Inside(size_t start, uint64_t length) const { return start <= m_ObjectsEnd && length <= m_ObjectsEnd - start; }

  // The count of the object at at, and where its contents start.
  bool Count(size_t at, uint64_t& count, size_t& contents) const {
    const unsigned low = m_Bytes[at] & 0xF;
    if (low != 0xF) {
      count = low;
      contents = at + 1;
      return true;
    }
    if (!Inside(at + 1, 1) || m_Bytes[at + 1] >> 4 != kKindInteger) return false;
    const unsigned power = m_Bytes[at + 1] & 0xF;
    if (power > 3) return false;
    const size_t width = size_t{1} << power;
    if (!Inside(at + 2, width)) return false;
    count = BigEndian(m_Bytes + at + 2, width);
    contents = at + 2 + width;
    return true;
  }

  // Whether a string's bytes hold a NUL character, which the library's text
  // accessors do not survive (they assert the length).
  bool HoldsNul(size_t start, size_t length, bool wide) const {
    for (size_t i = 0; i < length; i += wide ? 2 : 1)
      if (m_Bytes[start + i] == 0 && (!wide || m_Bytes[start + i + 1] == 0)) return true;
    return false;
  }

  // A scalar object lying whole inside the objects.
  bool Scalar(size_t at) const {
    const unsigned marker = m_Bytes[at];
    switch (marker >> 4) {
      case kKindSimple:
        return marker == 0x00 || marker == 0x08 || marker == 0x09 || marker == 0x0F;
      case kKindInteger:
        return (marker & 0xF) <= 4 && Inside(at + 1, uint64_t{1} << (marker & 0xF));
      case kKindReal:
        return ((marker & 0xF) == 2 || (marker & 0xF) == 3) && Inside(at + 1, uint64_t{1} << (marker & 0xF));
      case kKindDate:
        return marker == 0x33 && Inside(at + 1, 8);
      case kKindData:
      case kKindAscii:
      case kKindUtf16: {
        uint64_t count = 0;
        size_t contents = 0;
        if (!Count(at, count, contents)) return false;
        if ((marker >> 4) == kKindUtf16 && count > UINT64_MAX / 2) return false;
        const uint64_t length = (marker >> 4) == kKindUtf16 ? 2 * count : count;
        if (!Inside(contents, length)) return false;
        return (marker >> 4) == kKindData || !HoldsNul(contents, static_cast<size_t>(length), (marker >> 4) == kKindUtf16);
      }
      default:
        return false;  // arrays, sets, dictionaries, identifiers
    }
  }

  const unsigned char* m_Bytes;
  size_t m_Size;
  size_t m_OffsetSize = 0;
  size_t m_RefSize = 0;
  size_t m_TableEnd = 0;
  size_t m_ObjectsEnd = 0;
  const unsigned char* m_Table = nullptr;
  uint64_t m_ObjectCount = 0;
};

}  // namespace

bool CheckFlatPropertyList(const unsigned char* bytes, size_t size, std::string& problem) {
  return Reader(bytes, size).Check(problem);
}

}  // namespace shell
