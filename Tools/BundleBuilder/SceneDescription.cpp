/*
 * Builds a serialized file from a JSON scene description. BuildSerializedFileFromText parses the
 * text, and AddSceneDescription validates the top-level keys, optionally enables script layouts,
 * and registers the externals with the writer while recording their keys for reference checks. It
 * then expands baked fonts and adds each object in list order. AddObject reads an entry's header,
 * picks its layout and checks its references; starting from the layout's defaults, it applies the
 * described mesh, the given fields, made pixels, made audio and clip compression before encoding
 * the bytes for the writer. The first failure stops everything with an error naming the entry.
 */
#include "Tools/BundleBuilder/SceneDescription.h"

#include <cctype>
#include <limits>
#include <map>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Utilities/GUID.h"
#include "Runtime/Utilities/HexDigits.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Tools/BundleBuilder/ClipDescription.h"
#include "Tools/BundleBuilder/MeshDescription.h"
#include "Tools/BundleBuilder/CubemapAsset.h"
#include "Tools/BundleBuilder/FontBaker.h"
#include "Tools/BundleBuilder/AudioAsset.h"
#include "Tools/BundleBuilder/TextureAsset.h"
#include "Tools/BundleBuilder/PVSEncoder.h"
#include "Tools/Shared/ClassLayout.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

namespace {

// A GUID is exactly 32 characters, each of them a hex digit for HexValue.
bool IsHexGUID(const std::string& text) {
  if (text.size() != 32) return false;
  for (char c : text)
    if (HexValue(c) < 0) return false;
  return true;
}

// Accepts only JSON integers within int32_t range; 3000000000, -3000000000 and 2.0 all fail.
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

// The first key not in allowed is reported, prefixed with where.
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
  // path is required; guid, type and auxiliary are optional and keep the
  // SerializedFileWriterExternal defaults when absent.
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
    // The GUID's four data elements are copied into the external one by one.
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
    // Only MonoScript entries with an integer pathID and fields are kept, and a later entry with
    // the same path id replaces an earlier one.
    if (!entry.is_object() || entry.value("class", std::string()) != "MonoScript") continue;
    const auto path = entry.find("pathID");
    const auto fields = entry.find("fields");
    if (path != entry.end() && path->is_number_integer() && fields != entry.end())
      scripts[path->get<int64_t>()] = *fields;
  }
  return scripts;
}

// A Scene's precomputed visibility may be described rather than given as bytes.
bool EncodeGivenPVS(OrderedJson& fields, std::string& error) {
  const auto pvs = fields.find("m_PVSData");
  // A hex string or any other non-object m_PVSData is left for the field codec; only an object is
  // encoded and then replaced by its bytes in hex.
  if (!fields.is_object() || pvs == fields.end() || !pvs->is_object()) return true;
  std::vector<uint8_t> bytes;
  if (!EncodePVSDescription(*pvs, bytes, error)) return false;
  *pvs = BytesToHex(bytes.data(), bytes.size());
  return true;
}

// Where an object's references may lead: the file's externals (file id n
// is the n-th) and what the known ones hold.
struct ReferenceScope {
  // Lowercased external paths, indexed by file id minus 1.
  std::vector<std::string> externalKeys;
  // Null when no known contents were given; then only the file-id range is checked.
  const KnownFileContents* known = nullptr;
};

// Matches only an object with exactly the two integer keys m_FileID and m_PathID.
bool IsReference(const OrderedJson& value) {
  return value.is_object() && value.size() == 2 && value.contains("m_FileID") && value.contains("m_PathID") &&
         value["m_FileID"].is_number_integer() && value["m_PathID"].is_number_integer();
}

