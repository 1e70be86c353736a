/*
 * Builds tagged DefaultsValue values and keeps them in a std::map in memory. Set checks the key,
 * and the text of string values, with IsStorableText before storing, so nothing rejected reaches
 * the map. Find returns a pointer into the map's node.
 */
#include "Platform/Shell/UserDefaults.h"

namespace shell {

DefaultsValue DefaultsValue::Boolean(bool v) {
  DefaultsValue value;
  value.kind = kBoolean;
  // Booleans share the integer field as 0 or 1, so equality compares them like integers.
  value.integer = v ? 1 : 0;
  return value;
}

DefaultsValue DefaultsValue::Integer(int64_t v) {
  DefaultsValue value;
  value.kind = kInteger;
  value.integer = v;
  return value;
}

DefaultsValue DefaultsValue::Real(double v) {
  DefaultsValue value;
  value.kind = kReal;
  value.real = v;
  return value;
}

DefaultsValue DefaultsValue::String(std::string v) {
  DefaultsValue value;
  value.kind = kString;
  value.bytes = std::move(v);
  return value;
}

DefaultsValue DefaultsValue::Data(std::string v) {
  DefaultsValue value;
  value.kind = kData;
  value.bytes = std::move(v);
  return value;
}

bool DefaultsValue::operator==(const DefaultsValue& other) const {
  // Kind decides first: Boolean(true) and Integer(1) hold the same integer yet are not equal.
  if (kind != other.kind) return false;
  switch (kind) {
    case kBoolean:
    case kInteger:
      return integer == other.integer;
    case kReal:
      return real == other.real;
    case kString:
    case kData:
      return bytes == other.bytes;
  }
  return false;
}

// Decodes UTF-8 by hand. A lead byte in C2–DF, E0–EF or F0–F4 sets how many trail bytes follow and
// the smallest code point that length may carry. Example: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9,
// which is at least 0x80, so it passes. E0 80 80 decodes to 0, below 0x800, so this overlong form
// fails.
bool IsStorableText(const std::string& text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  while (p < end) {
    const unsigned c = *p;
    if (c == 0) return false;
    if (c < 0x80) {
      ++p;
      continue;
    }
    int trail;
    unsigned cp;
    unsigned min;
    if (c >= 0xC2 && c <= 0xDF) {
      trail = 1, cp = c & 0x1F, min = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
      trail = 2, cp = c & 0x0F, min = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
      trail = 3, cp = c & 0x07, min = 0x10000;
    } else {
      return false;
    }
    // All trail bytes must lie before end; a lead byte at the very end of the text fails here.
    if (end - p <= trail) return false;
    for (int i = 1; i <= trail; ++i) {
      if ((p[i] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (p[i] & 0x3F);
    }
    // Surrogates D800–DFFF fail. F4 90 80 80 decodes to 0x110000, past 0x10FFFF, and fails.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    p += trail + 1;
  }
  return true;
}

namespace {

bool ValueIsStorable(const DefaultsValue& value) {
  // Data values may hold any bytes; only string values are checked.
  return value.kind != DefaultsValue::kString || IsStorableText(value.bytes);
}

}  // namespace

const DefaultsValue* MemoryUserDefaults::Find(const std::string& key) {
  const auto it = m_Values.find(key);
  return it == m_Values.end() ? nullptr : &it->second;
}

bool MemoryUserDefaults::Set(const std::string& key, const DefaultsValue& value) {
  // A failed check leaves any value already stored under the key untouched.
  if (!IsStorableText(key) || !ValueIsStorable(value)) return false;
  m_Values[key] = value;
  return true;
}

void MemoryUserDefaults::Remove(const std::string& key) { m_Values.erase(key); }

}  // namespace shell
