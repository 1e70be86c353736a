/*
 * Converts GUIDs to and from their 32-digit text through the shared hex-digit table, and makes
 * random version 4 GUIDs from 16 kernel-supplied bytes copied into the four words.
 */
#include "Runtime/Utilities/GUID.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>

#include "Runtime/Utilities/HexDigits.h"
#include "Runtime/Utilities/LogAssert.h"

namespace {
// Fills buffer from the kernel's random pool; false when it cannot.
bool FillRandom(unsigned char* buffer, size_t size) {
  size_t filled = 0;
  while (filled < size) {
    // getrandom may return fewer bytes than asked, so the loop asks again for the rest; an
    // interrupted call is retried.
    const ssize_t got = getrandom(buffer + filled, size - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    filled += size_t(got);
  }
  return true;
}
}  // namespace

std::string GUIDToString(const GUID& guid) {
  std::string text(32, '0');
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 8; ++k) text[i * 8 + k] = kHexDigits[(guid.data[i] >> (4 * k)) & 0xF];
  return text;
}

GUID StringToGUID(const std::string& text) {
  GUID guid;
  // Any wrong length, or any non-hex character even in the last position, drops what was parsed
  // and answers the all-zero GUID.
  if (text.size() != 32) return GUID();
  for (int i = 0; i < 4; ++i) {
    for (int k = 0; k < 8; ++k) {
      const int nibble = HexValue(text[i * 8 + k]);
      if (nibble < 0) return GUID();
      guid.data[i] |= uint32_t(nibble) << (4 * k);
    }
  }
  return guid;
}

void GenerateGUID(GUID& guid) {
  unsigned char bytes[16];
  if (!FillRandom(bytes, sizeof(bytes))) {
    // Failure is logged and answers the all-zero GUID, which IsValid reports as not valid.
    ErrorString("Failed to generate a GUID: no random source");
    guid = GUID();
    return;
  }
  // RFC 4122 version 4 (random) and variant bits, as the platform's UUID
  // generator sets them.
  bytes[6] = (bytes[6] & 0x0F) | 0x40;
  bytes[8] = (bytes[8] & 0x3F) | 0x80;
  std::memcpy(guid.data, bytes, sizeof(bytes));
}
