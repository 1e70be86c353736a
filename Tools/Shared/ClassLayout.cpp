/*
 * Builds and caches the serialized layout of engine classes and script behaviours. For each class
 * it creates a default object, generates the object's type tree, writes the object to bytes and
 * decodes those bytes with that tree into JSON defaults. A failed decode is reported as a
 * mismatch, so the tree and the defaults always come from the same object. Script layouts need
 * EnableScriptLayouts first; StartScripts then brings up the managed runtime and loads the
 * assemblies once per cache. FindScriptClassName turns a behaviour's m_Script reference into the
 * class to ask GetScript for.
 */
#include "Tools/Shared/ClassLayout.h"

#include <unistd.h>

#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Serialize/TransferMetaFlags.h"
#include "Runtime/Serialize/TransferUtility.h"

namespace {

// A new object as authoring creates it (constructed, then reset to its
// defaults: a transform's unit scale, a manager's default settings).
// Destroys it on every path out.
struct DefaultObject {
  Object* object;
  // CreateInstance may return null, in which case Reset is skipped and callers test object
  // themselves.
  explicit DefaultObject(int classID) : object(Object::CreateInstance(classID)) {
    if (object) object->Reset();
  }
  ~DefaultObject() { DestroySingleObject(object); }
  // Copying is refused because two copies would each destroy the same object.
  DefaultObject(const DefaultObject&) = delete;
  DefaultObject& operator=(const DefaultObject&) = delete;
};

}  // namespace

const ClassLayout* ClassLayoutCache::Get(int classID, std::string& error) {
  auto found = m_Layouts.find(classID);
  // Only successful layouts are cached, so a class that fails is built again and fails again on
  // every call.
  if (found != m_Layouts.end()) return found->second.get();

  const RTTI* rtti = Object::GetRTTI(classID);
  if (!rtti) {
    error = "class id " + std::to_string(classID) + " is not registered";
    return nullptr;
  }
  // A class with no factory cannot produce a default object, so it is reported like an abstract
  // one.
  if (rtti->isAbstract || !rtti->factory) {
    error = "class " + rtti->className + " is abstract";
    return nullptr;
  }
  DefaultObject defaults(classID);
  if (!defaults.object) {
    error = "class " + rtti->className + " could not be produced";
    return nullptr;
  }

  std::unique_ptr<ClassLayout> layout(new ClassLayout);
  layout->classID = classID;
  // The tree and the bytes below both come from this one default object. That is why decoding the
  // bytes checks the class's transfer function against itself.
  GenerateTypeTree(*defaults.object, &layout->tree);
  // File-local references: a default object refers to nothing, and without
  // a file being written every reference is (0, 0).
  std::vector<uint8_t> bytes;
  WriteObjectToVector(*defaults.object, &bytes, kReadWriteFromSerializedFile);
  std::string reason;
  if (!DecodeObjectBytes(layout->tree, bytes.data(), bytes.size(), layout->defaults, reason)) {
    error = "the default " + rtti->className + " does not match its own type tree: " + reason;
    return nullptr;
  }
  // The pointer returned stays valid for the cache's lifetime, because it points at the heap-held
  // ClassLayout, not into the map.
  return m_Layouts.emplace(classID, std::move(layout)).first->second.get();
}

void ClassLayoutCache::EnableScriptLayouts(const std::string& dataFolder, const std::vector<std::string>& assemblyNames) {
  // The engine resolves relative paths against its base folder, which this sets.
  m_ScriptDataFolder = dataFolder;
  // A relative folder is made absolute from the current directory. If getcwd fails, for example
  // because the path is longer than 4096 bytes, the folder stays relative.
  if (!dataFolder.empty() && dataFolder[0] != '/') {
    char here[4096];
    if (getcwd(here, sizeof(here))) m_ScriptDataFolder = std::string(here) + "/" + dataFolder;
  }
  m_AssemblyNames = assemblyNames;
}

bool ClassLayoutCache::StartScripts(std::string& error) {
  // Only the first call does any work. Later calls replay the stored outcome, where an empty
  // message means the scripts started.
  if (m_ScriptsStarted) {
    error = m_ScriptStartError;
    return error.empty();
  }
  m_ScriptsStarted = true;
  const std::string managed = AppendPathName(m_ScriptDataFolder, "Managed");
  // A runtime that is already running is reused rather than initialized again.
  if (!IsMonoRuntimeRunning() && !InitializeMonoRuntime({managed}, managed)) {
    m_ScriptStartError = "the managed runtime does not start";
    error = m_ScriptStartError;
    return false;
  }
  SetBaseFolder(m_ScriptDataFolder);
  MonoManager* manager = GetMonoManager();
  // When no scripting manager exists yet, one is created here.
  if (!manager) manager = static_cast<MonoManager*>(Object::CreateInstance(ClassID(MonoManager)));
  if (!manager) {
    m_ScriptStartError = "no scripting manager";
    error = m_ScriptStartError;
    return false;
  }
  manager->SetAssemblyNames(m_AssemblyNames);
  // A load failure sets the stored error but does not stop the method. Because m_ScriptsStarted is
  // already true, the load is never retried.
  if (manager->ReloadAssembly(manager->SelectAssemblies()) != MonoManager::kAllAssembliesLoaded)
    m_ScriptStartError = "the script assemblies in '" + managed + "' do not load";
  error = m_ScriptStartError;
  return error.empty();
}

