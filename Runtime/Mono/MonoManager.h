#pragma once
// MonoManager: the global manager (slot 5) of the scripting host. Its stored
// fields are the set of script assets and the file names of the script
// assemblies in load order. It enters itself into its slot when it is made.
#include <set>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Serialize/ClassIDPPtr.h"

class MonoManager : public GlobalGameManager {
  REGISTER_DERIVED_CLASS(MonoManager, GlobalGameManager)
  DECLARE_OBJECT_SERIALIZE(MonoManager)

 public:
  typedef ClassIDPPtr<ClassID(MonoScript)> ScriptReference;
  typedef std::set<ScriptReference> Scripts;

  MonoManager(BaseAllocator* allocator, ObjectCreationMode mode);
  ~MonoManager() override = default;

  const Scripts& GetScripts() const { return m_Scripts; }
  const std::vector<std::string>& GetAssemblyNames() const { return m_AssemblyNames; }

 private:
  std::vector<std::string> m_AssemblyNames;
  Scripts m_Scripts;
};

// The manager of slot 5; null before the scripting host has made it.
MonoManager* GetMonoManager();

template <class TransferFunction>
void MonoManager::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
  // The flag is set on the class node before the fields, which inherit it.
  transfer.AddMetaFlag(2);
  // The set is stored as an array of references in the set's order.
  std::vector<ScriptReference> scripts;
  if (!transfer.IsReading()) scripts.assign(m_Scripts.begin(), m_Scripts.end());
  transfer.Transfer(scripts, "m_Scripts");
  if (transfer.IsReading() || transfer.IsRemapPPtrTransfer()) m_Scripts = Scripts(scripts.begin(), scripts.end());
  transfer.Transfer(m_AssemblyNames, "m_AssemblyNames");
}
