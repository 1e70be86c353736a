#include "Tools/BundleBuilder/SceneDescription.h"

#include <map>

#include <limits>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Utilities/GUID.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Tools/BundleBuilder/MeshDescription.h"
#include "Tools/Shared/ClassLayout.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

namespace {

bool IsHexGUID(const std::string& text) {
  if (text.size() != 32) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
  return true;
}

bool GetInt32(const OrderedJson& value, int32_t& out) {
  if (!value.is_number_integer()) return false;
  if (value.is_number_unsigned()) {
    if (value.get<uint64_t>() > uint64_t(std::numeric_limits<int32_t>::max())) return false;
  } else {
    const int64_t v = value.get<int64_t>();
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return false;
  }
  out = value.get<int32_t>();
  return true;
}

bool CheckKeys(const OrderedJson& object, std::initializer_list<const char*> allowed, const std::string& where,
               std::string& error) {
  for (auto it = object.begin(); it != object.end(); ++it) {
    bool known = false;
    for (const char* key : allowed) known = known || it.key() == key;
    if (!known) {
      error = where + ": unknown key \"" + it.key() + "\"";
      return false;
    }
  }
  return true;
}

bool AddExternal(const OrderedJson& entry, const std::string& where, SerializedFileWriter& writer,
                 std::string& error) {
  if (!entry.is_object()) {
    error = where + ": expected an object";
    return false;
  }
  if (!CheckKeys(entry, {"path", "guid", "type", "auxiliary"}, where, error)) return false;
  SerializedFileWriterExternal external;
  const auto path = entry.find("path");
  if (path == entry.end() || !path->is_string()) {
    error = where + ": \"path\" must be a string";
    return false;
  }
  external.pathName = path->get<std::string>();
  if (const auto guid = entry.find("guid"); guid != entry.end()) {
    if (!guid->is_string() || !IsHexGUID(guid->get<std::string>())) {
      error = where + ": \"guid\" must be a string of 32 hex digits";
      return false;
    }
    const GUID value = StringToGUID(guid->get<std::string>());
    for (int i = 0; i < 4; ++i) external.guid[i] = value.data[i];
  }
  if (const auto type = entry.find("type"); type != entry.end() && !GetInt32(*type, external.type)) {
    error = where + ": \"type\" must be a 32-bit integer";
    return false;
  }
  if (const auto auxiliary = entry.find("auxiliary"); auxiliary != entry.end()) {
    if (!auxiliary->is_string()) {
      error = where + ": \"auxiliary\" must be a string";
      return false;
    }
    external.auxiliary = auxiliary->get<std::string>();
  }
  writer.AddExternal(external);
  return true;
}

// The script assets of a description by path id (their given fields).
std::map<int64_t, OrderedJson> CollectScripts(const OrderedJson& objects) {
  std::map<int64_t, OrderedJson> scripts;
  for (const OrderedJson& entry : objects) {
    if (!entry.is_object() || entry.value("class", std::string()) != "MonoScript") continue;
    const auto path = entry.find("pathID");
    const auto fields = entry.find("fields");
    if (path != entry.end() && path->is_number_integer() && fields != entry.end())
      scripts[path->get<int64_t>()] = *fields;
  }
  return scripts;
}

bool AddObject(const OrderedJson& entry, const std::string& where, ClassLayoutCache& layouts,
               const std::map<int64_t, OrderedJson>& scripts, SerializedFileWriter& writer, std::string& error) {
  if (!entry.is_object()) {
    error = where + ": expected an object";
    return false;
  }
  if (!CheckKeys(entry, {"class", "pathID", "typeID", "fields", "mesh"}, where, error)) return false;
  const auto className = entry.find("class");
  if (className == entry.end() || !className->is_string()) {
    error = where + ": \"class\" must be a class name";
    return false;
  }
  const std::string name = className->get<std::string>();
  const int classID = Object::StringToClassID(name);
  if (classID < 0) {
    error = where + ": unknown class \"" + name + "\"";
    return false;
  }
  int32_t pathID;
  const auto path = entry.find("pathID");
  if (path == entry.end() || !GetInt32(*path, pathID)) {
    error = where + " (" + name + "): \"pathID\" must be a 32-bit integer";
    return false;
  }
  const std::string object = where + " (" + name + ", path id " + std::to_string(pathID) + ")";
  int32_t typeID = classID;
  if (const auto type = entry.find("typeID"); type != entry.end() && !GetInt32(*type, typeID)) {
    error = object + ": \"typeID\" must be a 32-bit integer";
    return false;
  }
  if (writer.HasObject(pathID)) {
    error = object + ": path id " + std::to_string(pathID) + " is used by an earlier object";
    return false;
  }

  std::string reason;
  const ClassLayout* layout = nullptr;
  ScriptClassName script;
  const auto given = entry.find("fields");
  // A script behaviour stores its script class's fields after its own.
  if (classID == ClassID(MonoBehaviour) && layouts.AreScriptLayoutsEnabled() && given != entry.end() &&
      FindScriptClassName(*given, scripts, script))
    layout = layouts.GetScript(script, reason);
  else
    layout = layouts.Get(classID, reason);
  if (!layout) {
    error = object + ": " + reason;
    return false;
  }
  OrderedJson fields = layout->defaults;
  // A described mesh is built and stored through the mesh itself.
  if (const auto mesh = entry.find("mesh"); mesh != entry.end()) {
    if (classID != ClassID(Mesh)) {
      error = object + ": \"mesh\" describes only objects of class Mesh";
      return false;
    }
    if (!BuildMeshFields(*mesh, *layout, fields, reason)) {
      error = object + ": " + reason;
      return false;
    }
  }
  if (given != entry.end() && !OverlayFields(layout->tree, *given, fields, reason)) {
    error = object + ": " + reason;
    return false;
  }
  std::vector<uint8_t> bytes;
  if (!EncodeObjectBytes(layout->tree, fields, bytes, reason)) {
    error = object + ": " + reason;
    return false;
  }
  writer.AddObject(pathID, static_cast<int16_t>(classID), typeID, std::move(bytes));
  return true;
}

}  // namespace

