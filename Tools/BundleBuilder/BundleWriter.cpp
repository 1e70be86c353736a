/*
 * Writes a whole bundle folder from one JSON description. It checks the top-level keys, creates
 * Data/Managed and copies any script assemblies. Then, for each level, it writes the level file
 * and its shared-assets file, followed by the optional social catalogue and finally the
 * default-resources file. Before any scene file is written it records the path ids described in
 * the built-in resources and in each level's shared assets, so that references in each file can be
 * checked against them. The first failure stops the run with its reason, and files already written
 * stay on disk.
 */
#include "Tools/BundleBuilder/BundleWriter.h"

#include <fstream>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Tools/BundleBuilder/BuiltinSkin.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Utilities/File.h"
#include "Tools/Shared/ClassLayout.h"
#include "Tools/BundleBuilder/SceneDescription.h"
#include "Tools/BundleBuilder/SocialCatalogueFile.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

namespace {

// The external path by which files name the built-in resources.
const char* const kBuiltinResourcesPath = "library/korvo default resources";

// Searches the manager slots in order and returns the first slot whose class matches, or -1 when
// no slot does.
int GlobalSlotOfClass(int classID) {
  for (int slot = 0; slot < ManagerContext::kGlobalManagerCount; ++slot)
    if (GetManagerContext().m_ManagerClassIDs[slot] == classID) return slot;
  return -1;
}

// The managers as scene-description objects at their slots' path ids.
bool ManagerObjects(const OrderedJson& managers, OrderedJson& objects, std::string& error) {
  if (!managers.is_array()) {
    error = "\"globalManagers\" must be an array";
    return false;
  }
  for (size_t i = 0; i < managers.size(); ++i) {
    const OrderedJson& manager = managers[i];
    const std::string where = "globalManagers[" + std::to_string(i) + "]";
    if (!manager.is_object() || !manager.contains("class") || !manager["class"].is_string()) {
      error = where + ": expected an object with a \"class\" name";
      return false;
    }
    // Each manager is copied before any change, so the caller's description is never altered.
    OrderedJson object = manager;
    // An explicit pathID is kept as given. Otherwise the slot number plus one is used, so slot 0
    // gets path id 1.
    if (!object.contains("pathID")) {
      const std::string className = manager["class"].get<std::string>();
      const int slot = GlobalSlotOfClass(Object::StringToClassID(className));
      if (slot < 0) {
        error = where + ": \"" + className + "\" is not the class of a global manager slot";
        return false;
      }
      object["pathID"] = slot + 1;
    }
    objects.push_back(object);
  }
  return true;
}

// A scene description of the given parts: externals and objects.
bool WriteFile(const OrderedJson& externals, const OrderedJson& objects, ClassLayoutCache& layouts,
               const std::string& path, const std::string& name, const KnownFileContents& known,
               std::string& error) {
  // "externals" is set only when present. Null objects become an empty array, so a level with
  // nothing described still produces a file.
  OrderedJson description = OrderedJson::object();
  if (!externals.is_null()) description["externals"] = externals;
  description["objects"] = objects.is_null() ? OrderedJson::array() : objects;
  SerializedFileWriter writer;
  std::string reason;
  std::vector<uint8_t> streamingImage;
  if (!AddSceneDescription(description, layouts, writer, reason, &streamingImage, &known) ||
      !writer.WriteToFile(path, &reason)) {
    // Whether the description was rejected or the file could not be written, the reason is
    // prefixed with the file's name.
    error = name + ": " + reason;
    return false;
  }
  // Streamed clips read their bytes from the file's streaming resource image.
  if (!streamingImage.empty()) {
    // The image is written only when some clip was streamed. Its name is the file's path plus a
    // suffix.
    const std::string imagePath = path + ".streamingResourceImage";
    std::ofstream image(imagePath, std::ios::binary | std::ios::trunc);
    image.write(reinterpret_cast<const char*>(streamingImage.data()), std::streamsize(streamingImage.size()));
    if (!image.good()) {
      error = name + ": cannot write " + imagePath;
      return false;
    }
  }
  return true;
}

// Gives null when the value is not an object or lacks the key, so a chained call such as
// Part(Part(x, "a"), "b") gives null when either level is missing.
OrderedJson Part(const OrderedJson& description, const char* key) {
  return description.is_object() && description.contains(key) ? description[key] : OrderedJson();
}

// "managed": the folder holding the assemblies that the scripting manager's
// "m_AssemblyNames" list; they are copied (with their symbols) into
// "Data/Managed", from where script behaviours take their layouts.
bool AddScriptAssemblies(const OrderedJson& managed, const OrderedJson& managers, ClassLayoutCache& layouts,
                         const std::string& data, std::string& error) {
  if (!managed.is_string()) {
    error = "\"managed\" must be the folder of the script assemblies";
    return false;
  }
  // Names are gathered from the m_AssemblyNames list of every MonoManager entry. Entries of other
  // classes and non-string names are skipped.
  std::vector<std::string> names;
  if (managers.is_array()) {
    for (const OrderedJson& manager : managers) {
      if (!manager.is_object() || manager.value("class", std::string()) != "MonoManager") continue;
      const OrderedJson fields = Part(manager, "fields");
      const OrderedJson list = Part(fields, "m_AssemblyNames");
      if (!list.is_array()) continue;
      for (const OrderedJson& name : list)
        if (name.is_string()) names.push_back(name.get<std::string>());
    }
  }
  for (const std::string& name : names) {
    // Only plain file names: a name never reaches outside the two folders.
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") continue;
    // Each assembly is copied together with its ".mdb" symbols file. A source file that does not
    // exist is skipped without error.
    for (const std::string& file : {name, name + ".mdb"}) {
      std::string bytes;
      const std::string from = managed.get<std::string>() + "/" + file;
      if (!IsFileCreated(from)) continue;
      if (!ReadStringFromFile(&bytes, from) || !WriteBytesToFile(bytes.data(), int(bytes.size()), data + "/Managed/" + file)) {
        error = "cannot copy '" + from + "' into '" + data + "/Managed'";
        return false;
      }
    }
  }
  // Script layouts are turned on with the collected names even when the list is empty.
  layouts.EnableScriptLayouts(data, names);
  return true;
}

}  // namespace