// Every reference among the given fields resolves in the written bundle: a
// dangling one loads as null, and the object holding it silently does
// nothing (a renderer whose mesh is missing draws nothing). A null path id
// is a null reference whatever its file id.
bool CheckReferences(const OrderedJson& value, const std::string& path, const ReferenceScope& scope,
                     std::string& reason) {
  if (IsReference(value)) {
    const int64_t fileID = value["m_FileID"].get<int64_t>();
    const int64_t pathID = value["m_PathID"].get<int64_t>();
    // File id 0 is this file, and its path ids are not checked here.
    if (pathID == 0 || fileID == 0) return true;
    const std::string where = path + ": the reference (file id " + std::to_string(fileID) + ", path id " +
                              std::to_string(pathID) + ")";
    // File ids must run from 1 to the number of externals; with two externals, file id 3 fails.
    if (fileID < 0 || fileID > int64_t(scope.externalKeys.size())) {
      reason = where + " names no external: the file has " + std::to_string(scope.externalKeys.size());
      return false;
    }
    const std::string& external = scope.externalKeys[size_t(fileID - 1)];
    // A path id is refused only when the external's contents are known and lack it; an external
    // absent from known passes.
    if (scope.known) {
      const auto file = scope.known->find(external);
      if (file != scope.known->end() && !file->second.count(pathID)) {
        reason = where + " names nothing that \"" + external + "\" holds";
        return false;
      }
    }
    return true;
  }
  // Child paths grow as "a.b" and "a[2]", and the first bad reference stops the walk.
  if (value.is_object()) {
    for (auto it = value.begin(); it != value.end(); ++it)
      if (!CheckReferences(it.value(), path.empty() ? it.key() : path + "." + it.key(), scope, reason)) return false;
  } else if (value.is_array()) {
    for (size_t i = 0; i < value.size(); ++i)
      if (!CheckReferences(value[i], path + "[" + std::to_string(i) + "]", scope, reason)) return false;
  }
  return true;
}

// What an object entry says about itself before its fields.
struct ObjectHeader {
  std::string className;
  int classID = 0;
  int32_t pathID = 0;
  int32_t typeID = 0;
  std::string object;  // the entry as errors name it
};

bool ReadObjectHeader(const OrderedJson& entry, const std::string& where, const SerializedFileWriter& writer,
                      ObjectHeader& header, std::string& error) {
  if (!entry.is_object()) {
    error = where + ": expected an object";
    return false;
  }
  // "bake" is not accepted here because baked fonts are expanded before any object is added.
  if (!CheckKeys(entry, {"class", "pathID", "typeID", "fields", "mesh", "image", "audio"}, where, error)) return false;
  const auto className = entry.find("class");
  if (className == entry.end() || !className->is_string()) {
    error = where + ": \"class\" must be a class name";
    return false;
  }
  const std::string& name = header.className = className->get<std::string>();
  // StringToClassID gives a negative id for an unknown class name.
  header.classID = Object::StringToClassID(name);
  if (header.classID < 0) {
    error = where + ": unknown class \"" + name + "\"";
    return false;
  }
  const auto path = entry.find("pathID");
  if (path == entry.end() || !GetInt32(*path, header.pathID)) {
    error = where + " (" + name + "): \"pathID\" must be a 32-bit integer";
    return false;
  }
  header.object = where + " (" + name + ", path id " + std::to_string(header.pathID) + ")";
  // The type id defaults to the class id unless "typeID" is given.
  header.typeID = header.classID;
  if (const auto type = entry.find("typeID"); type != entry.end() && !GetInt32(*type, header.typeID)) {
    error = header.object + ": \"typeID\" must be a 32-bit integer";
    return false;
  }
  // Objects are added in list order, so this catches a path id that repeats an earlier entry's.
  if (writer.HasObject(header.pathID)) {
    error = header.object + ": path id " + std::to_string(header.pathID) + " is used by an earlier object";
    return false;
  }
  return true;
}

// A script behaviour stores its script class's fields after its own.
const ClassLayout* FindObjectLayout(const OrderedJson& entry, int classID, ClassLayoutCache& layouts,
                                    const std::map<int64_t, OrderedJson>& scripts, std::string& reason) {
  // A MonoBehaviour gets its script's layout only when script layouts are enabled, the entry has
  // fields, and FindScriptClassName resolves its script from them; otherwise the plain class
  // layout is used.
  const auto given = entry.find("fields");
  ScriptClassName script;
  if (classID == ClassID(MonoBehaviour) && layouts.AreScriptLayoutsEnabled() && given != entry.end() &&
      FindScriptClassName(*given, scripts, script))
    return layouts.GetScript(script, reason);
  return layouts.Get(classID, reason);
}

// A described mesh is built and stored through the mesh itself.
bool BuildDescribedMesh(const OrderedJson& entry, int classID, const ClassLayout& layout, OrderedJson& fields,
                        std::string& reason) {
  const auto mesh = entry.find("mesh");
  // Runs first in AddObject, so the given fields applied afterwards override mesh-built ones, such
  // as a primitive's name.
  if (mesh == entry.end()) return true;
  if (classID != ClassID(Mesh)) {
    reason = "\"mesh\" describes only objects of class Mesh";
    return false;
  }
  return BuildMeshFields(*mesh, layout, fields, reason);
}

