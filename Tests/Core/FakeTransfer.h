#pragma once
// A stand-in transfer backend for checking transfer bodies: it records each
// field's name and meta flags in order, keeps a copy of every value it is
// shown while writing, and while reading hands a field the value set for its
// name (fields without one keep theirs).
#include <any>
#include <map>
#include <string>
#include <vector>

class FakeTransfer {
 public:
  enum Mode { kWrite, kRead, kTypeTree };

  struct Field {
    std::string name;
    int metaFlags;
  };

  explicit FakeTransfer(Mode mode) : m_Mode(mode) {}

  bool IsReading() const { return m_Mode == kRead; }
  bool IsWriting() const { return m_Mode == kWrite; }

  template <class T>
  void Transfer(T& value, const char* name, int metaFlags = 0) {
    fields.push_back(Field{name, metaFlags});
    if (m_Mode == kWrite) m_Written[name] = value;
    if (m_Mode == kRead) {
      auto it = m_ToRead.find(name);
      if (it != m_ToRead.end())
        if (const T* stored = std::any_cast<T>(&it->second)) value = *stored;
    }
  }
  void Align() { fields.push_back(Field{"(align)", 0}); }

  template <class T>
  void SetReadValue(const std::string& name, const T& value) {
    m_ToRead[name] = value;
  }
  // The value written under the name; T must be the field's type.
  template <class T>
  T Written(const std::string& name) const {
    return std::any_cast<T>(m_Written.at(name));
  }
  std::vector<std::string> FieldNames() const {
    std::vector<std::string> names;
    for (const Field& field : fields) names.push_back(field.name);
    return names;
  }

  std::vector<Field> fields;

 private:
  Mode m_Mode;
  std::map<std::string, std::any> m_Written;
  std::map<std::string, std::any> m_ToRead;
};
