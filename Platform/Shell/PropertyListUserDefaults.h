#pragma once
// User defaults kept in one binary property-list file (a dictionary of
// integers, booleans, reals, strings and data). The only place that names
// the property-list library.
//
// The file is read on first use. A missing file is an empty store. A file
// that cannot be read or parsed (or holds anything but one dictionary of
// scalars) is reported, renamed aside to "<file>.corrupt" (or, when that is
// taken, "<file>.corrupt.1", ".2" ...) and the store starts empty, so
// the next Synchronize never writes over the only copy of the damaged data.
// Synchronize writes a temporary file beside the real one, flushes it to the
// disk and renames it over the real one: a crash at any point leaves either
// the old or the new file whole.
#include <functional>
#include <map>
#include <string>

#include "Platform/Shell/UserDefaults.h"

namespace shell {

class PropertyListUserDefaults : public UserDefaults {
 public:
  using Reporter = std::function<void(const std::string&)>;

  // path: the file; its folder is created on the first write. report
  // receives every problem (never null: a null one prints to standard error).
  PropertyListUserDefaults(std::string path, Reporter report);

  const DefaultsValue* Find(const std::string& key) override;
  bool Set(const std::string& key, const DefaultsValue& value) override;
  void Remove(const std::string& key) override;
  bool Synchronize() override;

  const std::string& GetPath() const { return m_Path; }

  // The values as the file holds them (for tools and tests): true and the
  // values when the file parses; false with a reason otherwise. A missing
  // file answers true and nothing.
  static bool ReadFile(const std::string& path, std::map<std::string, DefaultsValue>& out, std::string& problem);
  // Encodes values as the file's bytes; false when a value cannot be encoded.
  static bool Encode(const std::map<std::string, DefaultsValue>& values, std::string& out);

 private:
  void Load();

  const std::string m_Path;
  Reporter m_Report;
  MemoryUserDefaults m_Values;
  bool m_Loaded = false;
  bool m_Dirty = false;
};

}  // namespace shell