// The entry's own "fields" over the defaults, a Scene's described
// visibility encoded first.
bool OverlayGivenFields(const OrderedJson& entry, int classID, const ClassLayout& layout, OrderedJson& fields,
                        std::string& reason) {
  const auto given = entry.find("fields");
  // The fields are copied because EncodeGivenPVS rewrites m_PVSData in place and the entry is
  // const; with no "fields", an empty value passes through and nothing is overlaid.
  OrderedJson givenFields = given != entry.end() ? *given : OrderedJson();
  if (classID == ClassID(Scene) && !EncodeGivenPVS(givenFields, reason)) return false;
  return given == entry.end() || OverlayFields(layout.tree, givenFields, fields, reason);
}

// Pixels made by the builder: a cube map's six faces, each made as a
// texture's pixels, or a texture's from a PNG or a generator.
bool BuildMadePixels(const OrderedJson& entry, int classID, const ClassLayout& layout, OrderedJson& fields,
                     std::string& reason) {
  // A Cubemap with image or faces goes to BuildCubemapFields; for any other class, "image"
  // requires a Texture2D.
  if (classID == ClassID(Cubemap) && (entry.contains("image") || entry.contains("faces"))) {
    OrderedJson pixels = OrderedJson::object();
    return BuildCubemapFields(entry, pixels, reason) && OverlayFields(layout.tree, pixels, fields, reason);
  }
  const auto image = entry.find("image");
  if (image == entry.end()) return true;
  if (classID != ClassID(Texture2D)) {
    reason = "\"image\" is only for Texture2D";
    return false;
  }
  OrderedJson pixels = OrderedJson::object();
  return BuildTextureFields(*image, pixels, reason) && OverlayFields(layout.tree, pixels, fields, reason);
}

// A clip's data made by the builder from a described sound.
bool BuildMadeAudio(const OrderedJson& entry, int classID, const ClassLayout& layout, OrderedJson& fields,
                    std::vector<uint8_t>* streamingImage, std::string& reason) {
  const auto audio = entry.find("audio");
  if (audio == entry.end()) return true;
  if (classID != ClassID(AudioClip)) {
    reason = "\"audio\" is only for AudioClip";
    return false;
  }
  // As with pixels, the made fields are overlaid after the given fields and win over any field of
  // the same name; streamingImage is passed through to BuildAudioClipFields.
  OrderedJson made = OrderedJson::object();
  return BuildAudioClipFields(*audio, made, reason, streamingImage) && OverlayFields(layout.tree, made, fields, reason);
}

bool AddObject(const OrderedJson& entry, const std::string& where, ClassLayoutCache& layouts,
               const std::map<int64_t, OrderedJson>& scripts, const ReferenceScope& references,
               SerializedFileWriter& writer, std::vector<uint8_t>* streamingImage, std::string& error) {
  ObjectHeader header;
  if (!ReadObjectHeader(entry, where, writer, header, error)) return false;
  std::string reason;
  const ClassLayout* layout = FindObjectLayout(entry, header.classID, layouts, scripts, reason);
  if (!layout) {
    error = header.object + ": " + reason;
    return false;
  }
  // References are checked only in the given fields, before any field is built.
  if (const auto given = entry.find("fields"); given != entry.end() &&
                                                  !CheckReferences(*given, "", references, reason)) {
    error = header.object + ": " + reason;
    return false;
  }
  // Each step overlays onto the layout's defaults in turn, and later steps win where they set the
  // same field.
  OrderedJson fields = layout->defaults;
  std::vector<uint8_t> bytes;
  if (!BuildDescribedMesh(entry, header.classID, *layout, fields, reason) ||
      !OverlayGivenFields(entry, header.classID, *layout, fields, reason) ||
      !BuildMadePixels(entry, header.classID, *layout, fields, reason) ||
      !BuildMadeAudio(entry, header.classID, *layout, fields, streamingImage, reason) ||
      !CompressDescribedClip(header.classID, *layout, fields, reason) ||
      !EncodeObjectBytes(layout->tree, fields, bytes, reason)) {
    error = header.object + ": " + reason;
    return false;
  }
  // The class id is narrowed to int16_t for the writer, while typeID stays 32-bit.
  writer.AddObject(header.pathID, static_cast<int16_t>(header.classID), header.typeID, std::move(bytes));
  return true;
}

}  // namespace

