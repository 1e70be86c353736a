/*
 * Decodes UTF-8 one sequence at a time. TrailingBytes reads a sequence's length from its lead
 * byte, and IsLegalSequence checks the whole sequence before any bits are used. The converter then
 * builds the code point and writes either one unit or a surrogate pair. UTF8ToUTF16String sizes a
 * vector to the byte count, converts into it and trims it to the units produced.
 */
#include "Runtime/Utilities/UTF8.h"

namespace {
// Trailing bytes that follow a lead byte.
int TrailingBytes(uint8_t lead) {
  // Leads from 0xF8 up report 4 or 5 trailing bytes, and IsLegalSequence then refuses them because
  // their count is over 4.
  if (lead < 0x80) return 0;
  if (lead < 0xC0) return 0;  // a stray continuation byte; rejected as a lead below
  if (lead < 0xE0) return 1;
  if (lead < 0xF0) return 2;
  if (lead < 0xF8) return 3;
  if (lead < 0xFC) return 4;
  return 5;
}

// Checks the continuation bytes first, then the lead, then the second-byte ranges for the leads
// that have them; for example E0 80 80 fails because 0x80 < 0xA0.
bool IsLegalSequence(const uint8_t* s, int byteCount) {
  if (byteCount > 4) return false;
  for (int i = 1; i < byteCount; ++i)
    if (s[i] < 0x80 || s[i] > 0xBF) return false;
  const uint8_t lead = s[0];
  // 0xC0 and 0xC1 could only start overlong two-byte forms, and 0x80..0xBF are continuation bytes,
  // not leads.
  if (lead >= 0x80 && lead <= 0xC1) return false;
  if (lead > 0xF4) return false;
  if (byteCount > 1) {
    const uint8_t second = s[1];
    if (lead == 0xE0 && second < 0xA0) return false;  // overlong
    if (lead == 0xED && second > 0x9F) return false;  // surrogate
    if (lead == 0xF0 && second < 0x90) return false;  // overlong
    if (lead == 0xF4 && second > 0x8F) return false;  // beyond U+10FFFF
  }
  return true;
}

// Indexed by the trailing count, it keeps the payload bits of the lead byte.
const uint8_t kLeadPayloadMask[4] = {0x7F, 0x1F, 0x0F, 0x07};
}  // namespace

bool ConvertUTF8toUTF16(const char* source, int length, UTF16* output, int& outLength) {
  const uint8_t* s = reinterpret_cast<const uint8_t*>(source);
  int in = 0;
  int out = 0;
  while (in < length) {
    const int trailing = TrailingBytes(s[in]);
    const int byteCount = trailing + 1;
    // This runs before IsLegalSequence, so a sequence that sticks out past the end is never read
    // beyond the buffer.
    if (in + byteCount > length) break;  // cut sequence: keep what came before
    if (!IsLegalSequence(s + in, byteCount)) {
      outLength = 0;
      return false;
    }

    // Example: C3 A9 gives (0xC3 & 0x1F) = 0x03, and then (0x03 << 6) | (0xA9 & 0x3F) = 0xE9.
    uint32_t c = s[in] & kLeadPayloadMask[trailing];
    for (int i = 1; i < byteCount; ++i) c = (c << 6) | (s[in + i] & 0x3F);

    if (c < 0x10000) {
      // The limit is length, the size the caller promised for output.
      if (out + 1 > length) break;
      output[out++] = (c >= 0xD800 && c <= 0xDFFF) ? UTF16(0xFFFD) : UTF16(c);
    } else if (c <= 0x10FFFF) {
      if (out + 2 > length) break;
      // Example: for U+1F600, 0xF600 >> 10 gives 0x3D, so the units are 0xD83D and then 0xDC00 +
      // 0x200 = 0xDE00.
      output[out++] = UTF16(0xD800 + ((c - 0x10000) >> 10));
      output[out++] = UTF16(0xDC00 + (c & 0x3FF));
    } else {
      if (out + 1 > length) break;
      output[out++] = UTF16(0xFFFD);
    }
    in += byteCount;
  }
  outLength = out;
  return true;
}

bool UTF8ToUTF16String(const std::string& source, std::vector<UTF16>& output) {
  // A size of one unit per input byte is enough, because no sequence yields more units than it has
  // bytes.
  output.resize(source.size());
  int count = 0;
  const bool success = ConvertUTF8toUTF16(source.data(), int(source.size()), output.data(), count);
  // On failure count is 0, so the vector ends empty.
  output.resize(count);
  return success;
}