bool WriteBundleFolder(const OrderedJson& description, ClassLayoutCache& layouts, const std::string& folder,
                       std::string& error) {
  if (!description.is_object()) {
    error = "a bundle description must be a JSON object";
    return false;
  }
  // Any key outside the five known ones fails the whole bundle before anything is created.
  for (auto it = description.begin(); it != description.end(); ++it) {
    if (it.key() != "globalManagers" && it.key() != "levels" && it.key() != "defaultResources" &&
        it.key() != "managed" && it.key() != "social") {
      error = "unknown key \"" + it.key() + "\"";
      return false;
    }
  }
  const std::string data = folder + "/Data";
  // Creating Data/Managed creates Data as well, so the single call prepares both folders.
  if (!CreateDirectoryRecursive(data + "/Managed")) {
    error = "cannot create '" + data + "'";
    return false;
  }

  // Assemblies are copied before any scene file is written, so script layouts are available when
  // every file is built.
  const OrderedJson managed = Part(description, "managed");
  if (!managed.is_null() && !AddScriptAssemblies(managed, Part(description, "globalManagers"), layouts, data, error))
    return false;

  OrderedJson levels = Part(description, "levels");
  // Without "levels" there is one empty level, so the folder always gets at least the first
  // level's files.
  if (levels.is_null()) levels = OrderedJson::array({OrderedJson::object()});
  if (!levels.is_array() || levels.empty()) {
    error = "\"levels\" must be an array with at least the first level";
    return false;
  }
  const OrderedJson resources = Part(description, "defaultResources");
  OrderedJson resourceObjects = Part(resources, "objects");
  const OrderedJson builtinSkin = Part(resources, "builtinSkin");
  if (!builtinSkin.is_null() && !builtinSkin.is_boolean()) {
    error = "\"builtinSkin\" must be true or false";
    return false;
  }
  // The built-in skin's objects are added after any described resource objects. This happens
  // before the known path ids are collected, so references to the skin can be checked.
  if (builtinSkin.is_boolean() && builtinSkin.get<bool>()) {
    if (resourceObjects.is_null()) resourceObjects = OrderedJson::array();
    for (const OrderedJson& object : BuiltinSkinObjects()) resourceObjects.push_back(object);
  }
  // What the built-in resources and each level's shared assets hold: a
  // reference into them must name one of their objects.
  KnownFileContents known;
  CollectDescribedPathIDs(resourceObjects, known[KnownFileKey(kBuiltinResourcesPath)]);
  for (size_t level = 0; level < levels.size(); ++level)
    CollectDescribedPathIDs(Part(Part(levels[level], "sharedAssets"), "objects"),
                            known[KnownFileKey(LevelIndexToSharedAssetsFileName(static_cast<int>(level)))]);
  for (size_t level = 0; level < levels.size(); ++level) {
    const OrderedJson& entry = levels[level];
    const std::string name = LevelIndexToFileName(static_cast<int>(level));
    if (!entry.is_object()) {
      error = name + ": a level must be a JSON object";
      return false;
    }
    OrderedJson objects = OrderedJson::array();
    // Only the first level carries the global managers, and they come before that level's own
    // objects.
    if (level == 0) {
      const OrderedJson managers = Part(description, "globalManagers");
      if (!managers.is_null() && !ManagerObjects(managers, objects, error)) {
        error = name + ": " + error;
        return false;
      }
    }
    const OrderedJson levelObjects = Part(entry, "objects");
    if (levelObjects.is_array())
      for (const OrderedJson& object : levelObjects) objects.push_back(object);
    else if (!levelObjects.is_null()) {
      error = name + ": \"objects\" must be an array";
      return false;
    }
    // The level file is written first, then its shared-assets file. The shared-assets file is
    // written even when "sharedAssets" is absent, in which case it holds no objects.
    if (!WriteFile(Part(entry, "externals"), objects, layouts, data + "/" + name, name, known, error)) return false;

    const OrderedJson shared = Part(entry, "sharedAssets");
    const std::string sharedName = LevelIndexToSharedAssetsFileName(static_cast<int>(level));
    if (!WriteFile(Part(shared, "externals"), Part(shared, "objects"), layouts, data + "/" + sharedName, sharedName,
                   known, error))
      return false;
  }
  const OrderedJson social = Part(description, "social");
  // The social catalogue is passed on as JSON text and written only when "social" is present.
  if (!social.is_null() && !WriteSocialCatalogue(social.dump(), data + "/" + kSocialCatalogueFile, error)) return false;
  // The default-resources file is written last, after every level and the catalogue have
  // succeeded.
  return WriteFile(Part(resources, "externals"), resourceObjects, layouts,
                   data + "/korvo default resources", "korvo default resources", known, error);
}

bool WriteBundleFolderFromText(const std::string& text, ClassLayoutCache& layouts, const std::string& folder,
                               std::string& error) {
  // Parsing without exceptions marks bad input as discarded, which is reported here as invalid
  // JSON.
  const OrderedJson description = OrderedJson::parse(text, nullptr, false);
  if (description.is_discarded()) {
    error = "not valid JSON";
    return false;
  }
  return WriteBundleFolder(description, layouts, folder, error);
}