std::string KnownFileKey(const std::string& path) {
  std::string key = path;
  // Lowercases each character, so "Library/Foo" and "library/foo" give the same key.
  for (char& c : key) c = char(std::tolower(static_cast<unsigned char>(c)));
  return key;
}

void CollectDescribedPathIDs(const OrderedJson& objects, std::set<int64_t>& ids) {
  // Adds to ids without clearing it; a non-array adds nothing.
  if (!objects.is_array()) return;
  auto add = [&](const OrderedJson& holder, const char* key) {
    if (holder.is_object() && holder.contains(key) && holder[key].is_number_integer())
      ids.insert(holder[key].get<int64_t>());
  };
  for (const OrderedJson& entry : objects) {
    add(entry, "pathID");
    // A baked font writes its atlas, material and glyph table at the ids it names.
    if (entry.is_object() && entry.contains("bake"))
      for (const char* made : {"texture", "material", "glyphTable"}) add(entry["bake"], made);
  }
}

bool AddSceneDescription(const OrderedJson& description, ClassLayoutCache& layouts, SerializedFileWriter& writer,
                         std::string& error, std::vector<uint8_t>* streamingImage, const KnownFileContents* known) {
  if (!description.is_object()) {
    error = "a scene description must be a JSON object";
    return false;
  }
  // Only externals, objects and scripts are allowed at the top level.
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
    // Non-string assembly names are skipped.
    for (const OrderedJson& name : *assemblies)
      if (name.is_string()) names.push_back(name.get<std::string>());
    // Script layouts are enabled once per cache; a later description's scripts entry is ignored
    // once they are enabled.
    if (!layouts.AreScriptLayoutsEnabled()) layouts.EnableScriptLayouts(data->get<std::string>(), names);
  }
  ReferenceScope references;
  references.known = known;
  if (const auto externals = description.find("externals"); externals != description.end()) {
    if (!externals->is_array()) {
      error = "\"externals\" must be an array";
      return false;
    }
    for (size_t i = 0; i < externals->size(); ++i) {
      // External i becomes file id i + 1; AddExternal has already checked that path is a string
      // before it is read on the next line.
      if (!AddExternal((*externals)[i], "externals[" + std::to_string(i) + "]", writer, error)) return false;
      references.externalKeys.push_back(KnownFileKey((*externals)[i]["path"].get<std::string>()));
    }
  }
  const auto given = description.find("objects");
  if (given == description.end() || !given->is_array()) {
    error = "\"objects\" must be an array";
    return false;
  }
  // Baked fonts become their font, atlas and material entries first.
  const OrderedJson* objects = &*given;
  OrderedJson expanded;
  // The given list is copied only when it holds a baked font, and every later step reads the
  // expanded list.
  if (HasBakedFonts(*given)) {
    expanded = *given;
    if (!ExpandBakedFonts(expanded, error)) return false;
    objects = &expanded;
  }
  // Scripts are collected from the whole list before any object is added, so a behaviour may name
  // a script listed after it.
  const std::map<int64_t, OrderedJson> scripts = CollectScripts(*objects);
  // Stops at the first failing entry; objects already added stay in the writer.
  for (size_t i = 0; i < objects->size(); ++i)
    if (!AddObject((*objects)[i], "objects[" + std::to_string(i) + "]", layouts, scripts, references, writer,
                   streamingImage, error))
      return false;
  return true;
}

bool BuildSerializedFileFromText(const std::string& text, ClassLayoutCache& layouts, std::vector<uint8_t>& out,
                                 std::string& error) {
  OrderedJson description;
  try {
    // parse throws parse_error on malformed text, which is caught below.
    description = OrderedJson::parse(text);
  } catch (const nlohmann::json::parse_error& failure) {
    // The parser's own text names the line and column.
    error = std::string("the description is not valid JSON: ") + failure.what();
    return false;
  }
  SerializedFileWriter writer;
  if (!AddSceneDescription(description, layouts, writer, error)) return false;
  // The writer serialises every external and object it was given into out, or reports its own
  // error.
  return writer.Write(out, &error);
}
