// Internal calls of KorvoEngine.PlayerPrefs over the platform's preference
// store. Keys and string values cross as UTF-8 converted here unit by unit,
// so that nothing a script passes is lost on the way: NUL characters stay
// (the store refuses them in keys, and keeps values holding them as data),
// and an unpaired surrogate becomes its own three-byte sequence, which is
// not valid UTF-8: the store refuses such a key with its message and keeps
// such a value as data, and reading it back gives the same managed text.
#include <cstdint>
#include <string>

#include "PlatformDependent/iPhonePlayer/PlayerPrefs.h"
#include "Runtime/Export/BindingRegistration.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingCallBarrier.h"
#include "Runtime/Scripting/ScriptingUtility.h"

namespace {

void AppendCodePoint(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Every code unit of the managed text; null gives "".
std::string ScriptTextToBytes(MonoString* text) {
  std::string out;
  const std::u16string units = MonoStringToUTF16(text);
  const size_t length = units.size();
  out.reserve(length);
  for (size_t i = 0; i < length; ++i) {
    uint32_t c = units[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < length && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      ++i;
    }
    AppendCodePoint(out, c);
  }
  return out;
}

// The inverse of ScriptTextToBytes; false for bytes it cannot have made.
bool BytesToUnits(const std::string& bytes, std::u16string& units) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  for (size_t i = 0; i < n;) {
    const unsigned char lead = p[i];
    size_t extra = 0;
    uint32_t c = 0, minimum = 0;
    if (lead < 0x80) {
      c = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      extra = 1, c = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      extra = 2, c = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      extra = 3, c = lead & 0x07, minimum = 0x10000;
    } else {
      return false;
    }
    if (extra > n - i - 1) return false;
    for (size_t k = 1; k <= extra; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) return false;
      c = (c << 6) | (p[i + k] & 0x3F);
    }
    if (c < minimum || c > 0x10FFFF) return false;
    if (c >= 0x10000) {
      units += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      units += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      units += static_cast<char16_t>(c);
    }
    i += extra + 1;
  }
  return true;
}

// Bytes that no managed text gives become the empty string.
MonoString* BytesToScriptText(const std::string& bytes) {
  std::u16string units;
  if (!BytesToUnits(bytes, units)) units.clear();
  return CreateMonoStringFromUTF16(units);
}

mono_bool PlayerPrefs_TrySetInt(MonoString* key, int value) { return PlayerPrefs::SetInt(ScriptTextToBytes(key), value); }

mono_bool PlayerPrefs_TrySetFloat(MonoString* key, float value) {
  return PlayerPrefs::SetFloat(ScriptTextToBytes(key), value);
}

mono_bool PlayerPrefs_TrySetSetString(MonoString* key, MonoString* value) {
  return PlayerPrefs::SetString(ScriptTextToBytes(key), ScriptTextToBytes(value));
}

int PlayerPrefs_GetInt(MonoString* key, int defaultValue) {
  return PlayerPrefs::GetInt(ScriptTextToBytes(key), defaultValue);
}

float PlayerPrefs_GetFloat(MonoString* key, float defaultValue) {
  return PlayerPrefs::GetFloat(ScriptTextToBytes(key), defaultValue);
}

MonoString* PlayerPrefs_GetString(MonoString* key, MonoString* defaultValue) {
  return BytesToScriptText(PlayerPrefs::GetString(ScriptTextToBytes(key), ScriptTextToBytes(defaultValue)));
}

mono_bool PlayerPrefs_HasKey(MonoString* key) { return PlayerPrefs::HasKey(ScriptTextToBytes(key)); }

void PlayerPrefs_DeleteKey(MonoString* key) { PlayerPrefs::DeleteKey(ScriptTextToBytes(key)); }

const InternalCall kPlayerPrefsCalls[] = {
    {"KorvoEngine.PlayerPrefs::TrySetInt", SCRIPTING_CALL(PlayerPrefs_TrySetInt)},
    {"KorvoEngine.PlayerPrefs::TrySetFloat", SCRIPTING_CALL(PlayerPrefs_TrySetFloat)},
    {"KorvoEngine.PlayerPrefs::TrySetSetString", SCRIPTING_CALL(PlayerPrefs_TrySetSetString)},
    {"KorvoEngine.PlayerPrefs::GetInt", SCRIPTING_CALL(PlayerPrefs_GetInt)},
    {"KorvoEngine.PlayerPrefs::GetFloat", SCRIPTING_CALL(PlayerPrefs_GetFloat)},
    {"KorvoEngine.PlayerPrefs::GetString", SCRIPTING_CALL(PlayerPrefs_GetString)},
    {"KorvoEngine.PlayerPrefs::HasKey", SCRIPTING_CALL(PlayerPrefs_HasKey)},
    {"KorvoEngine.PlayerPrefs::DeleteKey", SCRIPTING_CALL(PlayerPrefs_DeleteKey)},
};

}  // namespace

InternalCallTable GetPlayerPrefsBindings() { return MakeInternalCallTable(kPlayerPrefsCalls); }