const ClassLayout* ClassLayoutCache::GetScript(const ScriptClassName& name, std::string& error) {
  auto found = m_ScriptLayouts.find(name);
  if (found != m_ScriptLayouts.end()) return found->second.get();
  if (!AreScriptLayoutsEnabled()) {
    error = "script layouts need the script assemblies";
    return nullptr;
  }
  if (!StartScripts(error)) return nullptr;
  // Used only in messages: namespace "Game" and class "Player" give "Game.Player", and an empty
  // namespace gives just "Player".
  const std::string qualified = (name.nameSpace.empty() ? "" : name.nameSpace + ".") + name.className;
  // The temporary script asset lives until this method returns. The behaviour below is declared
  // after it, so the behaviour is destroyed first.
  DefaultObject script(ClassID(MonoScript));
  MonoScript* asset = static_cast<MonoScript*>(script.object);
  asset->SetClassName(name.className);
  asset->SetNameSpace(name.nameSpace);
  asset->SetAssemblyName(name.assembly);
  asset->Rebuild();
  // Only behaviour scripts and scriptable-object scripts can back a MonoBehaviour; any other kind
  // of script is refused.
  if (asset->GetScriptKind() != MonoScript::kBehaviourScript && asset->GetScriptKind() != MonoScript::kScriptableObjectScript) {
    error = "script class " + qualified + " of " + name.assembly + " is not a script class that can be instantiated";
    return nullptr;
  }
  DefaultObject behaviour(ClassID(MonoBehaviour));
  MonoBehaviour* instance = static_cast<MonoBehaviour*>(behaviour.object);
  instance->SetScript(PPtr<MonoScript>(asset));
  if (!instance->GetInstance()) {
    error = "script class " + qualified + " could not be instantiated";
    return nullptr;
  }
  std::unique_ptr<ClassLayout> layout(new ClassLayout);
  layout->classID = ClassID(MonoBehaviour);
  // The layout is tagged MonoBehaviour, but its tree includes the script class's fields because
  // the behaviour is bound to a live instance.
  GenerateTypeTree(*instance, &layout->tree);
  std::vector<uint8_t> bytes;
  WriteObjectToVector(*instance, &bytes, kReadWriteFromSerializedFile);
  std::string reason;
  if (!DecodeObjectBytes(layout->tree, bytes.data(), bytes.size(), layout->defaults, reason)) {
    error = "script " + qualified + " does not match its own type tree: " + reason;
    return nullptr;
  }
  // The reference to the temporary script asset is no default.
  layout->defaults["m_Script"] = OrderedJson{{"m_FileID", 0}, {"m_PathID", 0}};
  // Unbind before the temporary script asset goes.
  instance->DropScriptInstance();
  return m_ScriptLayouts.emplace(name, std::move(layout)).first->second.get();
}

// The reference must use file id 0, meaning the same file, and its path id must be a key of
// scripts. Missing or non-string name fields read as empty, and the lookup succeeds only when the
// class name is not empty.
bool FindScriptClassName(const OrderedJson& behaviourFields, const std::map<int64_t, OrderedJson>& scripts,
                         ScriptClassName& name) {
  if (!behaviourFields.is_object()) return false;
  const auto reference = behaviourFields.find("m_Script");
  if (reference == behaviourFields.end() || !reference->is_object()) return false;
  const auto fileID = reference->find("m_FileID");
  const auto pathID = reference->find("m_PathID");
  if (fileID == reference->end() || pathID == reference->end() || !fileID->is_number_integer() ||
      !pathID->is_number_integer() || fileID->get<int64_t>() != 0)
    return false;
  const auto script = scripts.find(pathID->get<int64_t>());
  if (script == scripts.end() || !script->second.is_object()) return false;
  auto text = [&](const char* key) {
    const auto value = script->second.find(key);
    return value != script->second.end() && value->is_string() ? value->get<std::string>() : std::string();
  };
  name.className = text("m_ClassName");
  name.nameSpace = text("m_Namespace");
  name.assembly = text("m_AssemblyName");
  return !name.className.empty();
}
