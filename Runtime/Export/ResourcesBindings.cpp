// Internal calls of KorvoEngine.Resources and
// KorvoEngine.AssetBundleCreateRequest: assets by path, the background unload
// of unused assets, and the bundle that a creation request made.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/Export/BindingRegistration.h"
#include "Runtime/Export/GameObjectExport.h"
#include "Runtime/Misc/AssetBundleCreateOperation.h"
#include "Runtime/Misc/CloneObject.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Misc/UnloadUnusedAssetsOperation.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/ScriptRecordFields.h"
#include "Runtime/Scripting/ScriptingCallBarrier.h"
#include "Runtime/Scripting/ScriptingEngineImage.h"
#include "Runtime/Scripting/ScriptingUtility.h"

namespace {

// The first object of the range that is of the class, or the class's
// component of a game object of the range.
MonoObject* FindResourceOfType(const ResourceManager::Range& range, MonoObject* type, MonoClass* klass) {
  for (ResourceManager::Container::const_iterator it = range.first; it != range.second; ++it) {
    Object* object = it->second.Deref();
    if (!object) continue;
    MonoObject* wrapper = ObjectToScriptingObject(object);
    if (wrapper && mono_object_isinst(wrapper, klass)) return wrapper;
    if (Korvo::GameObject* gameObject = ToGameObject(object))
      if (MonoObject* component = GetScriptingComponent(*gameObject, type)) return component;
  }
  return nullptr;
}

MonoObject* Resources_Load(MonoString* path, MonoObject* type) {
  MonoClass* klass = GetClassFromTypeObject(type);
  if (!klass) RaiseNullReferenceException("%s", "");
  const ResourceManager* resources = GetResourceManager();
  if (!resources) return nullptr;
  // The manager lower-cases the path: paths are matched ignoring case.
  const ResourceManager::Range range = resources->GetPathRange(MonoStringToCpp(path));
  return FindResourceOfType(range, type, klass);
}

MonoObject* Resources_UnloadUnusedAssets() {
  UnloadUnusedAssetsOperation* operation = UnloadUnusedAssetsOperation::Start();
  if (!operation) return nullptr;
  MonoObject* wrapper = CreateScriptingAsyncOperation(operation);
  // The wrapper holds its own share; the preload manager keeps the queued one.
  operation->Release();
  return wrapper;
}

MonoObject* AssetBundleCreateRequest_get_assetBundle(MonoObject* self) {
  if (!self) RaiseNullExceptionObject(self);
  void* record = ReadFirstFieldPointer(self, GetCommonScriptingClasses().asyncOperation);
  // A request that a script made with new has no operation behind it.
  if (!record) RaiseNullReferenceException("%s", "The AssetBundleCreateRequest was not made by the engine.");
  const int instanceID = static_cast<AssetBundleCreateOperation*>(record)->GetAssetBundleInstanceID();
  return instanceID == 0 ? nullptr : ObjectToScriptingObject(InstanceIDToObject(instanceID));
}

const InternalCall kResourcesCalls[] = {
    {"KorvoEngine.Resources::Load", SCRIPTING_CALL(Resources_Load)},
    {"KorvoEngine.Resources::UnloadUnusedAssets", SCRIPTING_CALL(Resources_UnloadUnusedAssets)},
};

const InternalCall kAssetBundleCreateRequestCalls[] = {
    {"KorvoEngine.AssetBundleCreateRequest::get_assetBundle",
     SCRIPTING_CALL(AssetBundleCreateRequest_get_assetBundle)},
};

}  // namespace

InternalCallTable GetResourcesBindings() { return MakeInternalCallTable(kResourcesCalls); }
InternalCallTable GetAssetBundleCreateRequestBindings() { return MakeInternalCallTable(kAssetBundleCreateRequestCalls); }
