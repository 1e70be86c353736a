#pragma once
// MonoManager: the global manager (slot 5) of the scripting host. Its stored
// fields are the set of script assets and the file names of the script
// assemblies in load order; loading it loads those assemblies from the
// "Managed" folder (the engine API at index 0, index 1 never, the rest when
// their file exists), maps engine class ids to managed classes and looks up
// the common classes. It enters itself into its slot when it is made. Main
// thread only.
#include <set>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Mono/MonoCommonClasses.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Serialize/TransferMetaFlags.h"

struct MonoImage;
struct MonoVTable;

class MonoManager : public GlobalGameManager {
  REGISTER_DERIVED_CLASS(MonoManager, GlobalGameManager)
  DECLARE_OBJECT_SERIALIZE(MonoManager)

 public:
  typedef PPtr<MonoScript> ScriptReference;
  typedef std::set<ScriptReference> Scripts;

  enum ReloadResult { kAllAssembliesLoaded = 0, kAssemblyLoadFailed = 1, kEngineAssemblyMissing = 2 };

  MonoManager(BaseAllocator* allocator, ObjectCreationMode mode);
  // Clears the published class tables.
  ~MonoManager() override;

  // Selects the assemblies and loads them.
  void PostLoad(int mode) override;
  // Loads the selected assemblies (bit i for m_AssemblyNames[i]); runs once
  // per process.
  ReloadResult ReloadAssembly(const std::vector<bool>& selection);
  // Bit 0 always, bit 1 never, bits from 2 on when the file exists.
  std::vector<bool> SelectAssemblies() const;
  // "Managed/" + the name (relative to the data folder).
  std::string GetAssemblyPath(int index) const;

  // The class of that name in the named assembly's image; null when none.
  MonoClass* FindScriptClass(const std::string& className, const std::string& nameSpace,
                             const std::string& assemblyName) const;
  int FindImageIndex(MonoImage* image) const;
  int FindAssemblyNameIndex(const std::string& name) const;
  // The engine API image (index 0); null when it is not loaded.
  MonoImage* GetEngineImage() const { return m_LoadedImages.empty() ? nullptr : m_LoadedImages[0]; }
  const std::vector<MonoImage*>& GetLoadedImages() const { return m_LoadedImages; }

  // The managed class that represents the engine class (the nearest
  // ancestor's when the class has none of its own); null when none.
  MonoClass* GetClassForClassID(int classID) const;
  const CommonMonoTypes& GetCommonClasses() const { return m_CommonClasses; }
  CommonMonoTypes& GetCommonClassesForUpdate() { return m_CommonClasses; }

  // KorvoEngine classes of the engine API image; a missing required class
  // or method is reported.
  MonoClass* FindCommonClass(const char* name, bool optional) const;
  MonoMethod* FindCommonMethod(const char* className, const char* methodName) const;
  MonoMethod* FindEngineMethodOptional(const char* className, const char* methodName) const;
  // The first loaded image that has the class; null when none does.
  MonoClass* FindClassInImages(const char* nameSpace, const char* name) const;

  // The script set.
  void AddScript(MonoScript* script) { m_Scripts.insert(ScriptReference(script)); }
  // Stale references are dropped on the way; null when no script matches.
  MonoScript* FindScriptByClassName(const std::string& className);
  MonoScript* FindScriptByClass(MonoClass* klass);
  const Scripts& GetScripts() const { return m_Scripts; }
  const std::vector<std::string>& GetAssemblyNames() const { return m_AssemblyNames; }
  void SetAssemblyNames(const std::vector<std::string>& names) { m_AssemblyNames = names; }

 private:
  void LoadAssemblies(const std::vector<bool>& selection);
  void BuildClassTables(MonoImage* image);
  MonoClass* FindManagedClassForClassID(MonoImage* image, MonoClass* objectClass, int classID) const;

  std::vector<MonoImage*> m_LoadedImages;
  std::vector<std::string> m_AssemblyNames;
  std::vector<MonoClass*> m_ManagedClassByClassID;
  std::vector<MonoVTable*> m_VTableByClassID;
  CommonMonoTypes m_CommonClasses;
  Scripts m_Scripts;
};

// The manager of slot 5; null before the scripting host has made it.
MonoManager* GetMonoManager();

template <class TransferFunction>
void MonoManager::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
  // The flag is set on the class node before the fields, which inherit it.
  transfer.AddMetaFlag(kMetaKeepReference);
  // The set is stored as an array of references in the set's order.
  std::vector<ScriptReference> scripts;
  if (!transfer.IsReading()) scripts.assign(m_Scripts.begin(), m_Scripts.end());
  transfer.Transfer(scripts, "m_Scripts");
  if (transfer.IsReading() || transfer.IsRemapPPtrTransfer()) m_Scripts = Scripts(scripts.begin(), scripts.end());
  transfer.Transfer(m_AssemblyNames, "m_AssemblyNames");
}
