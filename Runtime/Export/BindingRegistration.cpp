/*
 * Gathers the per-class internal-call tables into one ordered list and registers it with the
 * scripting runtime. GetBindingTables builds a function-local static vector on its first call by
 * calling each class getter in the listed order and returns that same vector afterwards;
 * registerBindingCalls passes it to RegisterInternalCallTables.
 */
#include "Runtime/Export/BindingRegistration.h"

const std::vector<InternalCallTable>& GetBindingTables() {
  // The scripting API's classes in their registration order; a class joins
  // at its place in this order when its bindings exist.
  static const std::vector<InternalCallTable> tables = {
      GetAssetBundleCreateRequestBindings(),
      GetResourcesBindings(),
      GetScriptableObjectBindings(),
      GetCoroutineBindings(),
      GetSystemInfoBindings(),
      GetPlayerPrefsBindings(),
      GetLayerMaskBindings(),
      GetGUITextBindings(),
      GetGLBindings(),
      GetRenderTextureBindings(),
      GetScreenBindings(),
      GetLightmapSettingsBindings(),
      GetGraphicsBindings(),
      GetSkyboxBindings(),
      GetProjectorBindings(),
      GetRendererBindings(),
      GetMaterialBindings(),
      GetMeshBindings(),
      GetMeshFilterBindings(),
      GetTexture2DBindings(),
      GetTextureBindings(),
      GetShaderBindings(),
      GetQualitySettingsBindings(),
      GetGUIClipBindings(),
      GetGUIStyleBindings(),
      GetiPhoneKeyboardBindings(),
      GetiPhoneSettingsBindings(),
      GetMatrix4x4Bindings(),
      GetQuaternionBindings(),
      GetVector3Bindings(),
      GetTextAssetBindings(),
      GetKorvoLogWriterBindings(),
      GetAsyncOperationBindings(),
      GetApplicationBindings(),
      GetBehaviourBindings(),
      GetCameraBindings(),
      GetDebugBindings(),
      GetMonoBehaviourBindings(),
      GetInputBindings(),
      GetObjectBindings(),
      GetComponentBindings(),
      GetLightBindings(),
      GetGameObjectBindings(),
      GetTransformBindings(),
      GetTimeBindings(),
      GetRandomBindings(),
  };
  // The vector is static, so the returned reference stays valid for the rest of the program.
  return tables;
}

void registerBindingCalls() {
  // Each call hands over the same list; the getters themselves run only once, on the first call of
  // GetBindingTables.
  RegisterInternalCallTables(GetBindingTables());
}
