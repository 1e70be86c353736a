#pragma once
// The application's property list: "Info.plist" in the bundle folder, XML
// or binary. Without the file every key has its default; the interface
// orientation's default is "UIInterfaceOrientationPortrait".
#include <map>
#include <string>

namespace shell {

class InfoPlist {
 public:
  // Reads bundleFolder + "/Info.plist" when it exists. A file that exists
  // but cannot be parsed leaves the list empty and answers false with a
  // message in error; a missing file is not an error.
  bool Load(const std::string& bundleFolder, std::string& error);

  // The string under key (top-level string values only), else fallback.
  std::string GetString(const std::string& key, const std::string& fallback = std::string()) const;
  // "UIInterfaceOrientation", "UIInterfaceOrientationPortrait" by default.
  std::string GetInterfaceOrientation() const;

  void SetString(const std::string& key, std::string value) { m_Strings[key] = std::move(value); }

 private:
  std::map<std::string, std::string> m_Strings;
};

// The main bundle's info dictionary (the player loads it at start-up).
InfoPlist& MainBundleInfo();

}  // namespace shell
