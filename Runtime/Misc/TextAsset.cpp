/*
 * Implements TextAsset's storage and serialization. SetText stores text as given when keepAllBytes
 * is set or when IsValidUTF8 accepts it; otherwise it keeps only bytes up to 126, and ReplaceText
 * is SetText without keepAllBytes.
 */
#include "Runtime/Misc/TextAsset.h"

#include "Runtime/Serialize/ObjectSerialize.h"

IMPLEMENT_CLASS(TextAsset)
IMPLEMENT_OBJECT_SERIALIZE(TextAsset)

namespace {

// Whether the text is well-formed UTF-8, as the managed runtime requires of
// the strings it creates: no stray or missing continuation bytes, no overlong
// forms, no encoded surrogates, nothing beyond U+10FFFF, no cut sequence.
bool IsValidUTF8(const std::string& text) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char* end = p + text.size();
  while (p < end) {
    const unsigned char lead = *p++;
    // ASCII bytes need no trailing bytes.
    if (lead < 0x80) continue;
    int trailing;
    uint32_t codePoint;
    // Lead bytes 0xC0 and 0xC1 fall to the else branch because they could only start overlong
    // two-byte forms. For example, C0 80 is rejected here.
    if (lead >= 0xC2 && lead <= 0xDF) {
      trailing = 1;
      codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      trailing = 2;
      codePoint = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      trailing = 3;
      codePoint = lead & 0x07;
    } else {
      return false;
    }
    // A sequence cut off by the end of the text is rejected before any of its trailing bytes are
    // read.
    if (end - p < trailing) return false;
    for (int i = 0; i < trailing; ++i) {
      if ((p[i] & 0xC0) != 0x80) return false;
      codePoint = (codePoint << 6) | (p[i] & 0x3F);
    }
    p += trailing;
    // Examples: E0 80 80 decodes to 0, below 0x800, so it is overlong; ED A0 80 decodes to 0xD800,
    // a surrogate; F4 90 80 80 decodes to 0x110000, beyond the Unicode range.
    if ((trailing == 2 && codePoint < 0x800) || (trailing == 3 && codePoint < 0x10000)) return false;
    if (codePoint >= 0xD800 && codePoint <= 0xDFFF) return false;
    if (codePoint > 0x10FFFF) return false;
  }
  return true;
}

}  // namespace

void TextAsset::PostLoad(int) {}

bool TextAsset::SetText(const std::string& text, bool keepAllBytes) {
  m_Script = text;
  // m_Script already holds the raw text, so a valid or kept text returns without copying again.
  if (keepAllBytes || IsValidUTF8(text)) return true;
  std::string kept;
  kept.reserve(text.size());
  // The cast makes bytes from 0x80 upward compare as large values, so "a\xFFb" becomes "ab";
  // control characters and tabs are kept.
  for (const char c : text)
    if (static_cast<unsigned char>(c) <= 126) kept.push_back(c);
  m_Script = kept;
  return true;
}

bool TextAsset::ReplaceText(const std::string& text) { return SetText(text, false); }

const std::string& TextAsset::GetTextName() const {
  static const std::string empty;
  return empty;
}
