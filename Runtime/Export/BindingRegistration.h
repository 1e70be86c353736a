/*
 * Declares the registration entry point, the ordered table list, one table getter per managed
 * class and the native-to-managed AsyncOperation wrapper. Each getter returns a table built from a
 * file-local array of name and function pairs, and registerBindingCalls forwards the list from
 * GetBindingTables to RegisterInternalCallTables.
 */
#pragma once
// The registration of every internal call of the scripting API, one table
// per managed class, run once when the runtime's root domain exists. The
// one generated place that lists the classes.
#include <vector>

#include "Runtime/Scripting/InternalCallTable.h"

// Calling it registers only the tables GetBindingTables lists, not every getter declared below.
void registerBindingCalls();
// The tables in registration order.
const std::vector<InternalCallTable>& GetBindingTables();

// One table per class.
InternalCallTable GetObjectBindings();
InternalCallTable GetComponentBindings();
InternalCallTable GetBehaviourBindings();
InternalCallTable GetMonoBehaviourBindings();
InternalCallTable GetScriptableObjectBindings();
// The Debug and KorvoLogWriter tables come from DebugBindings.cpp, one array each.
InternalCallTable GetDebugBindings();
InternalCallTable GetKorvoLogWriterBindings();
InternalCallTable GetQuaternionBindings();
InternalCallTable GetMatrix4x4Bindings();
InternalCallTable GetVector3Bindings();
InternalCallTable GetRandomBindings();
InternalCallTable GetLayerMaskBindings();
// The Coroutine and AsyncOperation tables come from CoroutineBindings.cpp, whose calls release
// native state through the main-thread release queue.
InternalCallTable GetCoroutineBindings();
InternalCallTable GetAsyncOperationBindings();
InternalCallTable GetGameObjectBindings();
InternalCallTable GetGUITextBindings();
InternalCallTable GetGUIClipBindings();
InternalCallTable GetGUIStyleBindings();
// The GUI, GUIUtility, IDList, GUISettings and Gizmos tables are all built in GUIBindings.cpp; the
// IDList calls take the caller's native control-id list as first argument.
InternalCallTable GetGUIBindings();
InternalCallTable GetGUIUtilityBindings();
InternalCallTable GetIDListBindings();
InternalCallTable GetGUISettingsBindings();
InternalCallTable GetGizmosBindings();
InternalCallTable GetTransformBindings();
InternalCallTable GetSystemInfoBindings();
InternalCallTable GetPlayerPrefsBindings();
InternalCallTable GetiPhoneKeyboardBindings();
InternalCallTable GetiPhoneSettingsBindings();
InternalCallTable GetTextAssetBindings();
InternalCallTable GetLightBindings();
InternalCallTable GetApplicationBindings();
InternalCallTable GetInputBindings();
InternalCallTable GetTimeBindings();
InternalCallTable GetAssetBundleCreateRequestBindings();
InternalCallTable GetResourcesBindings();
InternalCallTable GetTextureBindings();
InternalCallTable GetTexture2DBindings();
// The Camera table is built in CameraBindings.cpp, where every instance call resolves its receiver
// before touching the camera.
InternalCallTable GetCameraBindings();
InternalCallTable GetMaterialBindings();
InternalCallTable GetShaderBindings();
InternalCallTable GetMeshBindings();
InternalCallTable GetRendererBindings();
InternalCallTable GetMeshFilterBindings();
InternalCallTable GetSkinnedMeshRendererBindings();
InternalCallTable GetParticleEmitterBindings();
InternalCallTable GetGLBindings();
InternalCallTable GetRenderTextureBindings();
InternalCallTable GetScreenBindings();
InternalCallTable GetLightmapSettingsBindings();
InternalCallTable GetQualitySettingsBindings();
InternalCallTable GetSkyboxBindings();
InternalCallTable GetAnimationBindings();
InternalCallTable GetAnimationCurveBindings();
InternalCallTable GetAnimationEventBindings();
InternalCallTable GetGameObjectAnimationBindings();
InternalCallTable GetProjectorBindings();
InternalCallTable GetGraphicsBindings();
InternalCallTable GetCapsuleColliderBindings();
InternalCallTable GetMeshColliderBindings();
InternalCallTable GetSphereColliderBindings();
InternalCallTable GetBoxColliderBindings();
InternalCallTable GetColliderBindings();
InternalCallTable GetPhysicsBindings();
// The game object's audio table carries GameObject::get_audio, kept beside the AudioSource calls
// in AudioSourceBindings.cpp.
InternalCallTable GetAudioSourceBindings();
InternalCallTable GetGameObjectAudioBindings();
InternalCallTable GetBitStreamBindings();
InternalCallTable GetGameObjectNetworkBindings();

// Forward declarations are enough because the function below only takes and returns pointers; its
// definition also returns null for a null operation, and retains the operation only once the
// managed object exists.
class AsyncOperation;
struct MonoObject;
// A new managed AsyncOperation holding a share (retained) of the operation;
// its finaliser gives the share back. Null without scripting manager.
MonoObject* CreateScriptingAsyncOperation(AsyncOperation* operation);
