#pragma once
// The application's user defaults: named values that outlive the process.
// Values live in memory once loaded; Synchronize writes them to storage.
// Keys are any byte strings the implementation accepts (see Accepts).
#include <cstdint>
#include <map>
#include <string>

namespace shell {

// One stored value. Integers and booleans are numbers of integer kind, reals
// numbers of floating kind; text is valid UTF-8 without NUL bytes, data any
// bytes.
struct DefaultsValue {
  enum Kind { kBoolean, kInteger, kReal, kString, kData };
  Kind kind = kInteger;
  int64_t integer = 0;  // kBoolean (0 or 1) and kInteger
  double real = 0.0;    // kReal
  std::string bytes;    // kString and kData

  static DefaultsValue Boolean(bool v);
  static DefaultsValue Integer(int64_t v);
  static DefaultsValue Real(double v);
  static DefaultsValue String(std::string v);
  static DefaultsValue Data(std::string v);
  bool operator==(const DefaultsValue& other) const;
};

class UserDefaults {
 public:
  virtual ~UserDefaults() = default;

  // The value stored under key, or null. The pointer lives until the next
  // change of the defaults.
  virtual const DefaultsValue* Find(const std::string& key) = 0;
  // Stores value under key, replacing any value of any kind. False (nothing
  // stored) when the key cannot be stored or the value's text is not
  // what its kind allows.
  virtual bool Set(const std::string& key, const DefaultsValue& value) = 0;
  virtual void Remove(const std::string& key) = 0;
  // Writes the values to storage; false (reported) when that failed. Nothing
  // to write is success.
  virtual bool Synchronize() = 0;
};

// Keys and texts must be valid UTF-8 (no overlong forms, no surrogates,
// nothing beyond U+10FFFF) without NUL bytes: property lists cannot hold
// anything else as text.
bool IsStorableText(const std::string& text);

// Defaults held in memory only; Synchronize always succeeds.
class MemoryUserDefaults : public UserDefaults {
 public:
  const DefaultsValue* Find(const std::string& key) override;
  bool Set(const std::string& key, const DefaultsValue& value) override;
  void Remove(const std::string& key) override;
  bool Synchronize() override { return true; }

  const std::map<std::string, DefaultsValue>& Values() const { return m_Values; }

 private:
  std::map<std::string, DefaultsValue> m_Values;
};

}  // namespace shell
