#pragma once
// The serialized layout of a registered class, taken from a default object
// of the class: its type tree (GenerateTypeTree) and the values its default
// object writes (WriteObjectToVector, decoded with that tree). The class's
// transfer function is thereby the only source of both.
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "Runtime/Serialize/TypeTree.h"
#include "Tools/Shared/TypeTreeValueCodec.h"

struct ClassLayout {
  int classID = 0;
  TypeTree tree;
  OrderedJson defaults;  // JSON object of the default object's fields
};

// The managed class a script asset names ("m_ClassName", "m_Namespace",
// "m_AssemblyName").
struct ScriptClassName {
  std::string className;
  std::string nameSpace;
  std::string assembly;
  bool operator<(const ScriptClassName& other) const {
    return std::tie(assembly, nameSpace, className) < std::tie(other.assembly, other.nameSpace, other.className);
  }
};

// Layouts by class id, built on first use (main thread; the class registry
// must be complete). A script behaviour's stored form goes on with its
// script class's fields, which only the managed runtime knows: with script
// layouts enabled, the cache starts the runtime, loads the assemblies and
// takes the behaviour's layout from a behaviour bound to a constructed
// instance of the class, so the class itself is the one source of it.
class ClassLayoutCache {
 public:
  // The layout of classID; null with a reason when the class is not
  // registered, cannot be produced, or its default object's bytes do not
  // decode with its own tree.
  const ClassLayout* Get(int classID, std::string& error);

  // The assemblies are read from dataFolder's "Managed" folder, in the order
  // of the scripting manager's list (the engine API first).
  void EnableScriptLayouts(const std::string& dataFolder, const std::vector<std::string>& assemblyNames);
  bool AreScriptLayoutsEnabled() const { return !m_ScriptDataFolder.empty(); }
  const std::string& GetScriptDataFolder() const { return m_ScriptDataFolder; }
  const std::vector<std::string>& GetScriptAssemblyNames() const { return m_AssemblyNames; }
  // The layout of a script behaviour of that class; null with a reason when
  // the runtime or the assemblies cannot be loaded or the class is no
  // script class.
  const ClassLayout* GetScript(const ScriptClassName& name, std::string& error);

 private:
  bool StartScripts(std::string& error);

  std::map<int, std::unique_ptr<ClassLayout>> m_Layouts;
  std::map<ScriptClassName, std::unique_ptr<ClassLayout>> m_ScriptLayouts;
  std::string m_ScriptDataFolder;
  std::vector<std::string> m_AssemblyNames;
  bool m_ScriptsStarted = false;
  std::string m_ScriptStartError;
};

// The script class an object's description names through "m_Script", when
// that reference points into the same file (file id 0) at a script asset
// among scripts (path id -> the script asset's fields); false otherwise.
bool FindScriptClassName(const OrderedJson& behaviourFields, const std::map<int64_t, OrderedJson>& scripts,
                         ScriptClassName& name);
