#pragma once
// The saved properties of a material ("m_SavedProperties", stored as
// "KorvoPropertySheet"): texture slots, floats and colours keyed by property
// id in memory and stored by name. Reading keeps the first of two entries of
// one name, and refuses a sheet with more entries than a material can have
// before any of its names enters the process-wide property-name registry.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Serialize/ClassIDPPtr.h"
#include "Runtime/Serialize/SerializeTraits.h"

namespace Pixwright {
class PropertySheet;
}

// More saved entries than this in one map is not a material anyone made.
enum { kMaxSavedPropertiesPerKind = 1024 };

struct KorvoTexEnv {
  DECLARE_SERIALIZE_RECORD(KorvoTexEnv)
  Vector2f m_Scale{1.0f, 1.0f};
  Vector2f m_Offset{0.0f, 0.0f};
  Vector2f pivot{0.0f, 0.0f};  // run time only (animation)
  float rotation = 0.0f;       // degrees; run time only
  ClassIDPPtr<ClassID(Texture)> m_Texture;
};

template <class TransferFunction>
void KorvoTexEnv::Transfer(TransferFunction& transfer) {
  transfer.Transfer(m_Texture, "m_Texture");
  transfer.Transfer(m_Scale, "m_Scale");
  transfer.Transfer(m_Offset, "m_Offset");
}

// A property name as stored: the name text, registered only after reading.
struct StoredPropertyName {
  DECLARE_SERIALIZE_RECORD(FastPropertyName)
  std::string name;
};

template <class TransferFunction>
void StoredPropertyName::Transfer(TransferFunction& transfer) {
  transfer.Transfer(name, "name");
}

// The stored form of one map: its entries in file (or id) order.
template <class T>
struct StoredPropertyList {
  typedef StoredPropertyName key_type;
  typedef std::pair<StoredPropertyName, T> value_type;
  std::vector<value_type> entries;
  void clear() { entries.clear(); }
  void insert(value_type&& entry) { entries.push_back(std::move(entry)); }
  size_t size() const { return entries.size(); }
  typename std::vector<value_type>::iterator begin() { return entries.begin(); }
  typename std::vector<value_type>::iterator end() { return entries.end(); }
};
template <class T>
struct SerializeTraits<StoredPropertyList<T>> : MapSerializeTraits<StoredPropertyList<T>, StoredPropertyName, T> {};
template <class T>
struct NonConstContainerValueType<StoredPropertyList<T>> {
  typedef typename StoredPropertyList<T>::value_type value_type;
};

class KorvoPropertySheet {
 public:
  DECLARE_SERIALIZE_RECORD(KorvoPropertySheet)

  typedef std::map<int, KorvoTexEnv> TexEnvMap;
  typedef std::map<int, float> FloatMap;
  typedef std::map<int, ColorRGBA> ColorMap;

  TexEnvMap m_TexEnvs;
  FloatMap m_Floats;
  ColorMap m_Colors;

  void Clear();
  // Adds what the shader's default sheet has and this one lacks.
  void AddDefaultsFrom(const Pixwright::PropertySheet& defaults);
  // Lays the saved values over the properties the runtime sheet has.
  void ApplyTo(Pixwright::PropertySheet& sheet) const;

 private:
  template <class T>
  static void ToStored(const std::map<int, T>& from, StoredPropertyList<T>& to);
  // False (nothing taken) when the list is longer than a material can be.
  template <class T>
  static bool FromStored(StoredPropertyList<T>& from, std::map<int, T>& to);
  static void ReportTooManyProperties(size_t count);
};

// The id of a stored name (registering it) and the name of an id.
int RegisterStoredPropertyName(const std::string& name);
const char* StoredPropertyNameOf(int id);

template <class T>
void KorvoPropertySheet::ToStored(const std::map<int, T>& from, StoredPropertyList<T>& to) {
  to.entries.clear();
  to.entries.reserve(from.size());
  for (const auto& entry : from) to.entries.emplace_back(StoredPropertyName{StoredPropertyNameOf(entry.first)}, entry.second);
}

template <class T>
bool KorvoPropertySheet::FromStored(StoredPropertyList<T>& from, std::map<int, T>& to) {
  to.clear();
  if (from.size() > kMaxSavedPropertiesPerKind) {
    ReportTooManyProperties(from.size());
    return false;
  }
  for (auto& entry : from.entries) to.insert(std::make_pair(RegisterStoredPropertyName(entry.first.name), entry.second));
  return true;
}

template <class TransferFunction>
void KorvoPropertySheet::Transfer(TransferFunction& transfer) {
  TransferSetVersion(transfer, 2);
  StoredPropertyList<KorvoTexEnv> texEnvs;
  StoredPropertyList<float> floats;
  StoredPropertyList<ColorRGBA> colors;
  if (!transfer.IsReading()) {
    ToStored(m_TexEnvs, texEnvs);
    ToStored(m_Floats, floats);
    ToStored(m_Colors, colors);
  }
  TransferStandIn(transfer, texEnvs, "m_TexEnvs");
  TransferStandIn(transfer, floats, "m_Floats");
  TransferStandIn(transfer, colors, "m_Colors");
  if (transfer.IsReading()) {
    // One oversized map refuses the whole sheet.
    if (!FromStored(texEnvs, m_TexEnvs) || !FromStored(floats, m_Floats) || !FromStored(colors, m_Colors)) Clear();
  }
}
