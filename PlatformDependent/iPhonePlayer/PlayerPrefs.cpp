/*
 * Maps each preference onto one typed entry of the installed shell's user defaults. Defaults()
 * fetches them anew on every call, so a shell installed later is used. Setters go through Store,
 * which rejects keys the defaults cannot name. Getters fall back to the caller's default when the
 * entry is missing or of another kind.
 */
#include "PlatformDependent/iPhonePlayer/PlayerPrefs.h"

#include "Platform/Shell/Shell.h"
#include "PlatformDependent/iPhonePlayer/PlatformShell.h"
#include "Runtime/Utilities/LogAssert.h"

namespace {

using shell::DefaultsValue;

shell::UserDefaults& Defaults() { return GetPlatformShell().GetUserDefaults(); }

bool Store(const std::string& key, const DefaultsValue& value) {
  // Checked here so a bad key is reported under this file's name and never reaches the defaults.
  if (!shell::IsStorableText(key)) {
    ReportLogMessage("PlayerPrefs: a key must be UTF-8 text without NUL characters; the value was not stored", 0,
                     "PlatformDependent/iPhonePlayer/PlayerPrefs", __LINE__, kError);
    return false;
  }
  return Defaults().Set(key, value);
}

}  // namespace

bool PlayerPrefs::SetInt(const std::string& key, int value) { return Store(key, DefaultsValue::Integer(value)); }

bool PlayerPrefs::SetFloat(const std::string& key, float value) { return Store(key, DefaultsValue::Real(value)); }

bool PlayerPrefs::SetString(const std::string& key, const std::string& value) {
  // Example: "abc" is stored as a string, while bytes holding a NUL or invalid UTF-8 go in as
  // data; GetString reads either kind back from its bytes.
  return Store(key, shell::IsStorableText(value) ? DefaultsValue::String(value) : DefaultsValue::Data(value));
}

int PlayerPrefs::GetInt(const std::string& key, int defaultValue) {
  const DefaultsValue* value = Defaults().Find(key);
  // Boolean entries also answer here, through their integer field.
  if (!value || (value->kind != DefaultsValue::kInteger && value->kind != DefaultsValue::kBoolean))
    return defaultValue;
  return static_cast<int>(value->integer);
}

float PlayerPrefs::GetFloat(const std::string& key, float defaultValue) {
  const DefaultsValue* value = Defaults().Find(key);
  if (!value || value->kind != DefaultsValue::kReal) return defaultValue;
  return static_cast<float>(value->real);
}

std::string PlayerPrefs::GetString(const std::string& key, const std::string& defaultValue) {
  const DefaultsValue* value = Defaults().Find(key);
  // A float or integer stored under the key gives the default, not a text form of the number.
  if (!value || (value->kind != DefaultsValue::kString && value->kind != DefaultsValue::kData)) return defaultValue;
  return value->bytes;
}

bool PlayerPrefs::HasKey(const std::string& key) { return Defaults().Find(key) != nullptr; }

void PlayerPrefs::DeleteKey(const std::string& key) { Defaults().Remove(key); }

bool PlayerPrefs::Sync() { return Defaults().Synchronize(); }
