#pragma once
// MonoScript: the asset that stands for one script class, stored by class
// name, namespace and assembly name. Loading binds it to the managed class,
// classifies it (behaviour script, scriptable-object script, or why it is
// unusable) and builds the tables through which the engine calls the class
// by index: the fixed lifecycle slots, one slot per script message, and a
// map of the class's instance methods by name. The behaviours using the
// script read these tables. Main thread only.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Misc/TextAsset.h"
#include "Runtime/Serialize/TransferMetaFlags.h"

struct MonoClass;
struct MonoMethod;

class MonoScript : public TextAsset {
  REGISTER_DERIVED_CLASS(MonoScript, TextAsset)
  DECLARE_OBJECT_SERIALIZE(MonoScript)

 public:
  // What the class is.
  enum ScriptKind {
    kNotClassified = -1,
    kBehaviourScript = 0,
    kScriptableObjectScript = 1,
    kNotAScriptClass = 2,
    kEditorScriptableObjectScript = 3,
    kClassNotFound = 4,
    kAbstractClass = 5,
  };

  // The fixed slots of the method table; message k has slot kMessageSlotBase + k.
  enum MethodSlot {
    kUpdate = 0,
    kLateUpdate,
    kFixedUpdate,
    kAwake,
    kStart,
    kMain,
    kRenderObject,
    kEnable,
    kDisable,
    kDisableInternal,
    kCoroutineStart,
    kCoroutineMain,
    kRenderImage,
    kDrawGizmos,
    kGUI,
    kValidate,
    kSerializeNetView,
    kNetworkInstantiate,
    kDestroy,
    kMessageSlotBase,
  };

  // A compiled entry: an unmanaged thunk of the method (this, exception out).
  typedef MonoObject* (*CompiledEntry)(MonoObject* instance, MonoObject** exception);
  typedef std::vector<MonoMethod*> MethodTable;
  typedef std::vector<CompiledEntry> EntryTable;
  typedef std::map<std::string, MonoMethod*> MethodMap;

  MonoScript(BaseAllocator* allocator, ObjectCreationMode mode);
  // Releases the instances of the behaviours that use this script.
  ~MonoScript() override;

  // TextAsset's, then binds the class unless the data came from the loading
  // thread (whose threaded post-load did it).
  void PostLoad(int mode) override;
  void PostLoadThreaded() override;
  bool SkipDependencyTracking() const override { return true; }

  // Classifies the class and builds the tables; false for kinds 2, 4 and 5.
  bool Init(MonoClass* klass);
  // Init with the class the scripting manager finds for the stored names.
  void Rebuild();
  // Names, namespace and assembly taken from the class.
  void InitFromClass(MonoClass* klass);

  MonoMethod* FindMethod(const std::string& name) const;
  const std::string& GetShortClassName() const { return m_ClassName; }
  std::string GetQualifiedClassName() const;
  const std::string& GetNameSpace() const { return m_Namespace; }
  const std::string& GetAssemblyName() const { return m_AssemblyName; }
  void SetClassName(const std::string& name) { m_ClassName = name; }
  void SetNameSpace(const std::string& nameSpace) { m_Namespace = nameSpace; }
  void SetAssemblyName(const std::string& name) { m_AssemblyName = name; }

  MonoClass* GetClass() const { return m_Class; }
  int GetScriptKind() const { return m_ScriptKind; }
  int GetExecutionOrder() const { return m_ExecutionOrder; }
  void SetExecutionOrder(int order) { m_ExecutionOrder = order; }
  bool IsEditorScript() const { return m_IsEditorScript; }
  void SetEditorScript(bool editorScript) { m_IsEditorScript = editorScript; }

  const MethodTable& GetMethods() const { return m_Methods; }
  const EntryTable& GetEntries() const { return m_Entries; }
  const MethodMap& GetMethodMap() const { return m_MethodMap; }
  // Whether the method carries the remote-call attribute (found when the
  // tables are built).
  bool IsRPCMethod(MonoMethod* method) const { return m_RPCMethods.count(method) != 0; }
  MonoMethod* GetMethod(int slot) const {
    return static_cast<size_t>(slot) < m_Methods.size() ? m_Methods[static_cast<size_t>(slot)] : nullptr;
  }

 private:
  void FillFixedSlot(int slot, const char* name);
  void FillMessageSlot(int messageID);

  int32_t m_ExecutionOrder = 0;
  uint32_t m_PropertiesHash = 0;
  MonoClass* m_Class = nullptr;
  MethodTable m_Methods;
  EntryTable m_Entries;
  MethodMap m_MethodMap;
  std::set<MonoMethod*> m_RPCMethods;
  std::string m_ClassName;
  std::string m_Namespace;
  std::string m_AssemblyName;
  int32_t m_ScriptKind = kNotClassified;
  bool m_IsEditorScript = false;
};

// A new script asset bound to the class and entered into the script set.
MonoScript* MakeScriptAssetForClass(MonoClass* klass);

template <class TransferFunction>
void MonoScript::Transfer(TransferFunction& transfer) {
  // The text of the TextAsset base is not stored for scripts.
  NamedObject::Transfer(transfer);
  transfer.AddMetaFlag(kMetaClearableReference);
  transfer.Transfer(m_ExecutionOrder, "m_ExecutionOrder");
  transfer.Transfer(m_PropertiesHash, "m_PropertiesHash");
  transfer.Transfer(m_ClassName, "m_ClassName");
  transfer.Transfer(m_Namespace, "m_Namespace");
  transfer.Transfer(m_AssemblyName, "m_AssemblyName");
  transfer.Transfer(m_IsEditorScript, "m_IsEditorScript");
}