bool AddSceneDescription(const OrderedJson& description, ClassLayoutCache& layouts, SerializedFileWriter& writer,
                         std::string& error) {
  if (!description.is_object()) {
    error = "a scene description must be a JSON object";
    return false;
  }
  if (!CheckKeys(description, {"externals", "objects", "scripts"}, "description", error)) return false;
  // "scripts": {"data": folder holding "Managed", "assemblies": [names in the
  // scripting manager's order]}: script behaviours get their class's fields.
  if (const auto scripts = description.find("scripts"); scripts != description.end()) {
    const auto data = scripts->find("data");
    const auto assemblies = scripts->find("assemblies");
    if (!scripts->is_object() || data == scripts->end() || !data->is_string() || assemblies == scripts->end() ||
        !assemblies->is_array()) {
      error = "\"scripts\" must hold \"data\" (a folder) and \"assemblies\" (names)";
      return false;
    }
    std::vector<std::string> names;
    for (const OrderedJson& name : *assemblies)
      if (name.is_string()) names.push_back(name.get<std::string>());
    if (!layouts.AreScriptLayoutsEnabled()) layouts.EnableScriptLayouts(data->get<std::string>(), names);
  }
  if (const auto externals = description.find("externals"); externals != description.end()) {
    if (!externals->is_array()) {
      error = "\"externals\" must be an array";
      return false;
    }
    for (size_t i = 0; i < externals->size(); ++i)
      if (!AddExternal((*externals)[i], "externals[" + std::to_string(i) + "]", writer, error)) return false;
  }
  const auto objects = description.find("objects");
  if (objects == description.end() || !objects->is_array()) {
    error = "\"objects\" must be an array";
    return false;
  }
  const std::map<int64_t, OrderedJson> scripts = CollectScripts(*objects);
  for (size_t i = 0; i < objects->size(); ++i)
    if (!AddObject((*objects)[i], "objects[" + std::to_string(i) + "]", layouts, scripts, writer, error)) return false;
  return true;
}

bool BuildSerializedFileFromText(const std::string& text, ClassLayoutCache& layouts, std::vector<uint8_t>& out,
                                 std::string& error) {
  OrderedJson description;
  try {
    description = OrderedJson::parse(text);
  } catch (const nlohmann::json::parse_error& failure) {
    // The parser's own text names the line and column.
    error = std::string("the description is not valid JSON: ") + failure.what();
    return false;
  }
  SerializedFileWriter writer;
  if (!AddSceneDescription(description, layouts, writer, error)) return false;
  return writer.Write(out, &error);
}
