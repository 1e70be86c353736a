#include "Runtime/Export/BindingRegistration.h"

const std::vector<InternalCallTable>& GetBindingTables() {
  static const std::vector<InternalCallTable> tables = {
      GetScriptableObjectBindings(), GetKorvoLogWriterBindings(), GetBehaviourBindings(), GetDebugBindings(),
      GetMonoBehaviourBindings(),    GetObjectBindings(),         GetComponentBindings(),
      GetQuaternionBindings(),       GetMatrix4x4Bindings(),      GetVector3Bindings(),   GetRandomBindings(),
      GetLayerMaskBindings(),        GetCoroutineBindings(),      GetAsyncOperationBindings(),
      GetGameObjectBindings(),
  };
  return tables;
}

void RegisterBindingCalls() {
  for (const InternalCallTable& table : GetBindingTables()) RegisterInternalCallTable(table);
}
