#pragma once
// The messages of one shader's parse and build, ordered by line and then by
// message; an entry equal in line and message to an existing one is not
// added again. Owned by whoever asks for the build.
#include <set>
#include <string>

namespace Pixwright {

class ShaderErrors {
 public:
  struct Entry {
    std::string message;
    int line;      // -1 when none, 0 for messages about the whole shader
    bool warning;  // false: an error
    bool keep;     // entries without it go at the start of every build
    bool operator<(const Entry& other) const {
      return line != other.line ? line < other.line : message < other.message;
    }
  };
  typedef std::set<Entry> Entries;

  void AddError(const std::string& message, int line, bool warning, bool keep = false);
  // True when some entry is an error rather than a warning.
  bool HasErrors() const;
  void RemoveTransient();
  const Entries& GetEntries() const { return m_Entries; }
  bool IsEmpty() const { return m_Entries.empty(); }

 private:
  Entries m_Entries;
};

}  // namespace Pixwright
