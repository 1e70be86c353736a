#pragma once
// ASCII case handling, comparison, printf-style formatting, splitting and
// integer parsing on byte strings.
#include <string>
#include <vector>

// A..Z become a..z; every other byte is unchanged.
inline char ToLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c; }
// a..z become A..Z; every other byte is unchanged.
inline char ToUpper(char c) { return (c >= 'a' && c <= 'z') ? char(c - ('a' - 'A')) : c; }
std::string ToLower(const std::string& input);
std::string ToUpper(const std::string& input);
void ToUpperInPlace(std::string& input);

// Byte-wise comparison after ToLower: the difference of the first differing
// lowered bytes, 0 when equal.
int StrICmp(const char* a, const char* b);
// An empty prefix always matches.
bool BeginsWith(const std::string& s, const char* prefix);
std::string ConcatCStrings(const char* a, const char* b);

// The pieces of the first length characters between separators; empty pieces
// are left out.
std::vector<std::string> SplitString(const char* characters, size_t length, char separator);

// The leading decimal integer after blanks, with an optional sign; 0 when
// there is none.
int StringToInt(const char* s);
int StringToInt(const std::string& s);

// printf-style formatting; output beyond 10239 characters is cut.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// One integer formatted by format; at most 254 characters.
std::string FormatInt(int value, const char* format);
