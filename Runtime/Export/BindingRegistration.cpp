#include "Runtime/Export/BindingRegistration.h"

const std::vector<InternalCallTable>& GetBindingTables() {
  // The scripting API's classes in their registration order; a class joins
  // at its place in this order when its bindings exist.
  static const std::vector<InternalCallTable> tables = {
      GetAssetBundleCreateRequestBindings(),
      GetResourcesBindings(),
      GetScriptableObjectBindings(), GetCoroutineBindings(),       GetLayerMaskBindings(),
      GetTexture2DBindings(),
      GetTextureBindings(),
      GetMatrix4x4Bindings(),        GetQuaternionBindings(),      GetVector3Bindings(),
      GetKorvoLogWriterBindings(),   GetAsyncOperationBindings(),  GetBehaviourBindings(),
      GetDebugBindings(),            GetMonoBehaviourBindings(),   GetObjectBindings(),
      GetComponentBindings(),        GetGameObjectBindings(),      GetTransformBindings(),
      GetRandomBindings(),
  };
  return tables;
}

void registerBindingCalls() {
  for (const InternalCallTable& table : GetBindingTables()) RegisterInternalCallTable(table);
}
