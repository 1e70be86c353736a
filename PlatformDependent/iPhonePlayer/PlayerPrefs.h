#pragma once
// Player preferences: small named values (integers, floats, strings) kept in
// the shell's user defaults, one entry per key. A key holds one value of one
// kind; writing another kind replaces it, and a getter of another kind
// answers its default. Values reach storage at Sync (the player calls it
// when it pauses and when it shuts down). Main thread.
//
// Keys must be valid UTF-8 without NUL bytes (the user defaults cannot name
// anything else): a setter given another key reports it and answers false,
// and getters answer their default for it. String values may be any bytes:
// text that is not valid UTF-8 (or holds a NUL) is kept as data and reads
// back byte for byte.
#include <string>

class PlayerPrefs {
 public:
  // True once stored; false (reported) for a key that cannot be stored.
  static bool SetInt(const std::string& key, int value);
  static bool SetFloat(const std::string& key, float value);
  static bool SetString(const std::string& key, const std::string& value);

  // The stored value, or defaultValue when there is none of that kind.
  // Integers and booleans read through GetInt, reals through GetFloat.
  static int GetInt(const std::string& key, int defaultValue = 0);
  static float GetFloat(const std::string& key, float defaultValue = 0.0f);
  static std::string GetString(const std::string& key, const std::string& defaultValue = std::string());

  static bool HasKey(const std::string& key);
  static void DeleteKey(const std::string& key);
  // Writes the values to storage; false (reported by the shell) on failure.
  static bool Sync();
};
