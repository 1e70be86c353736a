/*
 * Holds byte-string helpers built on the one-character ToLower and ToUpper from the header. The
 * string versions copy their input and map each byte. StrICmp, SplitString and the formatters work
 * on C strings, and the formatters use fixed stack buffers.
 */
#include "Runtime/Utilities/Word.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

std::string ToLower(const std::string& input) {
  std::string result(input);
  for (char& c : result) c = ToLower(c);
  return result;
}

std::string ToUpper(const std::string& input) {
  std::string result(input);
  ToUpperInPlace(result);
  return result;
}

void ToUpperInPlace(std::string& input) {
  for (char& c : input) c = ToUpper(c);
}

int StrICmp(const char* a, const char* b) {
  for (;; ++a, ++b) {
    const unsigned char ca = static_cast<unsigned char>(ToLower(*a));
    const unsigned char cb = static_cast<unsigned char>(ToLower(*b));
    // Stops at the first difference or at a's terminator. Equal strings reach both zeros together
    // and return 0, and the unsigned bytes make values of 0x80 and up sort after ASCII.
    if (ca != cb || ca == 0) return int(ca) - int(cb);
  }
}

bool BeginsWith(const std::string& s, const char* prefix) {
  const size_t length = std::strlen(prefix);
  return s.size() >= length && s.compare(0, length, prefix) == 0;
}

std::string ConcatCStrings(const char* a, const char* b) {
  std::string result(a);
  result += b;
  return result;
}

std::vector<std::string> SplitString(const char* characters, size_t length, char separator) {
  std::vector<std::string> pieces;
  size_t start = 0;
  // i runs up to length itself so that the last piece is flushed; for example "a,,b" split on ','
  // gives "a" and "b".
  for (size_t i = 0; i <= length; ++i) {
    if (i == length || characters[i] == separator) {
      if (i > start) pieces.emplace_back(characters + start, i - start);
      start = i + 1;
    }
  }
  return pieces;
}

// The long that atol returns is narrowed to int.
int StringToInt(const char* s) { return static_cast<int>(std::atol(s)); }

int StringToInt(const std::string& s) { return StringToInt(s.c_str()); }

std::string Format(const char* format, ...) {
  char buffer[10240];
  va_list args;
  va_start(args, format);
  const int written = std::vsnprintf(buffer, sizeof(buffer), format, args);
  va_end(args);
  if (written < 0) return std::string();
  // vsnprintf always terminates the buffer, so the string stops at the cut.
  return std::string(buffer);
}

std::string FormatInt(int value, const char* format) {
  char buffer[256];
  // Passing 255 leaves room for at most 254 characters plus the terminator.
  const int written = std::snprintf(buffer, 255, format, value);
  if (written < 0) return std::string();
  return std::string(buffer);
}
