/*
 * Keeps the tag and layer name tables that game objects' numbers refer to, as function-local
 * statics indexed in both directions. RegisterDefaultTagsAndLayers empties them and adds the
 * built-ins. RegisterTag and RegisterLayer insert entries under first-wins rules and log
 * collisions. The TagManager's static lookups read the tables, and GetUserTagsForWriting collects
 * the user range for saving. ApplyReadTagsAndLayers rebuilds the tables from read data, restoring
 * the defaults first.
 */
#include "Runtime/BaseClasses/TagManager.h"

#include <map>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Serialize/ObjectSerialize.h"
#include "Runtime/Utilities/Word.h"

IMPLEMENT_CLASS(TagManager)

namespace {

// Tags are kept in maps because their numbers are sparse (built-ins 0..7, user tags from 20000).
// Layers are a fixed array of kNumLayers names. Each direction has its own map so that both
// lookups are logarithmic.
struct TagTables {
  std::map<unsigned, std::string> tagNames;
  std::map<std::string, unsigned> tagsByName;
  std::string layerNames[kNumLayers];
  std::map<std::string, unsigned> layersByName;
};

// A function-local static is built on its first call, so the tables exist whenever any
// registration or lookup reaches them.
TagTables& GetTables() {
  static TagTables tables;
  return tables;
}

// Misses return this shared string, so lookups can always hand back a const reference without a
// temporary.
const std::string& EmptyName() {
  static const std::string empty;
  return empty;
}

// The tag and layer tables report under the engine's fixed source name.
constexpr const char* kTagsSource = "Runtime/BaseClasses/Tags";

// Duplicate registrations are log lines that name the tag manager.
void LogDuplicate(const std::string& message, int line) {
  // During default registration the manager may not exist yet; in that case the message carries
  // instance id 0.
  const Object* manager = GetManagerFromContext(ManagerContext::kTagManager);
  ReportLogMessageString(message, 0, kTagsSource, line, kLog, manager ? manager->GetInstanceID() : 0);
}

}  // namespace

void RegisterDefaultTagsAndLayers() {
  TagTables& tables = GetTables();
  // All tables are cleared, so a later read starts from the built-ins only. Layer names are
  // emptied rather than erased because the array has a fixed size.
  tables.tagNames.clear();
  tables.tagsByName.clear();
  tables.layersByName.clear();
  for (std::string& name : tables.layerNames) name.clear();

  RegisterTag(0, "Untagged");
  RegisterTag(1, "Respawn");
  RegisterTag(2, "Finish");
  RegisterTag(3, "EditorOnly");
  RegisterTag(5, "MainCamera");
  RegisterTag(7, "GameController");
  RegisterTag(6, "Player");

  RegisterLayer(0, "Default");
  RegisterLayer(1, "TransparentFX");
  RegisterLayer(2, "Ignore Raycast");
  RegisterLayer(4, "Water");
}

void RegisterTag(unsigned tag, const std::string& name) {
  TagTables& tables = GetTables();
  // emplace leaves an existing entry untouched, so the first number registered for a name wins.
  // Empty names may repeat without a log line, since a written tag list always ends with one.
  if (!tables.tagsByName.emplace(name, tag).second && !name.empty())
    LogDuplicate("Default GameObject Tag: " + name + " already registered", 53);
  // A number that already has a name keeps its first name, and every repeat is logged, even an
  // empty one.
  if (!tables.tagNames.emplace(tag, name).second)
    LogDuplicate("Default GameObject Tag for name: " + name + " already registered", 56);
}

void RegisterLayer(unsigned layer, const std::string& name) {
  TagTables& tables = GetTables();
  // Out-of-range layers are dropped without a message, so the fixed array is never indexed past
  // its end.
  if (layer >= kNumLayers) return;
  if (!tables.layersByName.emplace(name, layer).second && !name.empty())
    LogDuplicate("Default GameObject BitMask: " + name + " already registered", 155);
  // A slot counts as taken only while its name is non-empty, so an empty name never blocks a later
  // one. The first empty name still enters layersByName, so StringToLayer("") answers the first
  // layer read with an empty name, such as 8.
  if (!tables.layerNames[layer].empty())
    LogDuplicate("Default GameObject BitMask for name: " + name + " already registered", 160);
  else
    tables.layerNames[layer] = name;
}

const std::string& TagManager::TagToString(unsigned tag) {
  const TagTables& tables = GetTables();
  auto it = tables.tagNames.find(tag);
  return it != tables.tagNames.end() ? it->second : EmptyName();
}

int TagManager::StringToTag(const std::string& name) {
  const TagTables& tables = GetTables();
  auto it = tables.tagsByName.find(name);
  return it != tables.tagsByName.end() ? static_cast<int>(it->second) : -1;
}

const std::string& TagManager::LayerToString(unsigned layer) {
  if (layer >= kNumLayers) {
    // The error is reported, but the caller still gets a valid reference: the shared empty name.
    ReportLogMessage("Layer index out of bounds", 0, kTagsSource, 136, kError);
    return EmptyName();
  }
  return GetTables().layerNames[layer];
}

int TagManager::StringToLayer(const std::string& name) {
  const TagTables& tables = GetTables();
  auto it = tables.layersByName.find(name);
  return it != tables.layersByName.end() ? static_cast<int>(it->second) : -1;
}

std::vector<std::string> TagManager::GetUserTagsForWriting() {
  const TagTables& tables = GetTables();
  std::vector<std::string> tags;
  // The map is ordered by number, so lower_bound starts at the first user tag and the loop stops
  // after kLastUserTag. Built-in numbers and any number above that range are not written.
  for (auto it = tables.tagNames.lower_bound(kFirstUserTag);
       it != tables.tagNames.end() && it->first <= static_cast<unsigned>(kLastUserTag); ++it)
    tags.push_back(it->second);
  // The list always ends with an empty name, so a read registers one more tag.
  if (tags.empty() || !tags.back().empty()) tags.emplace_back();
  // Example: user tags 20000 "Enemy" and 20001 "Boss" give {"Enemy", "Boss", ""}, and reading that
  // list registers 20002 with an empty name.
  return tags;
}

void TagManager::ApplyReadTagsAndLayers(const std::vector<std::string>& tags,
                                        const std::string (&layers)[kNumLayers]) {
  // Restoring the defaults first drops every earlier user tag and layer, so a read replaces the
  // tables rather than merging into them.
  RegisterDefaultTagsAndLayers();
  // Index j becomes number 20000 + j, so gaps close on a round trip. Tags at 20000 and 20005 are
  // written as two names and come back as 20000 and 20001.
  for (size_t j = 0; j < tags.size(); ++j) RegisterTag(kFirstUserTag + static_cast<unsigned>(j), tags[j]);
  // Layers 0..7 are skipped, so they keep their default names whatever the data holds.
  for (int layer = kFirstUserLayer; layer < kNumLayers; ++layer) RegisterLayer(layer, layers[layer]);
}

std::string TagManager::GetLayerFieldName(int layer) {
  // Example: layer 3 gives "Builtin Layer 3" and layer 8 gives "User Layer 8". The Transfer body
  // uses these strings as field names.
  return layer < kFirstUserLayer ? Format("Builtin Layer %d", layer) : Format("User Layer %d", layer);
}

IMPLEMENT_OBJECT_SERIALIZE(TagManager)
